#pragma once
// Desktop notifications through org.freedesktop.Notifications on the session bus: one per
// alert, titled "Alerte produit", with an action "Ouvrir Kerbo" that starts Kerbo in the
// working folder. Waits for the user only as long as a notification is on screen.
#include "sheets/AlertFile.h"

#include <QDBusConnection>
#include <QObject>
#include <QSet>
#include <QStringList>

namespace kerbo::companion {

class Notifier : public QObject {
    Q_OBJECT
public:
    explicit Notifier(QString workFolder, QObject *parent = nullptr);

    // True when a notification service answers on the session bus (it may be started by the
    // bus on this call).
    bool connectToService();
    // Shows one alert; true when the service took it.
    bool show(const alert::Alert &alert);
    // True while a notification with the action is still open.
    bool waiting() const { return !m_open.isEmpty(); }

signals:
    void finished(); // the last open notification was closed or used

private slots:
    void onClosed(uint id, uint reason);
    void onAction(uint id, const QString &actionKey);
    void onActivationToken(uint id, const QString &token);

private:
    void done(uint id);
    void startKerbo();

    QString m_folder;
    QDBusConnection m_bus;
    QStringList m_capabilities;
    QSet<uint> m_open;
    QString m_token;
};

} // namespace kerbo::companion
