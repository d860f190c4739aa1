#pragma once
// SIGTERM and SIGINT close the main window like the user would, so that the exit sequence
// runs: the signal handler only writes a byte, the event loop does the rest.
#include <QObject>

class QSocketNotifier;

namespace kerbo {
class ExitSignals : public QObject {
    Q_OBJECT
public:
    explicit ExitSignals(QObject *parent = nullptr);
signals:
    void requested();

private:
    QSocketNotifier *m_notifier = nullptr;
};
} // namespace kerbo
