/*
 * Text helpers for offer sheets: turning a price text into euros and a franc text, taking a sheet
 * number, and finding shop names, proof words and a heading's product name. findShops uses a table
 * of shop names built on first use. A bitmask of the capitals on each line lets it skip names that
 * cannot occur there. francsFromNumberText expects priceNumberText's comma form and cuts its franc
 * text to two decimals through formatFranc.
 */
#include "OfferHelpers.h"

#include "SheetText.h"

#include <array>

namespace kerbo {

namespace {

constexpr QChar kEuro(0x20AC);

struct Shop {
    QString tested;
    QString stored;
};

// Tested in this order; "Géant " keeps the blank it has always been stored with.
const std::array<Shop, 39> &shopTable()
{
    // Built once, on first use. A name without a second entry is stored as tested, so only Leclerc
    // ("E.Leclerc") and Géant ("Géant ") are stored differently.
    static const std::array<Shop, 39> table = [] {
        std::array<Shop, 39> t;
        const char16_t *names[39][2] = {
            {u"Atac", nullptr},         {u"Auchan", nullptr},
            {u"Carrefour", nullptr},    {u"Casino Petit", nullptr},
            {u"Casino", nullptr},       {u"Casino Supermarché", nullptr},
            {u"Castorama", nullptr},    {u"Champion", nullptr},
            {u"Cora", nullptr},         {u"Décathlon", nullptr},
            {u"Leclerc", u"E.Leclerc"}, {u"ED (Europa Discount)", nullptr},
            {u"Franprix", nullptr},     {u"G20", nullptr},
            {u"Galeries Lafayette", nullptr}, {u"Gamm Vert", nullptr},
            {u"Géant", u"Géant "},      {u"Hyper U", nullptr},
            {u"Inno", nullptr},         {u"Intermarché", nullptr},
            {u"Jardiland", nullptr},    {u"La Vie en Vert", nullptr},
            {u"Leader Price", nullptr}, {u"Leroy Merlin", nullptr},
            {u"Lidl", nullptr},         {u"Marché U", nullptr},
            {u"Match", nullptr},        {u"Monoprix", nullptr},
            {u"Monsieur Bricolage", nullptr}, {u"Picard surgelés", nullptr},
            {u"Printemps", nullptr},    {u"Prisunic", nullptr},
            {u"Ront-Point", nullptr},   {u"Schlecker", nullptr},
            {u"Shopi", nullptr},        {u"Spar", nullptr},
            {u"Stoc", nullptr},         {u"Super U", nullptr},
            {u"Truffaut", nullptr}};
        for (size_t i = 0; i < t.size(); ++i) {
            t[i].tested = QString::fromUtf16(names[i][0]);
            t[i].stored = names[i][1] ? QString::fromUtf16(names[i][1]) : t[i].tested;
        }
        return t;
    }();
    return table;
}

// Every tested name starts with an ASCII capital: a line without that capital cannot hold the
// name, which spares most substring searches on the long remark lines.
quint32 capitalsOf(const QString &line)
{
    quint32 mask = 0;
    for (QChar c : line) {
        const char16_t u = c.unicode();
        // Bit 0 stands for 'A' and bit 25 for 'Z'. A line whose only capital is the L of "Lidl"
        // gives the mask 1 << 11.
        if (u >= 'A' && u <= 'Z') mask |= 1u << (u - 'A');
    }
    return mask;
}

const QString kCommerciale = QStringLiteral("commerciale mentionnée");

const QStringList kProofWords = {
    QStringLiteral("point"),       QStringLiteral("points"),      QStringLiteral("collerette"),
    QStringLiteral("collerettes"), QStringLiteral("sticker"),     QStringLiteral("stickers"),
    QStringLiteral("coupon"),      QStringLiteral("coupons"),     QStringLiteral("encart"),
    QStringLiteral("encarts"),     QStringLiteral("pastille"),    QStringLiteral("pastilles"),
    QStringLiteral("preuve"),      QStringLiteral("preuves"),     QStringLiteral("étiquette"),
    QStringLiteral("étiquettes"),  QStringLiteral("autocollant"), QStringLiteral("autocollants"),
    QStringLiteral("vignette"),    QStringLiteral("vignettes")};

} // namespace

QString priceNumberText(const QString &text)
{
    QString out;
    for (QChar c : text) {
        // An existing comma is dropped like any other character, and only a period becomes the
        // decimal comma. "Prix indicatif : 12.99 € soit 85 F" gives "12,99", and the 85 is never
        // read.
        if (c == kEuro) break; // what follows the first euro sign is never returned
        if (isAsciiDigit(c)) out += c;
        else if (c == QLatin1Char('.')) out += QLatin1Char(',');
    }
    return out;
}

QString formatFranc(const QString &text)
{
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    // Keeps at most two digits after the comma, without rounding: "85,2146" gives "85,21". A
    // shorter tail, or no comma at all, leaves the text whole.
    return comma < 0 ? text : text.left(comma + 3);
}

QString francsFromNumberText(const QString &numberText, double *euros)
{
    double value = 0;
    // An empty or unreadable number counts as zero, which gives "0" and, when euros is given, 0
    // euros.
    if (!readCommaNumber(numberText.isEmpty() ? QStringLiteral("0") : numberText, &value)) value = 0;
    if (euros) *euros = value;
    const double francs = value * kFrancRate;
    return francs == 0 ? QStringLiteral("0") : formatFranc(shortNumberText(francs));
}

QString sheetNumberDigits(const QString &text)
{
    QString out;
    for (QChar c : text)
        if (isAsciiDigit(c)) out += c;
    // All digits are joined wherever they stand, so "GestProdRemb 12-345" gives "12345".
    return out.isEmpty() ? QStringLiteral("0") : out;
}

void addShop(QString &shops, const QString &name)
{
    // A name already contained in the list is skipped. A line with "Casino Petit" adds "Casino
    // Petit ", and the later "Casino" adds nothing. Yet "Casino" on a "Casino Supermarché" line
    // adds "Casino " first, and the longer name follows because "Casino " does not contain it.
    if (!has(shops, name)) shops += name + QLatin1Char(' ');
}

QString findShops(const QStringList &lines)
{
    QString shops;
    const auto &table = shopTable();
    for (qsizetype k = 10; k < lines.size(); ++k) {
        const QString line = sheetLine(lines, k);
        if (has(line, kCommerciale)) break;
        const quint32 capitals = capitalsOf(line);
        if (!capitals) continue;
        for (const Shop &s : table) {
            // Relies on each tested name starting with A to Z. Any other first letter would shift
            // outside the mask.
            if (!(capitals & (1u << (s.tested.at(0).unicode() - 'A')))) continue;
            if (has(line, s.tested)) addShop(shops, s.stored);
        }
    }
    return shops;
}

QString findProofWord(const QString &line)
{
    // The first word of the list wins, and singulars come before plurals, so a line with "coupons"
    // returns "coupon".
    for (const QString &w : kProofWords)
        if (has(line, w)) return w;
    return QString();
}

QString headingProductName(const QString &line)
{
    const qsizetype at = line.indexOf(QLatin1String("smurf"));
    if (at < 0) return QString();
    // For the line smurf=Lait bio" x, the name starts after "smurf=" and ends at the quote, giving
    // "Lait bio". With no quote, the rest of the line from there is returned.
    const qsizetype from = at + 6; // "smurf" and the character after it
    const qsizetype quote = line.indexOf(QLatin1Char('"'), from);
    return quote < 0 ? fromChar(line, from) : line.mid(from, quote - from);
}

} // namespace kerbo
