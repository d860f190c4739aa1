// Recording a claim and the names built from it: the claim key, the history mark, the letter file.
#include "Claims.h"

#include "LetterComposition.h"
#include "common/Titles.h"
#include "store/Fields.h"
#include "store/Filter.h"
#include "store/TableBatch.h"
#include "workspace/Workspace.h"

#include <QDir>
#include <algorithm>

namespace kerbo {
namespace {

// Characters a file name cannot hold on the system the program came from; the key drops them too.
constexpr QStringView kDropped = u"/:*?\"<>";
constexpr int kNameLength = 25;

// A letter file stays in its folder whatever the name or the initials hold.
QString withoutSeparators(QString text)
{
    text.remove(QLatin1Char('/'));
    text.remove(QLatin1Char('\\'));
    return text;
}

Table &locateOffer(Workspace &ws, const QString &offer)
{
    Table &produits = ws.produits();
    produits.ensureOpen();
    if (!produits.locate(field::ProductName, offer))
        throw StoreError(QStringLiteral("La fiche produit « %1 » est introuvable.").arg(offer));
    return produits;
}

bool claimExists(Table &rembours3, const QString &key)
{
    rembours3.ensureOpen();
    // Asked of the file rather than by locate: the refund ledger shows the current row of
    // Rembours3, and refilling the account list must not move it.
    return !rembours3
                .query(QStringLiteral("SELECT 1 FROM Rembours3 WHERE kfold(NomRembours) = kfold(?) LIMIT 1"), {key})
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
        // refused: the empty value below
    }
    try {
        t.setValue(field, empty);
    } catch (const StoreError &) {
        // a field the file lacks: the row is stored without it
    }
}

// What one claim writes, read once from the offer, the account, today and the amount field.
struct Claim {
    QString key, productName, productNumber, offerType, name, initials, fileName;
    QDate sentOn;
    double expectedAmount = 0;
    bool offerTypeEmpty = false;
    int remaining = 0; // the offer's Reste after a new claim
};

Claim readClaim(Workspace &ws, const Table &produits, const ClaimAccount &account, const QString &shownAmount)
{
    Claim c;
    c.productName = produits.text(field::ProductName);
    c.key = claimKey(c.productName, account.initials);
    c.productNumber = produits.hasField(field::ProductId) ? produits.text(field::ProductId) : QStringLiteral("0");
    c.offerType = produits.hasField(field::OfferType) ? produits.text(field::OfferType) : QString();
    c.offerTypeEmpty = c.offerType.isEmpty();
    c.name = account.name;
    c.initials = account.initials;
    c.fileName = letterFileName(c.productName, account.initials);
    c.sentOn = ws.services().clock.today();
    c.expectedAmount = parseAmount(shownAmount).value_or(0.0);
    bool ok = false;
    const int remaining = produits.hasField(field::Remaining) ? produits.value(field::Remaining).toInt(&ok) : 0;
    c.remaining = ok ? std::max(0, remaining - 1) : 0;
    return c;
}

void writeClaim(Table &rembours3, const Claim &c)
{
    rembours3.append();
    store(rembours3, field::ProductName, c.productName);
    store(rembours3, field::ClaimKey, c.key);
    store(rembours3, field::ProductId, c.productNumber);
    store(rembours3, field::SentDate, c.sentOn, c.sentOn);
    store(rembours3, field::ExpectedAmount, c.expectedAmount, 0.0);
    store(rembours3, field::LetterFile, c.fileName);
    store(rembours3, field::Initials, c.initials);
    store(rembours3, field::OfferType, c.offerType);
    store(rembours3, field::Name, c.name);
    rembours3.post();
}

void writeMemory(Table &memoire, const Claim &c)
{
    memoire.append();
    store(memoire, field::ProductName, c.productName);
    store(memoire, field::ProductId, c.productNumber);
    store(memoire, field::SentDate, c.sentOn, c.sentOn);
    store(memoire, field::Name, c.name);
    memoire.post();
}

// The view position of the first Memoire row of this product for this account, -1 when none.
// Memoire has no index to search two fields by; a replacement is rare enough to walk it.
int memoryRow(const Table &memoire, const QString &productNumber, const QString &name)
{
    const int numberColumn = memoire.findField(field::ProductId), nameColumn = memoire.findField(field::Name);
    if (numberColumn < 0 || nameColumn < 0) return -1;
    const QString wantedNumber = foldCase(productNumber), wantedName = foldCase(name);
    for (int pos = 0, count = memoire.recordCount(); pos < count; ++pos) {
        const QVariantList row = memoire.rowAt(pos);
        if (foldCase(row.value(numberColumn).toString()) == wantedNumber && foldCase(row.value(nameColumn).toString()) == wantedName)
            return pos;
    }
    return -1;
}

// The refund ledger shows Rembours3 through its current row and its filter: a claim written
// from the letters tab leaves the ledger on the claim it stood on. When that claim was the one
// replaced, the ledger stands on its replacement, or where it stood when that is not in view.
class LedgerPlace {
public:
    explicit LedgerPlace(Table &claims) : m_claims(claims)
    {
        if (!claims.isOpen() || claims.recNo() < 0) return;
        m_key = claims.text(field::ClaimKey);
        m_pos = claims.recNo();
    }
    ~LedgerPlace()
    {
        try {
            restore();
        } catch (const StoreError &) {
            // The claim is written either way; only the ledger's place is lost.
        }
    }
    LedgerPlace(const LedgerPlace &) = delete;
    LedgerPlace &operator=(const LedgerPlace &) = delete;

private:
    void restore()
    {
        if (!m_claims.isOpen()) return;
        if (m_pos >= 0 && (m_claims.locate(field::ClaimKey, m_key) ||
                           m_claims.locate(field::ClaimKey, m_key, Table::IgnoreCase)))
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
    const LedgerPlace ledger(rembours3); // put back once the batch is over
    // Committed in this order: the offer's count, the memory, then the claim itself.
    TableBatch batch(replace ? QList<Table *>{&memoire, &rembours3} : QList<Table *>{&produits, &memoire, &rembours3});
    // Every row of the key goes, whatever its case and whatever the ledger's filter lets through:
    // one key stands for one offer and one account.
    if (replace) rembours3.removeAll(field::ClaimKey, c.key, Table::IgnoreCase);
    writeClaim(rembours3, c);

    if (replace) {
        const int pos = memoryRow(memoire, c.productNumber, c.name);
        if (pos >= 0) {
            memoire.moveTo(pos);
            memoire.remove();
        }
    }
    writeMemory(memoire, c);

    if (!replace) {
        // The offer's product is still located: the claim tables do not move Produits.
        produits.edit();
        if (c.offerTypeEmpty) store(produits, field::OfferType, c.offerType);
        store(produits, field::Remaining, c.remaining, 0);
        produits.post();
    }
    batch.commit();
}

void openMemory(Table &memoire)
{
    if (!memoire.exists()) {
        if (memoire.isOpen()) memoire.close();
        memoire.create();
    }
    memoire.ensureOpen();
}

} // namespace

QString cleanedProductName(const QString &productName)
{
    QStringView walked = QStringView(productName).left(kNameLength);
    // Never half of a character written as two UTF-16 units.
    if (walked.size() == kNameLength && walked.back().isHighSurrogate()) walked.chop(1);
    QString kept;
    kept.reserve(walked.size());
    for (QChar ch : walked)
        if (!kDropped.contains(ch)) kept += ch;
    return kept;
}

QString claimKey(const QString &productName, const QString &initials)
{
    return cleanedProductName(productName) + QLatin1Char(' ') + initials;
}

QString withoutParentheses(const QString &text)
{
    QString t = text;
    t.remove(QLatin1Char('('));
    t.remove(QLatin1Char(')'));
    return t;
}

QString accountListEntry(Table &rembours3, const QString &productName, const ClaimAccount &account)
{
    if (claimExists(rembours3, claimKey(productName, account.initials)))
        return QLatin1Char('(') + account.name + QLatin1Char(')');
    return account.name;
}

QString letterFileName(const QString &productName, const QString &initials)
{
    return withoutSeparators(cleanedProductName(productName)) + QLatin1Char(' ') + withoutSeparators(initials) +
           QStringLiteral(" .rtf");
}

QString letterFilePath(const QString &workDir, const QString &productName, const QString &initials)
{
    const QDir lettersFolder(QDir(workDir).absoluteFilePath(QStringLiteral("courriers")));
    return lettersFolder.absoluteFilePath(letterFileName(productName, initials));
}

ClaimResult fileClaim(Workspace &ws, const QString &offer, const ClaimAccount &account, const QString &shownAmount)
{
    openMemory(ws.memoire());
    Table &produits = locateOffer(ws, offer);
    Claim c = readClaim(ws, produits, account, shownAmount);
    if (claimExists(ws.rembours3(), c.key)) {
        ws.services().sound.beep();
        if (!ws.services().dialogs.question(title::Warning,
                                            QStringLiteral("Ce remboursement existe déjà ! Voulez-vous le remplacer ?")))
            return ClaimResult::Kept;
        record(ws, c, true);
        return ClaimResult::Replaced;
    }
    if (c.offerTypeEmpty) c.offerType = QStringLiteral("SOR");
    record(ws, c, false);
    return ClaimResult::Recorded;
}

bool mayRecordWithoutLetter(Workspace &ws, const QString &offer, bool occasionalAccount)
{
    Dialogs &dialogs = ws.services().dialogs;
    const auto refuse = [&](const QString &text) {
        dialogs.message(title::Warning, text, Dialogs::Icon::Warning);
        return false;
    };
    if (occasionalAccount) return refuse(QStringLiteral("Pas d'enregistrement pour les comptes occasionnels !"));
    const Table &produits = locateOffer(ws, offer);
    // An offer without any amount passes: its claim is recorded with an amount of 0.
    const QString priceField = field::PriceEuro;
    if (!produits.isNull(priceField) && produits.money(priceField) == 0.0)
        return refuse(QStringLiteral("Vous devez renseigner le montant du remboursement prévu !"));
    if (produits.text(field::piece(1)).isEmpty()) return refuse(QStringLiteral("Enregistrement impossible !"));
    return true;
}

} // namespace kerbo
