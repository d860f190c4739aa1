#pragma once
// "Agenda" of the "Utilitaires" tab: the closing dates and the expected refunds written to
// kerbo.ics for the user's calendar, now or at each exit. The export itself is CalendarExport's.
#include <QGroupBox>

class QCheckBox;
class QPushButton;

namespace kerbo {

class Workspace;

class CalendarPanel : public QGroupBox {
    Q_OBJECT
public:
    explicit CalendarPanel(Workspace &ws, QWidget *parent = nullptr);

    // The tick as stored (params/Agenda.txt), shown again.
    void showStoredChoice();

private:
    Workspace &m_ws;
    QPushButton *m_export = nullptr;
    QCheckBox *m_atExit = nullptr;
};

} // namespace kerbo
