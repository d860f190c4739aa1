#pragma once
// Claims that wait too long for their refund. A claim is overdue when it has no refund date and
// more than N days have gone by since it was sent, or since its last reminder when one was
// written (DateRelance): a reminder starts the wait again. N is the setting params/Relance.txt.
#include <QDate>
#include <QObject>
#include <QString>

namespace kerbo {

class SettingsFiles;
class Table;
class Workspace;

inline constexpr int kDefaultReminderDelay = 60;
inline constexpr int kLongestReminderDelay = 3650; // ten years: more is a typing slip
inline const QString kReminderDelayFile = QStringLiteral("params/Relance.txt");

struct ReminderDelay {
    int days = kDefaultReminderDelay;
    bool valid = true; // false: the file held no number of days, `days` is then the default
    QString read;      // the line as it was read
};
// Read with default (a missing file is written with 60). A line that is not a whole number of
// days from 1 to 3650 gives the default, and `valid` false.
ReminderDelay readReminderDelay(const SettingsFiles &settings);
// The warning for such a line ("Attention !").
QString badReminderDelayMessage(const QString &read);

// The day a claim's wait counts from: its last reminder, else its sending.
QDate waitingSince(const QDate &sent, const QDate &reminded);
// No refund date, and waiting since before today less `days` (61 days with 60 is overdue, 60 is
// not). A claim without any date is never overdue.
bool isOverdue(const QDate &sent, const QDate &reminded, const QDate &refunded, const QDate &today, int days);
// The first day that is not late for a claim waiting since it.
inline QDate overdueCutoff(const QDate &today, int days) { return today.addDays(-days); }

// The filter terms selecting exactly the overdue claims, in the table engine's form, e.g.
// DateRembours ='' and ifnull(DateRelance,DateEnvoi) <'13/10/2026'. A claims table not yet
// upgraded (no DateRelance) counts from the sending date.
QString overdueFilter(const QDate &cutoff, bool withReminderDate);

// The overdue claims of the whole file, whatever the view shows.
int countOverdue(const Table &claims, const QDate &today, int days);
// Whether the claim at `position` of the view is overdue.
bool isOverdueAt(const Table &claims, int position, const QDate &today, int days);

// The caption of the refunds tab: "Rembours.", or "Rembours. (3 en retard)".
QString refundsTabTitle(int overdue);

// The overdue claims of Rembours3 as the refunds tab shows them: the delay read from its file,
// and their count, told whenever the claims change.
class OverdueClaims : public QObject {
    Q_OBJECT
public:
    explicit OverdueClaims(Workspace &ws, QObject *parent = nullptr);

    // Reads params/Relance.txt again; a bad value is told once per run, then the default is
    // used quietly.
    void readDelay();
    int delayDays() const { return m_days; }
    QDate today() const;
    QDate cutoff() const { return overdueCutoff(today(), m_days); }
    // The claims table has the reminder date (it was upgraded at start).
    bool hasReminderDate() const;

    int count() const { return m_count; }
    bool isOverdueAt(int position) const;
    // The same rule on the dates as a grid shows them.
    bool isOverdue(const QDate &sent, const QDate &reminded, const QDate &refunded) const
    {
        return kerbo::isOverdue(sent, reminded, refunded, today(), m_days);
    }
    QString tabTitle() const { return refundsTabTitle(m_count); }

public slots:
    // Counts again now; countChanged when the count moved.
    void recount();

signals:
    void countChanged(int count);

private:
    void scheduleRecount();

    Workspace &m_ws;
    int m_days = kDefaultReminderDelay;
    bool m_warned = false;
    int m_count = -1;
    bool m_pending = false;
};

} // namespace kerbo
