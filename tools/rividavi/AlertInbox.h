#pragma once
// Which alerts of a working folder are still to be shown: those of today's file and of every
// day since the companion last ran (a week back on its first run), less those already shown.
// What was shown is kept in rividavi.etat in the working folder:
//   reprise AAAA-MM-JJ      the first day to read next time
//   vues AAAA-MM-JJ N       the first N alerts of that day's file have been shown
// Alert files only grow (the alert window appends), so a count is enough to show each once.
#include "sheets/AlertFile.h"

#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>

namespace kerbo::companion {

struct PendingAlert {
    QDate day;
    int index = 0; // its place in the day's file, from 0
    alert::Alert alert;
};

class AlertInbox {
public:
    static constexpr int kFirstRunDays = 7;
    static constexpr int kMaxDaysBack = 366;

    AlertInbox(QString folder, QDate today);

    static QString stateFileName() { return QStringLiteral("rividavi.etat"); }

    // Reads the state, then every day's file in the window. A damaged state file counts as a
    // first run; a file that is not an alert file is skipped. Each such fact is one French
    // line in `warnings`.
    QList<PendingAlert> pending(QStringList *warnings);
    // Records that an alert reached the user. Alerts of a day are recorded in their order: one
    // delivered after an undelivered one of the same day is shown again next time.
    void markShown(const PendingAlert &alert);
    // Writes the state whole and atomically; false with the reason when it cannot be written.
    bool save(QString *error) const;

private:
    bool loadState(QString *problem);

    QString m_folder;
    QDate m_today;
    QDate m_resume;
    QMap<QDate, int> m_shown;
    QMap<QDate, int> m_total; // alerts in each day's file read by pending()
};

} // namespace kerbo::companion
