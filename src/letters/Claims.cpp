// Recording a claim and the names built from it: the claim key, the history mark, the letter file.
#include "Claims.h"

#include "LetterComposition.h"
#include "store/Filter.h"
#include "workspace/Workspace.h"

#include <QDir>
#include <algorithm>
#include <optional>

namespace kerbo {
namespace {

const QString kAttention = QStringLiteral("Attention !");
const QString kNomProduit = QStringLiteral("NomProduit");
const QString kNumProduit = QStringLiteral("NumProduit");
const QString kNomRembours = QStringLiteral("NomRembours");
const QString kTyOffre = QStringLiteral("TyOffre");
const QString kReste = QStringLiteral("Reste");
const QString kDateEnvoi = QStringLiteral("DateEnvoi");
const QString kNom = QStringLiteral("Nom");

// Characters a file name cannot hold on the system the program came from; the key drops them too.
constexpr QStringView kDropped = u"/:*?\"<>";
constexpr int kLongueurNom = 25;

void openIfClosed(Table &t)
{
    if (!t.isOpen()) t.open();
}

// A letter file stays in its folder whatever the name or the initials hold.
QString sansSeparateurs(QString text)
{
    text.remove(QLatin1Char('/'));
    text.remove(QLatin1Char('\\'));
    return text;
}

Table &offreCourante(Workspace &ws, const QString &offre)
{
    Table &produits = ws.produits();
    openIfClosed(produits);
    if (!produits.locate(kNomProduit, offre))
        throw StoreError(QStringLiteral("La fiche produit « %1 » est introuvable.").arg(offre));
    return produits;
}

bool remboursementExiste(Table &rembours3, const QString &cle)
{
    openIfClosed(rembours3);
    // Asked of the file rather than by locate: the refund ledger shows the current row of
    // Rembours3, and refilling the account list must not move it.
    return !rembours3
                .query(QStringLiteral("SELECT 1 FROM Rembours3 WHERE kfold(NomRembours) = kfold(?) LIMIT 1"), {cle})
                .isEmpty();
}

// One field on its own: a value the table refuses gives way to the field's empty value, and a
// field the file lacks is left out, so that the rest of the row is still stored.
void store(Table &t, const QString &field, const QVariant &value, const QVariant &empty = QString())
{
    try {
        t.setValue(field, value);
        return;
    } catch (const StoreError &) {
    }
    try {
        t.setValue(field, empty);
    } catch (const StoreError &) {
    }
}

// What one claim writes, read once from the offer, the account, today and the amount field.
struct Claim {
    QString cle, nomProduit, numProduit, tyOffre, nom, initiales, fichier;
    QDate dateEnvoi;
    double montantPrevu = 0;
    bool tyOffreVide = false;
    int reste = 0; // the offer's Reste after a new claim
};

Claim readClaim(Workspace &ws, const Table &produits, const ClaimAccount &account, const QString &montantAffiche)
{
    Claim c;
    c.nomProduit = produits.text(kNomProduit);
    c.cle = ComposeNomRembours(c.nomProduit, account.initiales);
    c.numProduit = produits.hasField(kNumProduit) ? produits.text(kNumProduit) : QStringLiteral("0");
    c.tyOffre = produits.hasField(kTyOffre) ? produits.text(kTyOffre) : QString();
    c.tyOffreVide = c.tyOffre.isEmpty();
    c.nom = account.nom;
    c.initiales = account.initiales;
    c.fichier = nomFichierCourrier(c.nomProduit, account.initiales);
    c.dateEnvoi = ws.services().clock.today();
    c.montantPrevu = lireMontant(montantAffiche).value_or(0.0);
    bool ok = false;
    const int reste = produits.hasField(kReste) ? produits.value(kReste).toInt(&ok) : 0;
    c.reste = ok ? std::max(0, reste - 1) : 0;
    return c;
}

void writeClaim(Table &rembours3, const Claim &c)
{
    rembours3.append();
    store(rembours3, kNomProduit, c.nomProduit);
    store(rembours3, kNomRembours, c.cle);
    store(rembours3, kNumProduit, c.numProduit);
    store(rembours3, kDateEnvoi, c.dateEnvoi, c.dateEnvoi);
    store(rembours3, QStringLiteral("MontantPrevu"), c.montantPrevu, 0.0);
    store(rembours3, QStringLiteral("NomFichierRTF"), c.fichier);
    store(rembours3, QStringLiteral("Initiales"), c.initiales);
    store(rembours3, kTyOffre, c.tyOffre);
    store(rembours3, kNom, c.nom);
    rembours3.post();
}

void writeMemory(Table &memoire, const Claim &c)
{
    memoire.append();
    store(memoire, kNomProduit, c.nomProduit);
    store(memoire, kNumProduit, c.numProduit);
    store(memoire, kDateEnvoi, c.dateEnvoi, c.dateEnvoi);
    store(memoire, kNom, c.nom);
    memoire.post();
}

// The view position of the first Memoire row of this product for this account, -1 when none.
// Memoire has no index to search two fields by; a replacement is rare enough to walk it.
int memoryRow(const Table &memoire, const QString &numProduit, const QString &nom)
{
    const QList<FieldDef> fields = memoire.fields();
    int num = -1, name = -1;
    for (int i = 0; i < fields.size(); ++i) {
        if (fields[i].name.compare(kNumProduit, Qt::CaseInsensitive) == 0) num = i;
        if (fields[i].name.compare(kNom, Qt::CaseInsensitive) == 0) name = i;
    }
    if (num < 0 || name < 0) return -1;
    const QString wantedNum = foldCase(numProduit), wantedNom = foldCase(nom);
    for (int pos = 0, count = memoire.recordCount(); pos < count; ++pos) {
        const QVariantList row = memoire.rowAt(pos);
        if (foldCase(row.value(num).toString()) == wantedNum && foldCase(row.value(name).toString()) == wantedNom)
            return pos;
    }
    return -1;
}

// Posts made under it stand or fall together: rolled back unless committed.
class Transaction {
public:
    explicit Transaction(Table &t) : m_table(t) { t.beginTransaction(); }
    ~Transaction()
    {
        if (m_done) return;
        try {
            m_table.rollbackTransaction();
        } catch (const StoreError &) {
        }
    }
    void commit()
    {
        m_table.commitTransaction();
        m_done = true;
    }
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

private:
    Table &m_table;
    bool m_done = false;
};

// The refund ledger shows Rembours3 through its current row and its filter: a claim written
// from the letters tab leaves the ledger on the claim it stood on. When that claim was the one
// replaced, the ledger stands on its replacement, or where it stood when that is not in view.
class LedgerPlace {
public:
    explicit LedgerPlace(Table &claims) : m_claims(claims)
    {
        if (!claims.isOpen() || claims.recNo() < 0) return;
        m_key = claims.text(kNomRembours);
        m_pos = claims.recNo();
    }
    ~LedgerPlace()
    {
        try {
            restore();
        } catch (const StoreError &) {
        }
    }
    LedgerPlace(const LedgerPlace &) = delete;
    LedgerPlace &operator=(const LedgerPlace &) = delete;

private:
    void restore()
    {
        if (!m_claims.isOpen()) return;
        if (m_pos >= 0 && (m_claims.locate(kNomRembours, m_key) ||
                           m_claims.locate(kNomRembours, m_key, Table::IgnoreCase)))
            return;
        if (m_pos >= 0) m_claims.moveTo(m_pos);
        else m_claims.first();
    }

    Table &m_claims;
    QString m_key;
    int m_pos = -1;
};

// The rows of one claim, written together: a failure anywhere leaves every table as it was,
// an old claim being replaced included.
void record(Workspace &ws, const Claim &c, bool replace)
{
    Table &rembours3 = ws.rembours3();
    Table &memoire = ws.memoire();
    Table &produits = ws.produits();
    const LedgerPlace ledger(rembours3); // put back once the transactions are over
    Transaction claims(rembours3);
    // Every row of the key goes, whatever its case and whatever the ledger's filter lets through:
    // one key stands for one offer and one account.
    if (replace) rembours3.removeAll(kNomRembours, c.cle, Table::IgnoreCase);
    writeClaim(rembours3, c);

    Transaction memory(memoire);
    if (replace) {
        const int pos = memoryRow(memoire, c.numProduit, c.nom);
        if (pos >= 0) {
            memoire.moveTo(pos);
            memoire.remove();
        }
    }
    writeMemory(memoire, c);

    std::optional<Transaction> offer;
    if (!replace) {
        // The offer's product is still located: the claim tables do not move Produits.
        offer.emplace(produits);
        produits.edit();
        if (c.tyOffreVide) store(produits, kTyOffre, c.tyOffre);
        store(produits, kReste, c.reste, 0);
        produits.post();
        offer->commit();
    }
    memory.commit();
    claims.commit();
}

void ouvreMemoire(Table &memoire)
{
    if (!memoire.exists()) {
        if (memoire.isOpen()) memoire.close();
        memoire.create();
    }
    openIfClosed(memoire);
}

} // namespace

QString NomNettoye(const QString &nomProduit)
{
    QStringView walked = QStringView(nomProduit).left(kLongueurNom);
    // Never half of a character written as two UTF-16 units.
    if (walked.size() == kLongueurNom && walked.back().isHighSurrogate()) walked.chop(1);
    QString kept;
    kept.reserve(walked.size());
    for (QChar ch : walked)
        if (!kDropped.contains(ch)) kept += ch;
    return kept;
}

QString ComposeNomRembours(const QString &nomProduit, const QString &initiales)
{
    return NomNettoye(nomProduit) + QLatin1Char(' ') + initiales;
}

QString EnleveParentheses(const QString &text)
{
    QString t = text;
    t.remove(QLatin1Char('('));
    t.remove(QLatin1Char(')'));
    return t;
}

QString TesteHistoriqueRembours(Table &rembours3, const QString &nomProduit, const ClaimAccount &account)
{
    if (remboursementExiste(rembours3, ComposeNomRembours(nomProduit, account.initiales)))
        return QLatin1Char('(') + account.nom + QLatin1Char(')');
    return account.nom;
}

QString nomFichierCourrier(const QString &nomProduit, const QString &initiales)
{
    return sansSeparateurs(NomNettoye(nomProduit)) + QLatin1Char(' ') + sansSeparateurs(initiales) +
           QStringLiteral(" .rtf");
}

QString SauveCourrier(const QString &workDir, const QString &nomProduit, const QString &initiales)
{
    const QDir courriers(QDir(workDir).absoluteFilePath(QStringLiteral("courriers")));
    return courriers.absoluteFilePath(nomFichierCourrier(nomProduit, initiales));
}

ClaimResult EcrireTableRembours(Workspace &ws, const QString &offre, const ClaimAccount &account,
                                const QString &montantAffiche)
{
    ouvreMemoire(ws.memoire());
    Table &produits = offreCourante(ws, offre);
    Claim c = readClaim(ws, produits, account, montantAffiche);
    if (remboursementExiste(ws.rembours3(), c.cle)) {
        ws.services().sound.beep();
        if (!ws.services().dialogs.question(kAttention,
                                            QStringLiteral("Ce remboursement existe déjà ! Voulez-vous le remplacer ?")))
            return ClaimResult::Kept;
        record(ws, c, true);
        return ClaimResult::Replaced;
    }
    if (c.tyOffreVide) c.tyOffre = QStringLiteral("SOR");
    record(ws, c, false);
    return ClaimResult::Recorded;
}

bool PeutEnregistrerSansCourrier(Workspace &ws, const QString &offre, bool compteOccasionnel)
{
    Dialogs &dialogs = ws.services().dialogs;
    const auto refuse = [&](const QString &text) {
        dialogs.message(kAttention, text, Dialogs::Icon::Warning);
        return false;
    };
    if (compteOccasionnel) return refuse(QStringLiteral("Pas d'enregistrement pour les comptes occasionnels !"));
    const Table &produits = offreCourante(ws, offre);
    // An offer without any amount passes: its claim is recorded with an amount of 0.
    const QString prix = QStringLiteral("PrixEuro");
    if (!produits.isNull(prix) && produits.money(prix) == 0.0)
        return refuse(QStringLiteral("Vous devez renseigner le montant du remboursement prévu !"));
    if (produits.text(QStringLiteral("Piece1")).isEmpty()) return refuse(QStringLiteral("Enregistrement impossible !"));
    return true;
}

} // namespace kerbo
