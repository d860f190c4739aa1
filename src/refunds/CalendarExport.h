#pragma once
// The deadlines in the user's own calendar: kerbo.ics in the working folder, an iCalendar file
// (RFC 5545) written with libical that any calendar program imports. One all-day event per sheet
// with a closing date, with an alarm three days before, and one per claim waiting for its
// refund on the day it becomes late. Their UIDs come from the sheet number and the claim key, so
// that importing the file again updates the events rather than doubling them.
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

namespace kerbo {

class SettingsFiles;
class Workspace;

inline const QString kCalendarFile = QStringLiteral("kerbo.ics");
// "oui" when the calendar is written again at each exit, after the backup.
inline const QString kCalendarAtExitFile = QStringLiteral("params/Agenda.txt");

struct CalendarEvent {
    enum class Kind { ClosingDate, ExpectedRefund };
    Kind kind = Kind::ClosingDate;
    QString uid;
    QDate day;           // all day
    QString summary;     // "Date limite ODR : <produit>", "Remboursement attendu : <produit> (2,50 €)"
    QString description; // the offer and the handler's address, or the claim's sending
};

// UIDs: "fiche-<NumOrdre>@kerbo" for a sheet; for a claim, "remboursement-" and its key in
// percent-encoded UTF-8, then "@kerbo".
QString sheetEventUid(int sheetNumber);
QString claimEventUid(const QString &claimKey);

// Every event of the working folder's tables, sheets (Produits) first in the order of their
// numbers, then claims in the order of their keys. A claim is waited for until the day it
// becomes late: `reminderDays` after its sending, or after its last reminder. Opens what it needs
// on its own when the tables are closed (at the exit); raises StoreError.
QList<CalendarEvent> calendarEvents(Workspace &ws, int reminderDays);

// The iCalendar text of the events, as libical writes it (CRLF, long lines folded), stamped
// with `stamp` (written in UTC as the standard asks).
QByteArray calendarText(const QList<CalendarEvent> &events, const QDateTime &stamp);

struct CalendarExport {
    bool ok = false;
    QString path;  // the file written (or not)
    QString error; // why it was not
    int sheets = 0, claims = 0;
};
// Writes kerbo.ics atomically (a failure leaves the previous file whole). The delay is read from
// params/Relance.txt without any message (its reader on the refunds tab tells a bad value).
CalendarExport exportCalendar(Workspace &ws);
QString calendarDoneMessage(const CalendarExport &result);   // "Terminé !"
QString calendarFailedMessage(const CalendarExport &result); // "Attention !"

// "Exporter vers l'agenda": the export, then its message.
void exportCalendarTelling(Workspace &ws);
// At the exit: the export, and a message only when it failed.
void exportCalendarAtExit(Workspace &ws);

// The tick "Mettre à jour l'agenda à la fermeture": unticked until it is ticked once.
bool calendarAtExit(const SettingsFiles &settings);
void setCalendarAtExit(const SettingsFiles &settings, bool on);

} // namespace kerbo
