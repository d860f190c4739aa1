#pragma once
// What the mail tests share: a real SMTP server (aiosmtpd, run by the system's Python) on a free
// loopback port that reads every message back with Python's `email` package, a self-signed
// certificate for its STARTTLS, and the rule that no test reaches the user's own keyring.
#include "TempWorkDir.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace kerbo::test {

// The keyring case runs under its own session bus (tests/keyring-session.sh sets this); every
// other test gets a bus address that leads nowhere, so the password falls back to Mdp.txt and the
// user's keyring is never touched, even when the test program is started by hand.
inline bool inPrivateKeyringSession() { return qEnvironmentVariableIsSet("KERBO_TEST_KEYRING"); }
inline void leaveEveryKeyringAlone()
{
    if (!inPrivateKeyringSession())
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kerbo-tests-have-no-session-bus");
}

class SmtpTestServer {
public:
    // `login` empty: the server offers AUTH but no login succeeds. `certificate` and `key` given:
    // STARTTLS is offered, and AUTH is taken only after it.
    explicit SmtpTestServer(const QString &login = QString(), const QString &password = QString(),
                            const QString &certificate = QString(), const QString &key = QString())
    {
        QStringList args{QStringLiteral(KERBO_TEST_SOURCE_DIR "/community/data/smtp_server.py"), m_out.path()};
        if (!login.isEmpty()) args << QStringLiteral("--login") << login << QStringLiteral("--password") << password;
        if (!certificate.isEmpty()) args << QStringLiteral("--cert") << certificate << QStringLiteral("--key") << key;
        // The system's Python: the one with aiosmtpd (another python3 may come first in PATH).
        m_process.setProgram(QStringLiteral("/usr/bin/python3"));
        m_process.setArguments(args);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        QElapsedTimer clock;
        clock.start();
        while (!m_process.canReadLine() && clock.elapsed() < 15000 && m_process.state() != QProcess::NotRunning)
            m_process.waitForReadyRead(200);
        m_port = quint16(m_process.readLine().trimmed().toUInt());
    }
    ~SmtpTestServer()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    quint16 port() const { return m_port; }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }

    // Messages taken so far (numbered from 1).
    int count() const
    {
        int n = 0;
        while (QFile::exists(QDir(m_out.path()).filePath(QString::number(n + 1) + QStringLiteral(".json")))) ++n;
        return n;
    }
    // Message n as Python read it back; empty when it never came.
    QJsonObject message(int n, int waitMs = 15000) const
    {
        const QString path = QDir(m_out.path()).filePath(QString::number(n) + QStringLiteral(".json"));
        QElapsedTimer clock;
        clock.start();
        while (!QFile::exists(path) && clock.elapsed() < waitMs) QTest::qWait(50);
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QJsonDocument::fromJson(f.readAll()).object();
    }
    QByteArray raw(int n) const
    {
        QFile f(QDir(m_out.path()).filePath(QString::number(n) + QStringLiteral(".eml")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Every AUTH attempt: {"mechanism", "tls": under TLS at that moment, "ok"}.
    QList<QJsonObject> authentications() const
    {
        QList<QJsonObject> out;
        QFile f(QDir(m_out.path()).filePath(QStringLiteral("auth.jsonl")));
        if (!f.open(QIODevice::ReadOnly)) return out;
        for (const QByteArray &line : f.readAll().split('\n'))
            if (!line.trimmed().isEmpty()) out << QJsonDocument::fromJson(line).object();
        return out;
    }

private:
    QTemporaryDir m_out;
    QProcess m_process;
    quint16 m_port = 0;
};

// A self-signed certificate for localhost and 127.0.0.1: cert.pem and key.pem in `folder`.
inline bool makeCertificate(const QString &folder)
{
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                   QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=localhost"), QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=DNS:localhost,IP:127.0.0.1"), QStringLiteral("-keyout"),
                   QDir(folder).filePath(QStringLiteral("key.pem")), QStringLiteral("-out"),
                   QDir(folder).filePath(QStringLiteral("cert.pem"))});
    return openssl.waitForFinished(60000) && openssl.exitCode() == 0;
}

// A loopback port with nobody listening on it.
inline quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// A working folder with its params/ folder, as installed.
inline std::unique_ptr<TempWorkDir> mailWorkDir()
{
    auto dir = std::make_unique<TempWorkDir>();
    dir->mkdir(QStringLiteral("params"));
    dir->mkdir(QStringLiteral("courriers"));
    return dir;
}

} // namespace kerbo::test
