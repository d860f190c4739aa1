#include "Ledger.h"

#include "SpreadsheetArchive.h"
#include "common/Locale.h"
#include "store/Table.h"
#include "workspace/Workspace.h"

#include <QTimer>
#include <cmath>

namespace kerbo {

namespace {

const QString kAttention = QStringLiteral("Attention !");

// A value between the quotes of a filter term: a quote inside it is doubled.
QString quotedValue(const QString &value)
{
    return QLatin1Char('\'') + QString(value).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// The engine's refusal of a typed value, shown as every engine error is.
void showRefusal(Workspace &ws, const StoreError &e)
{
    ws.services().dialogs.error(e.message());
}

} // namespace

QString decimalCourt(double value)
{
    if (value == 0) value = 0; // no "-0"
    return frenchLocale().toString(value, 'f', QLocale::FloatingPointShortest);
}

std::optional<double> montantSaisi(const QString &text)
{
    bool ok = false;
    const double v = parseMoney(text, &ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

QString ledgerFilter(LedgerCriteria &c)
{
    QStringList terms;
    if (c.dateEnvoiOn) terms << QStringLiteral("DateEnvoi =") + quotedValue(formatDate(c.dateEnvoi));
    if (c.nomOn) terms << QStringLiteral("Nom =") + quotedValue(c.nom);
    if (c.tyOffreOn) terms << QStringLiteral("TyOffre =") + quotedValue(c.tyOffre);
    if (c.dateRemboursOn) terms << QStringLiteral("DateRembours =") + quotedValue(formatDate(c.dateRembours));
    // Each bound is a criterion of its own; one that is no number is dropped and its box emptied.
    auto bound = [&terms](const char *field, const char *op, QString &box) {
        const auto v = montantSaisi(box);
        if (!v) {
            box.clear();
            return;
        }
        terms << QLatin1String(field) + QLatin1Char(' ') + QLatin1String(op) + quotedValue(decimalCourt(*v));
    };
    if (c.montantPrevuOn) {
        bound("MontantPrevu", ">", c.prevuMini);
        bound("MontantPrevu", "<", c.prevuMaxi);
    }
    if (c.montantReelOn) {
        bound("MontantReel", ">", c.reelMini);
        bound("MontantReel", "<", c.reelMaxi);
    }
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

Ledger::Ledger(Workspace &ws, QObject *parent) : QObject(parent), m_ws(ws)
{
    // Claims recorded, deleted or archived elsewhere change the rows in view: the totals follow,
    // once per burst of changes.
    connect(&table(), &Table::contentChanged, this, &Ledger::scheduleTotals);
}

Table &Ledger::table() { return m_ws.rembours3(); }

void Ledger::scheduleTotals()
{
    if (m_totalsPending) return;
    m_totalsPending = true;
    QTimer::singleShot(0, this, [this] {
        if (m_totalsPending) computeTotals();
    });
}

void Ledger::computeTotals()
{
    m_totalsPending = false;
    std::optional<double> prevu, reel;
    Table &t = table();
    if (t.isOpen()) {
        const QVariantList s = t.sums({QStringLiteral("MontantPrevu"), QStringLiteral("MontantReel")});
        if (!s.value(0).isNull()) prevu = s.value(0).toDouble();
        if (!s.value(1).isNull()) reel = s.value(1).toDouble();
    }
    m_prevu = prevu;
    m_reel = reel;
    emit totalsChanged();
}

QStringList Ledger::comptesGeres()
{
    Table &comptes = m_ws.comptes();
    QStringList names;
    const QList<FieldDef> fields = comptes.fields();
    int col = -1;
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(QLatin1String("Nom"), Qt::CaseInsensitive) == 0) col = i;
    for (int pos = 0; pos < comptes.recordCount(); ++pos) {
        const QString nom = comptes.rowAt(pos).value(col).toString();
        if (!nom.isEmpty() && !names.contains(nom)) names << nom;
    }
    return names;
}

QString Ledger::totalPrevuTexte() const { return m_prevu ? formatMoney(*m_prevu) : QString(); }
QString Ledger::totalReelTexte() const { return m_reel ? formatMoney(*m_reel) : QString(); }

QString Ledger::FiltrerRemboursements(LedgerCriteria &criteria)
{
    const QString expression = ledgerFilter(criteria);
    Table &t = table();
    t.cancel();
    t.setFilter(expression);
    t.setFiltered(true);
    if (!t.isOpen()) t.open();
    computeTotals();
    return expression;
}

void Ledger::MiseAJourTotaux()
{
    Table &t = table();
    t.cancel();
    if (!t.isOpen()) t.open();
    t.refresh();
    computeTotals();
}

void Ledger::trier(const QString &index)
{
    Table &t = table();
    t.cancel();
    if (!t.isOpen()) t.open();
    t.setIndexName(index);
}

void Ledger::ValiderSaisie()
{
    Table &t = table();
    if (!t.isOpen()) t.open();
    if (t.isEmpty()) return; // editing an empty table would add a blank claim
    t.edit();
    t.post();
    computeTotals();
}

bool Ledger::peutOuvrirRembours()
{
    Table &t = table();
    if (!t.isOpen()) t.open();
    if (t.isEmpty() || t.text(QStringLiteral("NomProduit")).isEmpty()) {
        m_ws.services().dialogs.message(kAttention, nonConformeMessage(), Dialogs::Icon::Warning);
        return false;
    }
    return true;
}

namespace {
// The six fields of the window put into the current claim's edit buffer; raises StoreError with
// the engine's message for a value it refuses.
void putFields(Table &t, const RefundFields &f)
{
    t.setValue(QStringLiteral("NomProduit"), f.nomProduit);
    t.setValue(QStringLiteral("DateEnvoi"), f.dateEnvoi);
    t.setValue(QStringLiteral("Nom"), f.nom);
    t.setValue(QStringLiteral("TyOffre"), f.tyOffre);
    t.setValue(QStringLiteral("MontantPrevu"), f.montantPrevu);
    t.setValue(QStringLiteral("MontantReel"), f.montantReel);
}
} // namespace

bool Ledger::ValiderRembours(const RefundFields &fields, const QDate &dateRembours)
{
    Table &t = table();
    try {
        if (!t.isOpen()) t.open();
        t.edit();
        putFields(t, fields);
        t.setValue(QStringLiteral("DateRembours"), dateRembours);
        t.post();
    } catch (const StoreError &e) {
        t.cancel();
        showRefusal(m_ws, e);
        return false;
    }
    return true;
}

bool Ledger::SupprimeRembours()
{
    if (!m_ws.services().dialogs.question(kAttention, QStringLiteral("Supprimer ce remboursement ?"))) return false;
    try {
        table().remove();
    } catch (const StoreError &e) {
        showRefusal(m_ws, e);
        return false;
    }
    return true;
}

bool Ledger::ArchiveRembours(const RefundFields &fields, const QDate &dateRembours, LedgerCriteria &criteria)
{
    Dialogs &dialogs = m_ws.services().dialogs;
    if (fields.montantReel.trimmed().isEmpty() &&
        !dialogs.question(kAttention, QStringLiteral("Ce produit n'a pas été encore remboursé, voulez-vous l'archiver ?")))
        return false;
    Table &t = table();
    ArchivedClaim claim;
    QString key;
    try {
        if (!t.isOpen()) t.open();
        // The engine reads what was typed as it would store it; nothing is stored here.
        t.edit();
        putFields(t, fields);
        key = t.text(QStringLiteral("NomRembours"));
        // The refund date stored by an earlier "Valider"; for a refund typed just now, the date
        // the window proposes.
        claim = claimOfRow(t);
        if (!claim.dateRembours.isValid() && claim.montantReel) claim.dateRembours = dateRembours;
        t.cancel();
    } catch (const StoreError &e) {
        t.cancel();
        showRefusal(m_ws, e);
        return false;
    }
    if (!ArchiveUnRembours(m_ws, key, claim)) return false;
    try {
        FiltrerRemboursements(criteria);
    } catch (const StoreError &e) {
        showRefusal(m_ws, e);
    }
    return true;
}

} // namespace kerbo
