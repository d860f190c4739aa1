/*
 * Decides which claims of Rembours3 are late for their refund and keeps their count for the tab
 * caption. The delay comes from a settings file and is checked against bounds. The rule is applied
 * three ways: on dates in memory, as filter text for the engine, and as an SQL count over the
 * whole table. OverdueClaims recounts after a zero-delay timer that merges bursts of table
 * changes, and reports the new count only when it differs.
 */
#include "Overdue.h"

#include "common/Locale.h"
#include "common/Titles.h"
#include "store/Fields.h"
#include "store/SettingsFiles.h"
#include "store/Table.h"
#include "workspace/Workspace.h"

#include <QTimer>

namespace kerbo {

ReminderDelay readReminderDelay(const SettingsFiles &settings)
{
    const QStringList lines =
        settings.readWithDefault(kReminderDelayFile, {QString::number(kDefaultReminderDelay)});
    ReminderDelay delay;
    delay.read = SettingsFiles::line(lines, 0);
    bool ok = false;
    // Surrounding spaces are ignored, so " 30 " gives 30. "0", "30j" or "4000" leave the default
    // of 60, with valid set to false.
    const int days = delay.read.trimmed().toInt(&ok);
    if (!ok || days < 1 || days > kLongestReminderDelay) {
        delay.valid = false;
        return delay;
    }
    delay.days = days;
    return delay;
}

QString badReminderDelayMessage(const QString &read)
{
    return QStringLiteral("Le délai de relance du fichier params\\Relance.txt (« %1 ») n'est pas un nombre de "
                          "jours entre 1 et %2 : le délai de %3 jours est utilisé.")
        .arg(read)
        .arg(kLongestReminderDelay)
        .arg(kDefaultReminderDelay);
}

QDate waitingSince(const QDate &sent, const QDate &reminded)
{
    return reminded.isValid() ? reminded : sent;
}

bool isOverdue(const QDate &sent, const QDate &reminded, const QDate &refunded, const QDate &today, int days)
{
    if (refunded.isValid()) return false;
    const QDate since = waitingSince(sent, reminded);
    // Example with days 60 on 12 December 2026: the cutoff is 13 October, so a claim sent on 12
    // October is overdue and one sent on 13 October is not.
    return since.isValid() && since < overdueCutoff(today, days);
}

QString overdueFilter(const QDate &cutoff, bool withReminderDate)
{
    const QString since = withReminderDate ? QStringLiteral("ifnull(%1,%2)").arg(field::ReminderDate, field::SentDate)
                                           : field::SentDate;
    return QStringLiteral("%1 ='' and %2 <'%3'").arg(field::RefundDate, since, formatDate(cutoff));
}

int countOverdue(const Table &claims, const QDate &today, int days)
{
    // The count runs as SQL: it binds the cutoff as an ISO date parameter and tests the refund
    // date for NULL.
    const QString since = claims.hasField(field::ReminderDate)
                              ? QStringLiteral("ifnull(%1,%2)").arg(field::ReminderDate, field::SentDate)
                              : field::SentDate;
    const QList<QVariantList> rows = claims.query(
        QStringLiteral("SELECT count(*) FROM Rembours3 WHERE %1 IS NULL AND %2 < ?").arg(field::RefundDate, since),
        {overdueCutoff(today, days).toString(Qt::ISODate)});
    // No result row counts as zero.
    return rows.isEmpty() ? 0 : rows.first().value(0).toInt();
}

bool isOverdueAt(const Table &claims, int position, const QDate &today, int days)
{
    const QDate reminded =
        claims.hasField(field::ReminderDate) ? claims.valueAt(position, field::ReminderDate).toDate() : QDate();
    return isOverdue(claims.valueAt(position, field::SentDate).toDate(), reminded,
                     claims.valueAt(position, field::RefundDate).toDate(), today, days);
}

QString refundsTabTitle(int overdue)
{
    const QString title = QStringLiteral("Rembours.");
    return overdue > 0 ? title + QStringLiteral(" (%1 en retard)").arg(overdue) : title;
}

OverdueClaims::OverdueClaims(Workspace &ws, QObject *parent) : QObject(parent), m_ws(ws)
{
    // A claim recorded, refunded, reminded or deleted changes the count, once per burst.
    connect(&ws.rembours3(), &Table::contentChanged, this, &OverdueClaims::scheduleRecount);
}

void OverdueClaims::readDelay()
{
    const ReminderDelay delay = readReminderDelay(m_ws.settings());
    m_days = delay.days;
    // m_days takes the default even when the line is bad; the warning is shown at most once per
    // object.
    if (!delay.valid && !m_warned) {
        m_warned = true;
        m_ws.services().dialogs.message(title::Warning, badReminderDelayMessage(delay.read), Dialogs::Icon::Warning);
    }
}

QDate OverdueClaims::today() const { return m_ws.services().clock.today(); }

bool OverdueClaims::hasReminderDate() const { return m_ws.rembours3().hasField(field::ReminderDate); }

bool OverdueClaims::isOverdueAt(int position) const
{
    const Table &claims = m_ws.rembours3();
    return claims.isOpen() && kerbo::isOverdueAt(claims, position, today(), m_days);
}

void OverdueClaims::scheduleRecount()
{
    if (m_pending) return;
    m_pending = true;
    QTimer::singleShot(0, this, [this] {
        if (m_pending) recount();
    });
}

void OverdueClaims::recount()
{
    m_pending = false;
    Table &claims = m_ws.rembours3();
    // Closed at the exit, or by the table maintenance: the count waits for it to open again.
    if (!claims.isOpen()) return;
    int count = 0;
    try {
        count = countOverdue(claims, today(), m_days);
    } catch (const StoreError &) {
        // The tab's caption only loses its count; the grid tells the table's error when used.
        count = 0;
    }
    // m_count starts at -1, so the first recount emits its count even when that count is zero.
    if (count == m_count) return;
    m_count = count;
    emit countChanged(count);
}

} // namespace kerbo
