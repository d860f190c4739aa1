/*
 * Gathers the deadlines of the Produits and Rembours3 tables and writes them as an iCalendar file.
 * calendarEvents turns table rows into CalendarEvent values, sheets first, then claims.
 * calendarText builds the calendar header with libical, cuts off its closing line and appends each
 * event's text in turn. exportCalendar runs both, counts the two kinds and writes the result
 * through QSaveFile. Tables are read through ReadableTable, which reuses the program's open table
 * or opens one of its own.
 */
#include "CalendarExport.h"

#include "Overdue.h"
#include "common/Locale.h"
#include "common/Titles.h"
#include "letters/LetterComposition.h"
#include "store/Fields.h"
#include "store/Schemas.h"
#include "store/SettingsFiles.h"
#include "store/Table.h"
#include "workspace/Workspace.h"

#include <QSaveFile>
#include <QTimeZone>
#include <QUrl>
#include <libical/ical.h>
#include <memory>

namespace kerbo {

namespace {

// The text stored in the settings file: calendarAtExit compares only against kYes, so any other
// first line reads as unticked.
const QString kYes = QStringLiteral("oui");
const QString kNo = QStringLiteral("non");
// Turned into a negative trigger of -3 × 24 × 3600 = -259200 seconds, so the alarm fires three
// days before the event starts.
constexpr int kAlarmDaysBefore = 3;

// A table of the working folder as it stands: the program's own object when it is open, else a
// cursor of its own, closed again when done (at the exit every table is closed).
class ReadableTable {
public:
    // m_table starts at the held table; m_own stays null while that table is open, so destroying
    // this object never touches the program's own table.
    ReadableTable(Table &held, const TableSchema &schema, const QString &workDir) : m_table(&held)
    {
        if (held.isOpen()) return;
        m_own = std::make_unique<Table>(schema, workDir);
        m_own->open();
        m_table = m_own.get();
    }
    // Only const access is given: callers can query but cannot change the table through it.
    const Table &operator*() const { return *m_table; }
    const Table *operator->() const { return m_table; }

private:
    Table *m_table;
    std::unique_ptr<Table> m_own;
};

// Any stored value that is not an ISO date gives an invalid QDate, which callers skip or treat as
// absent.
QDate isoDate(const QVariant &stored) { return QDate::fromString(stored.toString(), Qt::ISODate); }

// An offer line is kept when it is not blank after trimming, but its untrimmed text is what gets
// added. The address heading is added only when offerAddressLines returns something that is not
// blank.
QString sheetDescription(const QVariantList &row)
{
    // Columns: 3 Offre1, 4 Offre2, 5 to 10 Adresse1 to Adresse6.
    QStringList lines;
    for (int c : {3, 4})
        if (!row.value(c).toString().trimmed().isEmpty()) lines << row.value(c).toString();
    QStringList address;
    for (int c = 5; c <= 10; ++c) address << row.value(c).toString();
    const QStringList handler = offerAddressLines(address);
    if (!handler.join(QString()).trimmed().isEmpty()) lines << QStringLiteral("Adresse de l'offre :") << handler;
    return lines.join(QLatin1Char('\n'));
}

void addSheetEvents(Workspace &ws, QList<CalendarEvent> &events)
{
    const ReadableTable sheets(ws.produits(), schemas::produits(), ws.workDir());
    // Row values follow the SELECT order: 0 NumOrdre, 1 NomProduit, 2 DateLimite, then 3 to 10 as
    // sheetDescription expects.
    const QList<QVariantList> rows = sheets->query(
        QStringLiteral("SELECT NumOrdre, NomProduit, DateLimite, Offre1, Offre2, Adresse1, Adresse2, Adresse3, "
                       "Adresse4, Adresse5, Adresse6 FROM Produits WHERE DateLimite IS NOT NULL ORDER BY NumOrdre"));
    for (const QVariantList &row : rows) {
        const QDate day = isoDate(row.value(2));
        // The SQL drops only null dates; a stored date that is not in ISO form is dropped here.
        if (!day.isValid()) continue;
        CalendarEvent e;
        e.kind = CalendarEvent::Kind::ClosingDate;
        e.uid = sheetEventUid(row.value(0).toInt());
        e.day = day;
        e.summary = QStringLiteral("Date limite ODR : ") + row.value(1).toString();
        e.description = sheetDescription(row);
        events << e;
    }
}

void addClaimEvents(Workspace &ws, int reminderDays, QList<CalendarEvent> &events)
{
    const ReadableTable claims(ws.rembours3(), schemas::rembours3(), ws.workDir());
    // When the table has no reminder field, a literal NULL is selected, so column 4 always exists
    // and yields an invalid date, as if the claim had never been reminded.
    const QString reminded = claims->hasField(field::ReminderDate) ? field::ReminderDate : QStringLiteral("NULL");
    const QList<QVariantList> rows = claims->query(
        QStringLiteral("SELECT NomRembours, NomProduit, MontantPrevu, DateEnvoi, %1, Nom FROM Rembours3 "
                       "WHERE DateRembours IS NULL AND DateEnvoi IS NOT NULL ORDER BY NomRembours")
            .arg(reminded));
    for (const QVariantList &row : rows) {
        const QDate sent = isoDate(row.value(3));
        if (!sent.isValid()) continue;
        const QDate remindedOn = isoDate(row.value(4));
        CalendarEvent e;
        e.kind = CalendarEvent::Kind::ExpectedRefund;
        e.uid = claimEventUid(row.value(0).toString());
        // The reminder delay is added to the day that waitingSince returns: with a delay of 30, a
        // base of day D gives D + 30.
        e.day = waitingSince(sent, remindedOn).addDays(reminderDays);
        e.summary = QStringLiteral("Remboursement attendu : %1 (%2 €)")
                        .arg(row.value(1).toString(), formatMoney(row.value(2).toDouble()));
        QStringList lines{QStringLiteral("Demande envoyée le ") + formatDate(sent)};
        if (remindedOn.isValid()) lines << QStringLiteral("Relancée le ") + formatDate(remindedOn);
        if (!row.value(5).toString().isEmpty()) lines << QStringLiteral("Compte : ") + row.value(5).toString();
        lines << QStringLiteral("Référence : ") + row.value(0).toString();
        e.description = lines.join(QLatin1Char('\n'));
        events << e;
    }
}

// Starting from a null date leaves the value marked as a DATE, so only year, month and day are
// written, with no time or zone.
icaltimetype icalDate(const QDate &d)
{
    icaltimetype t = icaltime_null_date();
    t.year = d.year();
    t.month = d.month();
    t.day = d.day();
    return t;
}

// Lets unique_ptr free a component with libical's own call, which also frees its properties and
// sub-components.
struct ComponentFree {
    void operator()(icalcomponent *c) const { icalcomponent_free(c); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

// libical's text of one component, appended to `out`.
void appendText(QByteArray &out, icalcomponent *component)
{
    // The _r variant returns a buffer the caller owns, so it is released with
    // icalmemory_free_buffer. A null result leaves `out` unchanged.
    char *text = icalcomponent_as_ical_string_r(component);
    if (!text) return;
    out.append(text);
    icalmemory_free_buffer(text);
}

// The caller owns the returned component. DTEND is the next day because an iCalendar end date is
// exclusive, so the event covers exactly e.day.
icalcomponent *eventComponent(const CalendarEvent &e, const icaltimetype &stamp)
{
    icalcomponent *event = icalcomponent_new_vevent();
    const QByteArray uid = e.uid.toUtf8(), summary = e.summary.toUtf8(), description = e.description.toUtf8();
    icalcomponent_add_property(event, icalproperty_new_uid(uid.constData()));
    icalcomponent_add_property(event, icalproperty_new_dtstamp(stamp));
    icalcomponent_add_property(event, icalproperty_new_dtstart(icalDate(e.day)));
    icalcomponent_add_property(event, icalproperty_new_dtend(icalDate(e.day.addDays(1))));
    icalcomponent_add_property(event, icalproperty_new_summary(summary.constData()));
    if (!description.isEmpty()) icalcomponent_add_property(event, icalproperty_new_description(description.constData()));
    // A reminder in the day, not a meeting: the day stays free in the calendar.
    icalcomponent_add_property(event, icalproperty_new_transp(ICAL_TRANSP_TRANSPARENT));
    // Only closing dates get an alarm. Expected refunds are plain all-day events.
    if (e.kind == CalendarEvent::Kind::ClosingDate) {
        icalcomponent *alarm = icalcomponent_new_valarm();
        icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
        icaltriggertype trigger;
        trigger.time = icaltime_null_time();
        trigger.duration = icaldurationtype_from_int(-kAlarmDaysBefore * 24 * 3600);
        icalcomponent_add_property(alarm, icalproperty_new_trigger(trigger));
        icalcomponent_add_property(alarm, icalproperty_new_description(summary.constData()));
        icalcomponent_add_component(event, alarm);
    }
    return event;
}

} // namespace

// Sheet 42 gives "fiche-42@kerbo".
QString sheetEventUid(int sheetNumber) { return QStringLiteral("fiche-%1@kerbo").arg(sheetNumber); }

QString claimEventUid(const QString &claimKey)
{
    // Percent-encoding keeps spaces and accents out of the UID: the key "A B" gives
    // "remboursement-A%20B@kerbo".
    return QStringLiteral("remboursement-") + QString::fromLatin1(QUrl::toPercentEncoding(claimKey)) +
           QStringLiteral("@kerbo");
}

// Sheets come before claims. A StoreError from either step reaches the caller.
QList<CalendarEvent> calendarEvents(Workspace &ws, int reminderDays)
{
    QList<CalendarEvent> events;
    addSheetEvents(ws, events);
    addClaimEvents(ws, reminderDays, events);
    return events;
}

QByteArray calendarText(const QList<CalendarEvent> &events, const QDateTime &stamp)
{
    // The calendar component is freed when the function returns. Only its header properties are
    // ever attached to it.
    const Component calendar(icalcomponent_new_vcalendar());
    icalcomponent_add_property(calendar.get(), icalproperty_new_prodid("-//Kerbo//Kerbo Connect 1.01//FR"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_calscale("GREGORIAN"));
    // No METHOD: a file to import, not a scheduling message (iTIP would ask for an organiser).
    icalproperty *name = icalproperty_new_x("Kerbo");
    icalproperty_set_x_name(name, "X-WR-CALNAME");
    icalcomponent_add_property(calendar.get(), name);
    // The events are whole days, which calendars show in the user's own zone.
    const QByteArray zoneId = QTimeZone::systemTimeZoneId();
    // With no system zone id, the X-WR-TIMEZONE line is left out altogether.
    if (!zoneId.isEmpty()) {
        icalproperty *zone = icalproperty_new_x(zoneId.constData());
        icalproperty_set_x_name(zone, "X-WR-TIMEZONE");
        icalcomponent_add_property(calendar.get(), zone);
    }

    // Each event is written and freed in turn, then placed where libical puts the components of
    // the calendar (before its END line): a hundred thousand events are never all in memory.
    QByteArray head;
    appendText(head, calendar.get());
    const QByteArray end = "END:VCALENDAR\r\n";
    // The closing line is cut so that event text can be appended before it. If libical's text ends
    // otherwise, nothing is cut, but `end` is still appended.
    if (head.endsWith(end)) head.chop(end.size());
    // Converted to UTC once and reused as every event's DTSTAMP.
    const icaltimetype stampUtc =
        icaltime_from_timet_with_zone(stamp.toSecsSinceEpoch(), 0, icaltimezone_get_utc_timezone());
    QByteArray out = head;
    // About 400 bytes per event is only an estimate to limit reallocation, not a bound.
    out.reserve(head.size() + events.size() * 400);
    for (const CalendarEvent &e : events) {
        // Each event component is freed at the end of its iteration.
        const Component event(eventComponent(e, stampUtc));
        appendText(out, event.get());
    }
    out.append(end);
    return out;
}

CalendarExport exportCalendar(Workspace &ws)
{
    CalendarExport result;
    result.path = ws.path(kCalendarFile);
    QList<CalendarEvent> events;
    try {
        events = calendarEvents(ws, readReminderDelay(ws.settings()).days);
    } catch (const StoreError &e) {
        result.error = e.message();
        return result;
    }
    // Every kind other than ClosingDate is counted as a claim.
    for (const CalendarEvent &e : events) (e.kind == CalendarEvent::Kind::ClosingDate ? result.sheets : result.claims)++;
    QSaveFile file(result.path);
    // The checks short-circuit: a failed open or write skips commit. An uncommitted QSaveFile
    // discards its temporary file, so the old kerbo.ics stays.
    if (!file.open(QIODevice::WriteOnly) || file.write(calendarText(events, ws.services().clock.now())) < 0 ||
        !file.commit()) {
        result.error = file.errorString();
        return result;
    }
    result.ok = true;
    return result;
}

QString calendarDoneMessage(const CalendarExport &r)
{
    return QStringLiteral("L'agenda a été enregistré dans %1 : %2 date(s) limite(s) et %3 remboursement(s) "
                          "attendu(s). Importez ce fichier dans votre agenda ; l'importer de nouveau met ses "
                          "événements à jour.")
        .arg(r.path)
        .arg(r.sheets)
        .arg(r.claims);
}

QString calendarFailedMessage(const CalendarExport &r)
{
    return QStringLiteral("L'agenda n'a pas pu être enregistré dans %1 : %2").arg(r.path, r.error);
}

void exportCalendarTelling(Workspace &ws)
{
    const CalendarExport r = exportCalendar(ws);
    if (r.ok) ws.services().dialogs.message(title::Done, calendarDoneMessage(r));
    else ws.services().dialogs.message(title::Warning, calendarFailedMessage(r), Dialogs::Icon::Warning);
}

void exportCalendarAtExit(Workspace &ws)
{
    const CalendarExport r = exportCalendar(ws);
    if (!r.ok) ws.services().dialogs.message(title::Warning, calendarFailedMessage(r), Dialogs::Icon::Warning);
}

bool calendarAtExit(const SettingsFiles &settings)
{
    // Only the first line of the file is compared, and it must equal "oui" exactly.
    return SettingsFiles::line(settings.readOrLeave(kCalendarAtExitFile), 0) == kYes;
}

void setCalendarAtExit(const SettingsFiles &settings, bool on) { settings.write(kCalendarAtExitFile, {on ? kYes : kNo}); }

} // namespace kerbo
