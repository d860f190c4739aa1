/*
 * Exports this object on the given bus at the freedesktop notification path and name, and answers
 * Notify by recording each call with a fresh id counting up from 1. When closeAtOnce is set, it
 * also reports that notification closed, with reason 1, soon after replying.
 */
#include "FakeNotifications.h"

#include <QTimer>

namespace kerbo::test {

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
} // namespace

bool FakeNotifications::registerOn(QDBusConnection bus)
{
    m_bus = bus;
    // m_bus is stored before this check, so unregister can later see that a disconnected bus was
    // given and do nothing.
    if (!bus.isConnected()) return false;
    if (!bus.registerObject(kPath, this, QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals)) return false;
    return bus.registerService(kService);
}

void FakeNotifications::unregister()
{
    if (!m_bus.isConnected()) return;
    m_bus.unregisterService(kService);
    m_bus.unregisterObject(kPath);
}

uint FakeNotifications::Notify(const QString &appName, uint, const QString &appIcon, const QString &summary,
                               const QString &body, const QStringList &actions, const QVariantMap &hints, int)
{
    const uint id = m_next++;
    calls << Call{appName, appIcon, summary, body, actions, hints, id};
    // The zero-delay timer holds the signal back until the event loop turns again, so the caller
    // gets the id from Notify before the close arrives; if no event loop runs, the signal never
    // fires.
    if (closeAtOnce) QTimer::singleShot(0, this, [this, id] { emit NotificationClosed(id, 1); });
    return id;
}

} // namespace kerbo::test
