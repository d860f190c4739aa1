#include "Notifier.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QVariantMap>

namespace kerbo::companion {

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kOpenKey = QStringLiteral("ouvrir-kerbo");
// A service that never answers must not hold the login or Kerbo's start.
constexpr int kCallTimeoutMs = 10000;
} // namespace

Notifier::Notifier(QString workFolder, QObject *parent)
    : QObject(parent), m_folder(std::move(workFolder)), m_bus(QDBusConnection::sessionBus())
{
}

bool Notifier::connectToService()
{
    if (!m_bus.isConnected()) return false;
    // Listening before the first notification: a service may close it at once.
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this, SLOT(onClosed(uint, uint)));
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this, SLOT(onAction(uint, QString)));
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("ActivationToken"), this,
                  SLOT(onActivationToken(uint, QString)));
    const QDBusReply<QStringList> reply =
        m_bus.call(QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("GetCapabilities")),
                   QDBus::Block, kCallTimeoutMs);
    if (!reply.isValid()) return false;
    m_capabilities = reply.value();
    return true;
}

bool Notifier::show(const alert::Alert &alert)
{
    QString body = alert.message + QLatin1Char('\n') + alert.product;
    // Product names are outside text: where the service reads markup, they stay text.
    if (m_capabilities.contains(QStringLiteral("body-markup"))) body = body.toHtmlEscaped();
    const bool actions = m_capabilities.contains(QStringLiteral("actions"));
    QStringList actionList;
    if (actions) actionList = {QStringLiteral("default"), QStringLiteral("Ouvrir Kerbo"), kOpenKey, QStringLiteral("Ouvrir Kerbo")};
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("kerbo"));
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    call << QStringLiteral("Kerbo") << 0u << QStringLiteral("kerbo") << QStringLiteral("Alerte produit") << body << actionList
         << hints << -1;
    const QDBusReply<uint> reply = m_bus.call(call, QDBus::Block, kCallTimeoutMs);
    if (!reply.isValid()) return false;
    if (actions) m_open.insert(reply.value());
    return true;
}

void Notifier::onClosed(uint id, uint)
{
    done(id);
}

void Notifier::onAction(uint id, const QString &actionKey)
{
    if (!m_open.contains(id)) return; // another program's notification
    if (actionKey == QLatin1String("default") || actionKey == kOpenKey) startKerbo();
    done(id);
}

void Notifier::onActivationToken(uint id, const QString &token)
{
    if (m_open.contains(id)) m_token = token;
}

void Notifier::done(uint id)
{
    if (!m_open.remove(id)) return;
    if (m_open.isEmpty()) emit finished();
}

void Notifier::startKerbo()
{
    // The Kerbo installed beside this companion, else the one on the PATH; in the working folder
    // the alerts came from. A second Kerbo only brings the running one to the front.
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("kerbo"));
    QProcess process;
    process.setProgram(QFileInfo(beside).isExecutable() ? beside : QStringLiteral("kerbo"));
    process.setWorkingDirectory(m_folder);
    if (!m_token.isEmpty()) {
        // Lets the desktop give the new window the focus (Wayland, then X11 startup notification).
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_ACTIVATION_TOKEN"), m_token);
        env.insert(QStringLiteral("DESKTOP_STARTUP_ID"), m_token);
        process.setProcessEnvironment(env);
    }
    if (!process.startDetached())
        qWarning("rividavi : Kerbo n'a pas pu être lancé (%s).", qPrintable(process.errorString()));
}

} // namespace kerbo::companion
