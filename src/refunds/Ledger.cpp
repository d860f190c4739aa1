/*
 * Turns the filter panel into the table engine's filter text and drives the Rembours3 table,
 * shared through the workspace, for the refunds tab and window: filtering, sorting, storing,
 * deleting and archiving the current claim. The expected and received totals are summed over the
 * rows in view. Each action here recomputes them at once. Outside changes recompute them through a
 * zero-delay timer that merges a burst of contentChanged signals. Engine refusals arrive as
 * StoreError and are shown with the engine's message, after any half-made edit has been cancelled.
 */
#include "Ledger.h"

#include "SpreadsheetArchive.h"
#include "common/Locale.h"
#include "common/Titles.h"
#include "store/Fields.h"
#include "store/Table.h"
#include "workspace/Workspace.h"

#include <QTimer>
#include <cmath>

namespace kerbo {

namespace {

// A value between the quotes of a filter term: a quote inside it is doubled.
QString quotedValue(const QString &value)
{
    // Example: O'Neil becomes 'O''Neil'.
    return QLatin1Char('\'') + QString(value).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// The engine's refusal of a typed value, shown as every engine error is.
void showRefusal(Workspace &ws, const StoreError &e)
{
    ws.services().dialogs.error(e.message());
}

} // namespace

QString shortDecimal(double value)
{
    // -0.0 compares equal to 0, so this assignment turns it into +0 before formatting.
    if (value == 0) value = 0; // no "-0"
    return frenchLocale().toString(value, 'f', QLocale::FloatingPointShortest);
}

std::optional<double> typedAmount(const QString &text)
{
    bool ok = false;
    const double v = parseMoney(text, &ok);
    // Infinity or NaN from the parser counts as no number, just like text that does not parse.
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

QString ledgerFilter(LedgerCriteria &c)
{
    QStringList terms;
    if (c.bySentDate) terms << QStringLiteral("DateEnvoi =") + quotedValue(formatDate(c.sentDate));
    if (c.byAccount) terms << QStringLiteral("Nom =") + quotedValue(c.accountName);
    if (c.byOfferType) terms << QStringLiteral("TyOffre =") + quotedValue(c.offerType);
    if (c.byRefundDate) terms << QStringLiteral("DateRembours =") + quotedValue(formatDate(c.refundDate));
    // Each bound is a criterion of its own; one that is no number is dropped and its box emptied.
    auto bound = [&terms](const char *field, const char *op, QString &box) {
        const auto v = typedAmount(box);
        if (!v) {
            box.clear();
            return;
        }
        terms << QLatin1String(field) + QLatin1Char(' ') + QLatin1String(op) + quotedValue(shortDecimal(*v));
    };
    if (c.byExpectedAmount) {
        // The bounds are strict: an amount equal to the minimum or the maximum is not selected.
        bound("MontantPrevu", ">", c.expectedMin);
        bound("MontantPrevu", "<", c.expectedMax);
    }
    if (c.byReceivedAmount) {
        bound("MontantReel", ">", c.receivedMin);
        bound("MontantReel", "<", c.receivedMax);
    }
    // cutoff and countsFromReminder are filled in by Ledger::applyFilter. When this function is
    // called elsewhere, the struct's defaults apply.
    if (c.overdueOnly) terms << overdueFilter(c.overdueCutoff, c.countsFromReminder);
    // If no box is ticked, the expression is empty.
    return terms.join(QStringLiteral(" and "));
}

const QList<LedgerSort> &ledgerSorts()
{
    static const QList<LedgerSort> sorts = {
        {QStringLiteral("Nom produit"), QStringLiteral("idxNomProduit")},
        {QStringLiteral("Date d'envoi"), QStringLiteral("idxDateEnvoi")},
        {QStringLiteral("Compte"), QStringLiteral("idxCompte")},
        {QStringLiteral("Mt prévu"), QStringLiteral("idxMontantPrevu")},
        {QStringLiteral("Date rembours"), QStringLiteral("idxDateRembours")},
        {QStringLiteral("Mt réel"), QStringLiteral("idxMontantReel")},
    };
    return sorts;
}

Ledger::Ledger(Workspace &ws, QObject *parent) : QObject(parent), m_ws(ws), m_overdue(new OverdueClaims(ws, this))
{
    // Claims recorded, deleted or archived elsewhere change the rows in view: the totals follow,
    // once per burst of changes.
    connect(&table(), &Table::contentChanged, this, &Ledger::scheduleTotals);
}

Table &Ledger::table() { return m_ws.rembours3(); }

void Ledger::scheduleTotals()
{
    // While a recompute is pending, later signals are absorbed until it runs.
    if (m_totalsPending) return;
    m_totalsPending = true;
    QTimer::singleShot(0, this, [this] {
        // computeTotals clears the flag, so a direct recompute made before the timer fires turns
        // this queued call into nothing.
        if (m_totalsPending) computeTotals();
    });
}

void Ledger::computeTotals()
{
    m_totalsPending = false;
    std::optional<double> expected, received;
    Table &t = table();
    // A closed table leaves both totals null. A null sum, when no amount is in view, also stays
    // null rather than becoming zero.
    if (t.isOpen()) {
        const QVariantList s = t.sums({field::ExpectedAmount, field::RefundedAmount});
        if (!s.value(0).isNull()) expected = s.value(0).toDouble();
        if (!s.value(1).isNull()) received = s.value(1).toDouble();
    }
    m_expected = expected;
    m_received = received;
    emit totalsChanged();
}

QStringList Ledger::managedAccountNames()
{
    Table &comptes = m_ws.comptes();
    QStringList names;
    const int col = comptes.findField(field::Name);
    for (int pos = 0; pos < comptes.recordCount(); ++pos) {
        const QString accountName = comptes.rowAt(pos).value(col).toString();
        // Empty names and repeats are skipped; the order is that of the Comptes rows.
        if (!accountName.isEmpty() && !names.contains(accountName)) names << accountName;
    }
    return names;
}

QString Ledger::expectedTotalText() const { return m_expected ? formatMoney(*m_expected) : QString(); }
QString Ledger::receivedTotalText() const { return m_received ? formatMoney(*m_received) : QString(); }

QString Ledger::applyFilter(LedgerCriteria &criteria)
{
    // The cutoff is taken from the clock and the delay each time the filter is applied, so the
    // overdue view only moves when it is filtered again.
    criteria.overdueCutoff = m_overdue->cutoff();
    criteria.countsFromReminder = m_overdue->hasReminderDate();
    const QString expression = ledgerFilter(criteria);
    Table &t = table();
    // An unsaved edit of the current claim is dropped before the filter changes the rows.
    t.cancel();
    t.setFilter(expression);
    t.setFiltered(true);
    t.ensureOpen();
    computeTotals();
    return expression;
}

void Ledger::refreshTotals()
{
    Table &t = table();
    t.cancel();
    t.ensureOpen();
    t.refresh();
    computeTotals();
}

void Ledger::sortBy(const QString &index)
{
    Table &t = table();
    t.cancel();
    t.ensureOpen();
    t.setIndexName(index);
}

void Ledger::storeGridEdit()
{
    Table &t = table();
    t.ensureOpen();
    if (t.isEmpty()) return; // editing an empty table would add a blank claim
    t.edit();
    t.post();
    computeTotals();
}

bool Ledger::mayOpenClaim()
{
    Table &t = table();
    t.ensureOpen();
    if (t.isEmpty() || t.text(field::ProductName).isEmpty()) {
        m_ws.services().dialogs.message(title::Warning, notByLetterMessage(), Dialogs::Icon::Warning);
        return false;
    }
    return true;
}

namespace {
// The six fields of the window put into the current claim's edit buffer; raises StoreError with
// the engine's message for a value it refuses.
void putFields(Table &t, const RefundFields &f)
{
    t.setValue(field::ProductName, f.productName);
    t.setValue(field::SentDate, f.sentDate);
    t.setValue(field::Name, f.accountName);
    t.setValue(field::OfferType, f.offerType);
    t.setValue(field::ExpectedAmount, f.expectedAmount);
    t.setValue(field::RefundedAmount, f.receivedAmount);
}
} // namespace

bool Ledger::storeClaimFields(const RefundFields &fields, const QDate &refundDate)
{
    Table &t = table();
    try {
        t.ensureOpen();
        t.edit();
        putFields(t, fields);
        t.setValue(field::RefundDate, refundDate);
        t.post();
    } catch (const StoreError &e) {
        // The edit buffer is cancelled so that half-set fields never reach a later post.
        t.cancel();
        showRefusal(m_ws, e);
        return false;
    }
    return true;
}

bool Ledger::deleteClaim()
{
    if (!m_ws.services().dialogs.question(title::Warning, QStringLiteral("Supprimer ce remboursement ?"))) return false;
    try {
        table().remove();
    } catch (const StoreError &e) {
        showRefusal(m_ws, e);
        return false;
    }
    return true;
}

bool Ledger::archiveClaim(const RefundFields &fields, const QDate &refundDate, LedgerCriteria &criteria)
{
    Dialogs &dialogs = m_ws.services().dialogs;
    // Only a blank received amount triggers the question; whitespace alone counts as blank.
    if (fields.receivedAmount.trimmed().isEmpty() &&
        !dialogs.question(title::Warning, QStringLiteral("Ce produit n'a pas été encore remboursé, voulez-vous l'archiver ?")))
        return false;
    Table &t = table();
    ArchivedClaim claim;
    QString key;
    try {
        t.ensureOpen();
        // The engine reads what was typed as it would store it; nothing is stored here.
        t.edit();
        putFields(t, fields);
        key = t.text(field::ClaimKey);
        // The refund date stored by an earlier "Valider"; for a refund typed just now, the date
        // the window proposes.
        claim = claimOfRow(t);
        // Only a claim with a received amount gets the proposed date; an unrefunded claim keeps an
        // invalid refund date.
        if (!claim.refundDate.isValid() && claim.receivedAmount) claim.refundDate = refundDate;
        // The key and values were only read from the buffer; cancel leaves the stored row
        // untouched.
        t.cancel();
    } catch (const StoreError &e) {
        t.cancel();
        showRefusal(m_ws, e);
        return false;
    }
    if (!archiveOneClaim(m_ws, key, claim)) return false;
    try {
        // The claim has already left the ledger at this point, so a refused filter is shown but
        // true is still returned.
        applyFilter(criteria);
    } catch (const StoreError &e) {
        showRefusal(m_ws, e);
    }
    return true;
}

} // namespace kerbo
