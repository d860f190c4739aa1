#pragma once
// A notification service of the test's own, registered as org.freedesktop.Notifications on the
// private session bus: it records each call and closes or answers as the test says.
#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace kerbo::test {

class FakeNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Call {
        QString appName, appIcon, summary, body;
        QStringList actions;
        QVariantMap hints;
        uint id = 0;
    };

    // Registers the service; false when the bus or the name is not available.
    bool registerOn(QDBusConnection bus);
    void unregister();

    QStringList capabilities{QStringLiteral("actions"), QStringLiteral("body")};
    bool closeAtOnce = true; // like a service whose bubble expires at once
    QList<Call> calls;

public slots:
    QStringList GetCapabilities() { return capabilities; }
    uint Notify(const QString &appName, uint replacesId, const QString &appIcon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int expireTimeout);
    void CloseNotification(uint id) { emit NotificationClosed(id, 3); }

signals:
    void NotificationClosed(uint id, uint reason);
    void ActionInvoked(uint id, const QString &actionKey);
    void ActivationToken(uint id, const QString &token);

private:
    QDBusConnection m_bus{QString()};
    uint m_next = 1;
};

} // namespace kerbo::test
