#include "VintoliaSheet.h"

#include "OfferHelpers.h"
#include "SheetText.h"
#include "common/Locale.h"
#include "common/Titles.h"

namespace kerbo {

namespace {

using F = SheetField;

const QString kCodeBarre = QStringLiteral("code-barre");
const QString kShopsLabel = QStringLiteral("Enseigne(s) porteuse(s) de l'offre:");

// The text being consumed, and the remarks that collect what is moved out of it.
struct Consumer {
    // Refers to the parser's own list. Removals made here are what the later steps and the direct
    // calls on that list see.
    QStringList &lines;
    QStringList remarks;

    QString line(qsizetype k) const { return sheetLine(lines, k); }
    void drop(qsizetype k)
    {
        // An index out of range is ignored, so dropping past the end does nothing.
        if (k >= 0 && k < lines.size()) lines.removeAt(k);
    }
    // Appends line 0 to the remarks and deletes it; nothing is left to move at the end.
    void moveFirstToRemarks()
    {
        if (lines.isEmpty()) return;
        remarks << line(0);
        lines.removeFirst();
    }
};

bool isOfferBanner(const QString &l)
{
    // An empty line counts as a banner, so dropLeadingBanners also strips leading empty lines.
    return l.isEmpty() || has(l, QStringLiteral("Offre partiellement remboursée")) ||
           has(l, QStringLiteral("1er achat remboursé")) || has(l, QStringLiteral("Satisfait ou remboursé"));
}

// Barcodes at the top of what is left: up to four codes, further code lines to the remarks.
void readBarcodes(Consumer &text, SheetRow &row)
{
    // The first code line fills Gencod1, and GencodDefaut gets findBarcode's result for that code.
    if (has(text.line(0), kCodeBarre)) {
        const QString code = fromChar(text.line(0), 11);
        row.setText(F::Gencod1, code);
        text.drop(0);
        row.setText(F::GencodDefaut, findBarcode(code));
    }
    for (F f : {F::Gencod2, F::Gencod3, F::Gencod4}) {
        if (!has(text.line(0), kCodeBarre)) continue;
        row.setText(f, fromChar(text.line(0), 11));
        text.drop(0);
    }
    // Beyond four codes, up to 13 more code lines are kept as remarks.
    for (int i = 0; i < 13 && has(text.line(0), kCodeBarre); ++i) text.moveFirstToRemarks();
}

void readOfferType(const QString &numProduit, SheetRow &row)
{
    // Uses the first character of NumProduit, so "12345" gives ODR. Any other character, or an
    // empty number, leaves TyOffre and Offre1 unset.
    const QChar kind = numProduit.isEmpty() ? QChar() : numProduit.at(0);
    if (kind == QLatin1Char('1')) {
        row.setText(F::TyOffre, QStringLiteral("ODR"));
        row.setText(F::Offre1, QStringLiteral("1er achat remboursé"));
    } else if (kind == QLatin1Char('2')) {
        row.setText(F::TyOffre, QStringLiteral("SOR"));
        row.setText(F::Offre1, QStringLiteral("Satisfait ou remboursé"));
    } else if (kind == QLatin1Char('3')) {
        row.setText(F::TyOffre, QStringLiteral("PAR"));
        row.setText(F::Offre1, QStringLiteral("Offre partiellement remboursée"));
    }
}

// The proof requirement lines are taken out of the text wherever they are.
void readProof(Consumer &text, SheetRow &row)
{
    bool found = false;
    for (qsizetype i = 0; i < text.lines.size(); ++i) {
        const QString l = text.line(i);
        if (!has(l, QStringLiteral("Votre achat doit obligatoirement mentionner")) &&
            !has(l, QStringLiteral("Produit non porteur de l'offre")))
            continue;
        // Each matching line overwrites Preuve, so the last one found is kept.
        row.setText(F::Preuve, l);
        text.drop(i);
        found = true;
        // the line that moved up into this place is not examined: the walk goes on at i + 1
    }
    if (!found) row.setText(F::Preuve, QStringLiteral("Aucune preuve d'achat spécifique n'est réclamée."));
}

} // namespace

QString lastSignificantLine(const QStringList &lines)
{
    const qsizetype n = lines.size();
    // Returns the last line when it is not empty, else the second to last. Failing both, it
    // returns the third to last, even when that one is empty.
    if (!sheetLine(lines, n - 1).isEmpty()) return sheetLine(lines, n - 1);
    if (!sheetLine(lines, n - 2).isEmpty()) return sheetLine(lines, n - 2);
    return sheetLine(lines, n - 3);
}

void dropLeadingBanners(QStringList &lines)
{
    for (int i = 0; i < 4; ++i)
        if (!lines.isEmpty() && isOfferBanner(sheetLine(lines, 0))) lines.removeFirst();
}

bool isDailyDeal(const QStringList &lines)
{
    return has(lastSignificantLine(lines), QStringLiteral("Photo Plan Vintolia"));
}

bool endsWithPhotoNumber(const QStringList &lines)
{
    const QString last = lastSignificantLine(lines);
    // Only the last three characters count. " 42" reads 42 and is true; "000" is zero and false;
    // "x12" holds a non-digit and is false. One leading sign is skipped.
    const QString tail = last.right(3);
    QString t = trimLeftBlanks(tail);
    if (t.startsWith(QLatin1Char('+')) || t.startsWith(QLatin1Char('-'))) t.remove(0, 1);
    if (t.isEmpty()) return false;
    int value = 0;
    for (QChar c : t) {
        if (c.unicode() < '0' || c.unicode() > '9') return false;
        value = value * 10 + (c.unicode() - '0');
    }
    return value != 0;
}

bool isCompleteVintoliaSheet(const QStringList &lines) { return isDailyDeal(lines) || endsWithPhotoNumber(lines); }

// The last five characters of that line, whatever they hold.
QString vintoliaOfferNumber(const QStringList &lines) { return lastSignificantLine(lines).right(5); }

QString proposeVintoliaName(QStringList lines)
{
    // An incomplete sheet proposes no name. `lines` is a copy, so the caller's text is unchanged.
    if (!isCompleteVintoliaSheet(lines)) return QString();
    if (has(sheetLine(lines, 0), title::WarningPlain)) {
        lines.removeFirst();
        dropLeadingBanners(lines);
    }
    return sheetLine(lines, 0);
}

QString resolveVintoliaName(QStringList &lines, const QString &proposed)
{
    static const QString heading = QStringLiteral("Plan Vintolia du Jour");
    // With no proposal, the second line is taken as the name.
    QString name = proposed.isEmpty() ? sheetLine(lines, 1) : proposed;
    if (has(name, heading)) {
        // The proposal looks past a warning banner, so the heading can sit below it: the banner
        // stays for the remarks, and the heading is the line that gives way to the product's.
        qsizetype at = 0;
        if (has(sheetLine(lines, 0), title::WarningPlain)) {
            for (qsizetype k = 1; k < lines.size(); ++k) {
                if (has(sheetLine(lines, k), heading)) {
                    at = k;
                    break;
                }
            }
        }
        if (at < lines.size()) lines.removeAt(at);
        // The name becomes the line that moved up into the removed heading's place.
        name = sheetLine(lines, at);
    }
    return name;
}

void splitAddressOnDashes(const QString &line, SheetRow &row)
{
    const QStringList parts = line.split(QLatin1Char('-'));
    const F fields[4] = {F::Adresse1, F::Adresse2, F::Adresse3, F::Adresse4};
    // "A-B-C-D-E-F" gives A, B, C and D, and Adresse5 gets "E-F". With fewer parts, the later
    // fields stay unset.
    for (int i = 0; i < 4 && i < parts.size(); ++i) row.setText(fields[i], parts[i]);
    if (parts.size() > 4) row.setText(F::Adresse5, parts.mid(4).join(QLatin1Char('-')));
}

void splitAddressInPieces(const QString &line, SheetRow &row)
{
    row.setText(F::Adresse1, line.left(44));
    QString rest = fromChar(line, 44);
    for (F f : {F::Adresse2, F::Adresse3, F::Adresse4}) {
        // A piece shorter than 44 characters ends the split. Any text still left after Adresse4 is
        // not stored.
        if (rest.size() < 44) {
            row.setText(f, rest);
            return;
        }
        row.setText(f, rest.left(44));
        rest = rest.mid(44);
    }
}

SheetRow parseVintoliaSheet(QStringList lines, const SheetContext &context, bool dailyDeal)
{
    SheetRow row = capturedSheetRow(context);
    row.dailyDeal = dailyDeal;
    Consumer text{lines, {}};

    // Name: a warning banner goes to the remarks first.
    if (has(text.line(0), title::WarningPlain)) {
        text.moveFirstToRemarks();
        // Banners after the warning are discarded, not kept as remarks.
        dropLeadingBanners(lines);
    }
    row.setText(F::NomProduit, context.name.isEmpty() ? text.line(0) : context.name);
    text.drop(0);

    // Description, up to the barcodes
    for (int i = 0; i < 13 && !has(text.line(0), kCodeBarre); ++i) text.moveFirstToRemarks();

    if (!dailyDeal) readBarcodes(text, row);
    row.setMoney(F::PrixEuro, 0);

    // Sending line: closing date at its end, proof word as the fourth document.
    const QString sending = text.line(0);
    if (has(sending, QStringLiteral("Envoyez le tout"))) {
        // The date must fill the last ten characters, as day/month/year with a four-digit year
        // does.
        const QDate limit = readSheetDate(sending.right(10), context.today);
        if (limit.isValid()) row.setDate(F::DateLimite, limit);
        const QString word = findProofWord(sending);
        if (!word.isEmpty()) row.setText(F::Piece4, QStringLiteral("- ") + word);
    }
    // The sending line goes to the remarks whether it matched or not.
    text.moveFirstToRemarks();

    row.setText(F::Piece1, QStringLiteral("- ") + context.ribParDefaut);
    row.setText(F::Rayon, QStringLiteral("rayon"));
    row.setText(F::Piece2, QStringLiteral("- ticket de caisse"));
    row.setText(F::Piece3, QStringLiteral("- code-barre"));
    row.setText(F::Cree, QStringLiteral("Fiche créé le : ") + formatDate(context.today));

    // A daily deal is numbered by the rows of Produits before the new one. Other sheets take the
    // last five characters of the last significant line, as the removals so far left it.
    row.setText(F::NumProduit, dailyDeal ? QString::number(context.rowCount) : vintoliaOfferNumber(lines));

    // Shops, on the third line from the end
    const qsizetype n = lines.size();
    // The second to last line is dropped first, so index n - 3 still points at the shops line.
    // After that line is dropped too, the former last line stays and later reaches the remarks.
    text.drop(n - 2);
    const QString shops = text.line(n - 3);
    if (has(shops, kShopsLabel)) row.setText(F::Enseigne, fromChar(shops, 36));
    text.drop(n - 3);

    // Must follow the NumProduit assignment, because the offer type is read from that number's
    // first character.
    if (!dailyDeal) readOfferType(row.text(F::NumProduit), row);

    bool stampNotRefunded = false;
    // Only the first 13 remaining lines are searched.
    for (qsizetype k = 0; k <= 12; ++k) stampNotRefunded = stampNotRefunded || has(text.line(k), QStringLiteral("Timbre non remboursé"));
    row.setText(F::Timbre, stampNotRefunded ? QStringLiteral("Timbre non remboursé") : QStringLiteral("Timbre remboursé sur demande"));

    if (!lines.isEmpty()) {
        // Address on one line: a dash in the first 14 characters does not count.
        const QString address = text.line(0);
        const qsizetype p = address.indexOf(QLatin1Char('-')) + 1;
        // p is the one-based position of the first dash, or 0 when there is none. A first dash
        // within the first 14 characters needs a second dash after it; a first dash further on is
        // enough. "12-14 rue X" has no second dash, so it is cut in 44-character pieces.
        const bool dashes = p >= 1 && p <= 14 ? address.indexOf(QLatin1Char('-'), p) >= 0 : p > 14;
        if (dashes) splitAddressOnDashes(address, row);
        else splitAddressInPieces(address, row);
        text.drop(0);

        // Searches only what remains after the address. When no lines were left, Preuve is not set
        // at all, not even to its default.
        readProof(text, row);
        while (!lines.isEmpty()) text.moveFirstToRemarks();
    }
    // Everything moved out is stored in Remarques, one line per entry.
    row.setText(F::Remarques, joinRemarks(text.remarks));
    return row;
}

} // namespace kerbo
