#include "QuarmelSheet.h"

#include "OfferHelpers.h"
#include "SheetText.h"
#include "common/Locale.h"

#include <QRandomGenerator>

namespace kerbo {

namespace {

using F = SheetField;

// Ten characters with the leading blank, so it compares equal to the ten-character text
// quarmelDateText takes.
const QString kUnspecified = QStringLiteral(" specifiee");
// Stored as DateLimite when no date can be read, and refused as a date by isCompleteQuarmelSheet.
const QDate kDayZero(1899, 12, 30);

struct Marker {
    QString text;
    QString code;
    QString offer1;
    int offset;
};

const QList<Marker> &offerMarkers()
{
    static const QList<Marker> m{
        {QStringLiteral("Satisfait ou remboursé"), QStringLiteral("SOR"), QStringLiteral("Satisfait ou remboursé"), 32},
        {QStringLiteral("Satisfait ou rembourse"), QStringLiteral("SOR"), QStringLiteral("Satisfait ou remboursé"), 32},
        {QStringLiteral("1er achat remboursé"), QStringLiteral("ODR"), QStringLiteral("1er achat remboursé"), 29},
        {QStringLiteral("achat reduit"), QStringLiteral("PAR"), QStringLiteral("achat reduit"), 22},
        {QStringLiteral("collector"), QStringLiteral("COL"), QStringLiteral("collector"), 19}};
    return m;
}

const QList<QPair<QString, int>> &proofTexts()
{
    static const QList<QPair<QString, int>> p{{QStringLiteral("Preuve d'achat spécifique indispensable"), 41},
                                             {QStringLiteral("Preuve d'achat spécifique non nécessaire"), 42},
                                             {QStringLiteral("Preuve d'achat spécifique nécessaire"), 38}};
    return p;
}

// The first line from line 2 on that contains `marker`, or -1.
qsizetype findFrom2(const QStringList &lines, const QString &marker)
{
    for (qsizetype k = 2; k < lines.size(); ++k)
        if (has(sheetLine(lines, k), marker)) return k;
    return -1;
}

// The five characters before the last one of the price line (trailing blanks removed). A number
// that goes on to the left of those five is read whole: five characters cannot hold 149,99.
QString quarmelPriceText(const QString &line)
{
    // "Prix : 12,50€ " gives "12,50". With "Prix : 149,99€" the last five characters are "49,99";
    // their first character is a digit, so the scan moves left to "149,99". A line shorter than
    // six characters is read from its start.
    const QString before = chopped(trimRightBlanks(line), 1);
    qsizetype from = std::max<qsizetype>(0, before.size() - 5);
    auto numeric = [](QChar c) { return (c.unicode() >= '0' && c.unicode() <= '9') || c == QLatin1Char(','); };
    if (from < before.size() && numeric(before.at(from)))
        while (from > 0 && numeric(before.at(from - 1))) --from;
    return before.mid(from);
}

QString pieceText(const QString &item, const QString &rib, bool testRib)
{
    // Always prefixed with "- ", so an empty item gives "- ". With testRib false the item is kept
    // even when it mentions RIB.
    return QStringLiteral("- ") + (testRib && has(item, QStringLiteral("RIB")) ? rib : item);
}

// Documents of the "Modalités" line: from its 26th character, items separated by a comma and a
// blank; a full stop ends the third or the fourth item and the list.
void readDocuments(const QString &line, const QString &rib, SheetRow &row)
{
    // Items 1 and 2 end only at a comma. For items 3 and 4 a full stop also ends them, and the RIB
    // swap is skipped on the item that ended with the full stop. Example: "Ticket, RIB,
    // Code-barres." gives "- Ticket", then "- " plus rib, then "- Code-barres", and Piece4 is not
    // set. An empty list gives "- " for all four pieces.
    const QString list = fromChar(line, 25);
    qsizetype pos = 0;
    auto next = [&](bool fullStopEnds, bool *endedByFullStop) {
        qsizetype end = pos;
        while (end < list.size() && list.at(end) != QLatin1Char(',') &&
               !(fullStopEnds && list.at(end) == QLatin1Char('.')))
            ++end;
        const QString item = pos < list.size() ? list.mid(pos, end - pos) : QString();
        *endedByFullStop = end < list.size() && list.at(end) == QLatin1Char('.');
        // Skips the separator and the character after it; at the end of the list, pos stays at the
        // size, so later items are empty.
        pos = end < list.size() ? end + 2 : list.size(); // the comma and its blank
        return item;
    };
    bool stop = false;
    row.setText(F::Piece1, pieceText(next(false, &stop), rib, true));
    row.setText(F::Piece2, pieceText(next(false, &stop), rib, true));
    QString item = next(true, &stop);
    row.setText(F::Piece3, pieceText(item, rib, !stop));
    if (stop) return;
    item = next(true, &stop);
    row.setText(F::Piece4, pieceText(item, rib, !stop));
}

} // namespace

QString quarmelDateText(const QStringList &lines) { return chopped(sheetLine(lines, 0), 2).right(10); }

bool isCompleteQuarmelSheet(const QStringList &lines, const QDate &today)
{
    // Fewer than 5 or more than 15 lines means the selection was partial or took in more than the
    // offer.
    if (lines.size() < 5 || lines.size() > 15) return false;
    if (sheetLine(lines, 0).isEmpty()) return false;
    const QString dateText = quarmelDateText(lines);
    if (dateText != kUnspecified) {
        const QDate d = readSheetDate(dateText, today);
        // An unreadable date, or one that reads as 30/12/1899, marks the sheet as incomplete.
        if (!d.isValid() || d == kDayZero) return false;
    }
    const QString beforeLast = sheetLine(lines, lines.size() - 2);
    if (beforeLast.size() < 2) return false;
    // The second-to-last character is checked because the line ends with one character after the
    // closing mark.
    const QChar c = beforeLast.at(beforeLast.size() - 2);
    return c == QLatin1Char(')') || c == QLatin1Char('.') || c == QLatin1Char('P') || c == QChar(0x20AC);
}

QString quarmelName(const QStringList &lines)
{
    const QString line0 = sheetLine(lines, 0);
    const qsizetype paren = line0.indexOf(QLatin1Char('('));
    // Without a "(" the last ten characters are dropped instead; the result is trimmed in both
    // cases.
    return trimBlanks(paren >= 0 ? line0.left(paren) : chopped(line0, 10));
}

SheetRow parseQuarmelSheet(const QStringList &lines, const SheetContext &context)
{
    auto L = [&lines](qsizetype k) { return sheetLine(lines, k); };
    SheetRow row = capturedSheetRow(context);
    row.setText(F::NomProduit, context.name);

    // An unreadable date, including " specifiee", is stored as 30/12/1899.
    const QDate limit = readSheetDate(quarmelDateText(lines), context.today);
    row.setDate(F::DateLimite, limit.isValid() ? limit : kDayZero);

    int markerOffset = 0;
    for (qsizetype k = 1; k <= 5; ++k) {
        const QString l = L(k);
        for (const Marker &m : offerMarkers()) {
            if (!has(l, m.text)) continue;
            row.setText(F::TyOffre, m.code);
            row.setText(F::Offre1, m.offer1);
            markerOffset = m.offset;
        }
    }

    QRandomGenerator *random = context.random ? context.random : QRandomGenerator::global();
    // bounded gives 99 to 998, so with rowCount 12 the number lies between 12099 and 12998, for
    // example "QM12099". context.random lets a caller fix the draw.
    const qint64 number = qint64(context.rowCount) * 1000 + random->bounded(99, 999);
    row.setText(F::NumProduit, kQuarmelPrefix + QString::number(number));
    row.setText(F::Cree, QStringLiteral("Fiche créé le : ") + formatDate(context.today));

    // Proof and remarks share line 5; the remarks start after the words already read.
    const QString line5 = L(5);
    int proofOffset = 0;
    for (const auto &[proof, offset] : proofTexts()) {
        if (!has(line5, proof)) continue;
        row.setText(F::Preuve, proof);
        proofOffset = offset;
    }
    QStringList remarks;
    // Zero-based start: marker offset 32 plus proof offset 41 plus 4 gives character 77. With
    // neither found, the remark starts at character 4. A remark shorter than 30 characters is
    // dropped.
    const QString remark = fromChar(line5, proofOffset + markerOffset + 5 - 1);
    if (remark.size() >= 30) remarks << remark;

    if (const qsizetype k = findFrom2(lines, QStringLiteral("Code-Barres")); k >= 0) {
        // The same code fills both the default barcode and the first barcode.
        const QString code = findBarcode(L(k));
        row.setText(F::GencodDefaut, code);
        row.setText(F::Gencod1, code);
    }

    const qsizetype address = findFrom2(lines, QStringLiteral("Adresse"));
    row.setText(F::Adresse1, address >= 0 ? fromChar(L(address), 11) : QString());
    // Adresse1 is the label line from character 11; Adresse2 is the whole following line.
    row.setText(F::Adresse2, address >= 0 ? L(address + 1) : QString());

    if (const qsizetype k = findFrom2(lines, QStringLiteral("Vous trouverez peut-être ce produit chez")); k >= 0)
        row.setText(F::Enseigne, fromChar(L(k), 44));

    // Stamp: three passes, each overriding the one before.
    const QString refunded = QStringLiteral("Timbre remboursé sur demande");
    const QString notRefunded = QStringLiteral("Timbre non remboursé");
    // Each pass runs over every line after the one before it, so "non précisé" beats "non
    // remboursé", which beats "remboursé sur demande", wherever the lines sit.
    for (qsizetype k = 2; k < lines.size(); ++k)
        if (has(L(k), refunded)) row.setText(F::Timbre, refunded);
    for (qsizetype k = 2; k < lines.size(); ++k)
        if (has(L(k), notRefunded)) row.setText(F::Timbre, notRefunded);
    for (qsizetype k = 2; k < lines.size(); ++k)
        if (has(L(k), QStringLiteral("non précisé"))) row.setText(F::Timbre, QStringLiteral("Timbre non précisé"));

    // Price: the five characters before the last one of the "Prix" line.
    const qsizetype price = findFrom2(lines, QStringLiteral("Prix"));
    const QString priceText = price >= 0 ? quarmelPriceText(L(price)) : QString();
    double euros = 0;
    const bool isNumber = readCommaNumber(priceText, &euros);
    if (isNumber) row.setMoney(F::PrixEuro, euros);
    else euros = 0;
    row.setText(F::PrixFranc, QString::number(euros * kFrancRate, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')));

    const qsizetype documents = findFrom2(lines, QStringLiteral("Modalités"));
    // With no "Modalités" line an empty list is read, and each piece becomes "- ".
    readDocuments(documents >= 0 ? trimRightBlanks(L(documents)) : QString(), context.ribParDefaut, row);

    row.setText(F::Rayon, QStringLiteral("rayon"));

    if (const qsizetype k = findFrom2(lines, QStringLiteral("Info +")); k >= 0) remarks << trimRightBlanks(L(k));
    row.setText(F::Remarques, joinRemarks(remarks));
    return row;
}

} // namespace kerbo
