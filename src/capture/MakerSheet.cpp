/*
 * Reads a sheet from the maker's offer site, or text pasted in the same layout, by line position
 * into a SheetRow; it also prepares pasted text and proposes a name before parsing.
 * parseMakerSheet walks the lines from top to bottom. Each section starts its search where the
 * previous one stopped, carried in r, a and g, so one line missing or added early shifts every
 * later field. readOfferLine, readAddress and readBarcodes are its steps. Missing lines are read
 * through sheetLine, so a short text gives empty fields rather than a refusal.
 */
#include "MakerSheet.h"

#include "OfferHelpers.h"
#include "SheetText.h"
#include "common/Locale.h"

namespace kerbo {

namespace {

using F = SheetField;

const QString kDocumentsMarker = QStringLiteral("Indiquez vos nom");
const QString kDateLimite = QStringLiteral("Date limite");
const QString kGencod = QStringLiteral("Gencod");
const QString kHandlerMarker = QStringLiteral("Gestionnaire");
const QString kSeeProductMarker = QStringLiteral("Voir produit");
const QString kVoirModalites = QStringLiteral("Voir modalités");

struct OfferMarker {
    QString text;
    QString code;
};

// Tested in this order on the same line; the "et"/"ET" wordings are first-purchase offers.
const QList<OfferMarker> &offerMarkers()
{
    // Every marker found on a line sets TyOffre, so the last match in this list wins. A line with
    // both the "1er achat" and the "partielle" wording is typed PAR and counts two markers.
    static const QList<OfferMarker> m{{QStringLiteral("Offre 1er achat remboursé"), QStringLiteral("ODR")},
                                      {QStringLiteral("Offre satisfait ou remboursé"), QStringLiteral("SOR")},
                                      {QStringLiteral("Offre satisfait et remboursé"), QStringLiteral("ODR")},
                                      {QStringLiteral("Offre satisfait ET remboursé"), QStringLiteral("ODR")},
                                      {QStringLiteral("Offre partielle"), QStringLiteral("PAR")}};
    return m;
}

// Removes the "Voir produit" / "Voir modalités" link words of an offer line, then counts its
// offer markers, the last one found giving the offer type.
QString readOfferLine(QString line, SheetRow &row, int &markers)
{
    // Removes the first 12 characters, the length of "Voir produit", because the link words are
    // expected to open the line.
    if (has(line, kSeeProductMarker)) line.remove(0, 12);
    // "Voir modalités" is expected to close the line, and 15 characters (a blank and its 14) are
    // taken off the end.
    if (has(line, kVoirModalites)) line = chopped(line, 15);
    for (const OfferMarker &m : offerMarkers()) {
        if (!has(line, m.text)) continue;
        row.setText(F::TyOffre, m.code);
        ++markers;
    }
    return line;
}

// Lowers the letters A to Z only; accented capitals stay as they are.
QString lowerAscii(QString s)
{
    // Adding 32 turns 'A' (65) into 'a' (97). "É" is outside the range and stays a capital.
    for (QChar &c : s)
        if (c.unicode() >= 'A' && c.unicode() <= 'Z') c = QChar(c.unicode() + 32);
    return s;
}

// Address lines from line a; returns the line after the last one read.
qsizetype readAddress(const QStringList &lines, qsizetype a, SheetRow &row)
{
    auto L = [&lines](qsizetype k) { return sheetLine(lines, k); };
    row.setText(F::Adresse1, L(a));
    row.setText(F::Adresse2, L(a + 1));
    // The first two lines are always taken. Each further line is taken only until a "Gencod" line,
    // and a return that stops there points at that line, so readBarcodes finds it at once.
    a += 2;
    // The address ends on line a+1: fields 3 and 4 are emptied, while Adresse5 and Adresse6 are
    // left as they were.
    if (has(L(a), kGencod)) {
        row.setText(F::Adresse3, QString());
        row.setText(F::Adresse4, QString());
        return a;
    }
    row.setText(F::Adresse3, L(a));
    ++a;
    if (has(L(a), kGencod)) {
        row.setText(F::Adresse4, QString());
        row.setText(F::Adresse5, QString());
        return a;
    }
    row.setText(F::Adresse4, L(a));
    ++a;
    // A "Gestionnaire" line names the handler and is not an address. The field is emptied, the
    // line still counts as read, and reading stops there.
    if (has(row.text(F::Adresse4), kHandlerMarker)) {
        row.setText(F::Adresse4, QString());
        return a;
    }
    if (has(L(a), kGencod)) {
        row.setText(F::Adresse5, QString());
        return a;
    }
    // Fifth and last address line at most. Adresse6 is always emptied on this path.
    row.setText(F::Adresse5, L(a));
    ++a;
    row.setText(F::Adresse6, QString());
    if (has(row.text(F::Adresse5), kHandlerMarker)) row.setText(F::Adresse5, QString());
    return a;
}

// Barcodes from the "Gencod" line near line a; returns the line of "Remarques" (or the line
// after the last code taken).
qsizetype readBarcodes(const QStringList &lines, qsizetype a, SheetRow &row)
{
    auto L = [&lines](qsizetype k) { return sheetLine(lines, k); };
    // If no "Gencod" line lies between a-2 and a+3, the codes are read from line a+3.
    qsizetype g = a + 3;
    for (qsizetype k = a - 2; k <= a + 3; ++k) {
        if (has(L(k), kGencod)) {
            g = k + 1;
            break;
        }
    }
    row.setText(F::Gencod1, L(g));
    row.setText(F::GencodDefaut, findBarcode(L(g)));
    ++g;
    static const QString remarksMarker = QStringLiteral("Remarques");
    for (F f : {F::Gencod2, F::Gencod3, F::Gencod4}) {
        if (has(L(g), remarksMarker)) {
            // Empties this field and the ones after it, which relies on Gencod2 to Gencod4 being
            // consecutive in SheetField. g stays on the "Remarques" line.
            for (F rest = f; rest <= F::Gencod4; rest = F(int(rest) + 1)) row.setText(rest, QString());
            break;
        }
        row.setText(f, L(g));
        ++g;
    }
    return g;
}

} // namespace

bool isMakerSheet(const QStringList &lines) { return has(sheetLine(lines, 0), QStringLiteral("Fiche créée le")); }

QString sheetCreatedHeader(const QDate &today) { return QStringLiteral("Fiche créée le : ") + formatDate(today); }

void prepareBlankAddressText(QStringList &lines, const QDate &today)
{
    if (has(sheetLine(lines, 0), QStringLiteral("La liste"))) lines.removeFirst();
    if (has(sheetLine(lines, 0), QStringLiteral("gestprodremb"))) lines.prepend(sheetCreatedHeader(today));
}

void prepareAboutBlankText(QStringList &lines, const QDate &today)
{
    if (has(sheetLine(lines, 0), QStringLiteral("La liste"))) lines.removeFirst();
    // Testing for "Fiche créée" means a repeated call adds no second header.
    if (!has(sheetLine(lines, 0), QStringLiteral("Fiche créée"))) lines.prepend(sheetCreatedHeader(today));
}

QString findProductNameLine(const QStringList &lines)
{
    for (qsizetype k = 0; k <= 100 && k < lines.size(); ++k)
        if (has(sheetLine(lines, k), QStringLiteral("de votre demande"))) return sheetLine(lines, k + 1);
    return QString();
}

QString removeDashes(const QString &name)
{
    QString s = name;
    // U+201D is the closing curly quote, and 0xAB and 0xBB are « and ». Every occurrence is
    // removed wherever it sits, so "Crème-fraîche" becomes "Crèmefraîche".
    for (QChar c : {QChar(u'-'), QChar(0x201D), QChar(u'"'), QChar(u'/'), QChar(u'\\'), QChar(0xAB), QChar(0xBB)})
        s.remove(c);
    return s;
}

QString pruneProductName(const QString &name)
{
    // Longer forms come before the shorter ones they contain, so no stray blank or "e" is left
    // behind. Matching is case-sensitive, hence both capitalisations. Example: "Offre 100%
    // remboursée Savon" loses "100% ", then "Offre ", then "remboursée", and is trimmed to
    // "Savon".
    static const QStringList words{
        QStringLiteral("100% "),          QStringLiteral("100%"),         QStringLiteral("ODR "),
        QStringLiteral("ODR"),            QStringLiteral("opération "),   QStringLiteral("Opération "),
        QStringLiteral("Sogec Gestion "), QStringLiteral("Offre "),       QStringLiteral("offre "),
        QStringLiteral("satisfaite ou "), QStringLiteral("Satisfaite ou "), QStringLiteral("satisfait ou "),
        QStringLiteral("Satisfait ou "),  QStringLiteral("remboursée"),   QStringLiteral("remboursé")};
    QString s = name;
    for (const QString &w : words) s.remove(w);
    return trimBlanks(s);
}

QString proposeMakerName(const QStringList &lines) { return pruneProductName(removeDashes(findProductNameLine(lines))); }

QString findMakerPageName(const QStringList &lines, const QStringList &markup, QString &makerSheetNumber)
{
    const QString line1 = sheetLine(lines, 1);
    if (has(line1, QStringLiteral("GestProdRemb"))) makerSheetNumber = sheetNumberDigits(line1);
    if (makerSheetNumber.isEmpty()) return QString();
    for (const QString &m : markup) {
        const qsizetype at = m.indexOf(makerSheetNumber);
        if (at < 0) continue;
        const qsizetype open = m.indexOf(QLatin1Char('>'), at);
        // A markup line that holds the number but no later ">" ends the search with an empty name.
        // Later markup lines are not tried.
        if (open < 0) return QString();
        const qsizetype close = m.indexOf(QLatin1Char('<'), open + 1);
        // For the markup <a href="/img/4521.jpg">Savon doux</a> and the number 4521, the text
        // between the next ">" and "<" gives "Savon doux". With no "<", the rest of the line is
        // taken.
        return close < 0 ? m.mid(open + 1) : m.mid(open + 1, close - open - 1);
    }
    return QString();
}

QStringList bonPlanRemarks(const QStringList &lines)
{
    QStringList out;
    // 31 lines, with empty ones added when the text is shorter.
    for (qsizetype k = 14; k <= 44; ++k) out << sheetLine(lines, k);
    return out;
}

SheetRow parseMakerSheet(const QStringList &lines, const SheetContext &context)
{
    auto L = [&lines](qsizetype k) { return sheetLine(lines, k); };
    SheetRow row = capturedSheetRow(context);
    row.setText(F::NomProduit, context.name);
    row.setText(F::Cree, L(0));
    row.setText(F::Preuve, L(2));

    // "Bon plan" sheets: without a documents list, only the remarks follow.
    bool hasDocuments = false;
    for (qsizetype k = 3; k <= 14 && !hasDocuments; ++k) hasDocuments = has(L(k), kDocumentsMarker);
    for (qsizetype k = 2; k <= 12; ++k) {
        if (!has(L(k), QStringLiteral("Offre bon plan"))) continue;
        row.setText(F::Offre1, QStringLiteral("Offre bon plan"));
        row.bonPlan = true;
        if (!hasDocuments) {
            row.setText(F::Remarques, joinRemarks(bonPlanRemarks(lines)));
            return row;
        }
    }

    row.setText(F::Enseigne, findShops(lines));

    // Offer type: one marker on line 3 makes it the offer line; none sends us to line 4.
    int markers = 0;
    const QString line3 = readOfferLine(L(3), row, markers);
    if (markers == 1) {
        row.setText(F::Offre1, line3);
    } else if (markers == 0) {
        row.setText(F::Offre1, readOfferLine(L(4), row, markers));
    }
    if (markers == 1) {
        const QString line5 = L(5);
        if (has(line5, kVoirModalites)) {
            row.setText(F::Offre2, chopped(line5, 15));
        } else if (has(line5, QStringLiteral("Indiquez")) || has(line5, QStringLiteral("- "))) {
            row.setText(F::Offre2, QString());
        } else {
            row.setText(F::Offre2, line5);
            if (row.text(F::Offre2) == row.text(F::Offre1)) row.setText(F::Offre2, QString());
        }
    }

    // Documents to enclose
    qsizetype n = 0;
    for (qsizetype k = 4; k <= 8; ++k) {
        if (has(L(k), kDocumentsMarker)) {
            n = k;
            break;
        }
    }
    const QString first = L(n + 1);
    // A RIB line is replaced by the default bank details from the context.
    row.setText(F::Piece1, has(first, QStringLiteral("RIB")) ? QStringLiteral("- ") + context.ribParDefaut : first);
    qsizetype k = n + 2;
    // At most five documents. k ends on the "Date limite" line, or five lines after the first
    // document.
    for (F piece : {F::Piece2, F::Piece3, F::Piece4, F::Piece5}) {
        if (has(L(k), kDateLimite)) break;
        row.setText(piece, L(k));
        ++k;
    }
    qsizetype r = k;

    // Closing date: absent reads 11/11/11, unreadable stores 11/11/1999.
    QString dateText = QStringLiteral("11/11/11");
    bool found = false;
    for (qsizetype d = r; d <= r + 3; ++d) {
        if (has(L(d), kDateLimite)) {
            dateText = fromChar(L(d), 14);
            r = d;
            found = true;
            break;
        }
    }
    // If no date lies within four lines of k, r moves four lines on so that the fixed offsets
    // below still land after that block.
    if (!found) r += 4;
    const QDate limit = readSheetDate(dateText, context.today);
    row.setDate(F::DateLimite, limit.isValid() ? limit : QDate(1999, 11, 11));

    // Stamp, department, price
    row.setText(F::Timbre, L(r + 1));
    row.setText(F::Rayon, lowerAscii(L(r + 2)));
    // The first four characters of the price line are skipped and the rest is appended to "Prix
    // indicatif". priceNumberText then keeps the digits before the euro sign, so "12.99 €" gives
    // "12,99", which is read as 12.99 euros and converted to francs.
    const QString indicatedPrice = QStringLiteral("Prix indicatif") + fromChar(L(r + 3), 4);
    row.setText(F::PrixIndi, indicatedPrice);
    double euros = 0;
    row.setText(F::PrixFranc, francsFromNumberText(priceNumberText(indicatedPrice), &euros));
    row.setMoney(F::PrixEuro, euros);

    // Address, after an "Adresse" or "Envoi de votre demande" line when there is one
    r += 4;
    qsizetype a = r + 5;
    for (qsizetype j = r; j <= r + 5; ++j) {
        const QString l = L(j);
        if (has(l, QStringLiteral("Adresse")) || has(l, QStringLiteral("Envoi de votre demande"))) {
            a = j + 1;
            break;
        }
    }
    a = readAddress(lines, a, row);

    // Barcodes, then the fifteen lines after "Remarques"
    const qsizetype g = readBarcodes(lines, a, row) + 1;
    QStringList remarks;
    for (qsizetype j = g; j < g + 15; ++j) remarks << L(j);
    row.setText(F::Remarques, joinRemarks(remarks));

    row.numProduitFromNumOrdre = true;
    return row;
}

} // namespace kerbo
