#include "SingleInstance.h"

#include <QDataStream>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QStandardPaths>

#include <memory>

#include <unistd.h>

namespace kerbo {

SingleInstance::SingleInstance(const QString &key, QObject *parent) : QObject(parent), m_key(key) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultKey(const QString &executableName)
{
    QString name = executableName;
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]")), QStringLiteral("_"));
    return QStringLiteral("%1-%2").arg(name).arg(::getuid());
}

bool SingleInstance::tryRun(const QStringList &arguments)
{
    m_lock = std::make_unique<QLockFile>(QDir(QDir::tempPath()).filePath(m_key + QStringLiteral(".lock")));
    m_lock->setStaleLockTime(0); // a lock is stale only when its process is gone
    if (!m_lock->tryLock(100)) {
        QLocalSocket socket;
        for (int attempt = 0; attempt < 20; ++attempt) {
            socket.connectToServer(m_key);
            if (socket.waitForConnected(250)) break;
        }
        if (socket.state() == QLocalSocket::ConnectedState) {
            QByteArray data;
            QDataStream out(&data, QIODevice::WriteOnly);
            out << arguments;
            socket.write(data);
            socket.waitForBytesWritten(1000);
            socket.disconnectFromServer();
        }
        return false;
    }
    QLocalServer::removeServer(m_key);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    m_server->listen(m_key);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *s = m_server->nextPendingConnection()) {
            // The second start writes its command line and hangs up: it is read whole once the
            // line is down, and each connection tells its try once.
            auto received = std::make_shared<QByteArray>();
            connect(s, &QLocalSocket::readyRead, s, [s, received] { received->append(s->readAll()); });
            connect(s, &QLocalSocket::disconnected, this, [this, s, received] {
                received->append(s->readAll());
                QStringList args;
                QDataStream in(*received);
                in >> args;
                s->deleteLater();
                // The running instance answers with a message box: posted, never shown inside
                // this socket's handler, since the socket is deleted while the box is open (a
                // SIGTERM then ended the program by returning into it).
                QMetaObject::invokeMethod(this, [this, args] { emit otherTryToRun(args); }, Qt::QueuedConnection);
            });
        }
    });
    return true;
}

} // namespace kerbo
