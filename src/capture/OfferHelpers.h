#pragma once
// Small readers shared by the offer parsers: prices, francs, sheet numbers, shops,
// proof words and the product name in a portal page heading.
#include "common/OfferText.h"

#include <QString>
#include <QStringList>

namespace kerbo {

// Euros to francs, the rate the sheets have always used (not the legal 6.55957).
constexpr double kFrancRate = 6.56;

// Number text of a price: digits kept, "." turned into ",", every other character dropped
// (commas included), up to the first euro sign. 'Prix : 2.35€' gives '2,35'.
QString priceNumberText(const QString &text);
// Cuts a number text two characters after its first comma; a text without comma stays whole.
QString formatFranc(const QString &text);
// The franc text of a euro amount given as a number text: "0" when the text is no number or
// the value is nought, else formatFranc of the franc value's decimal text.
QString francsFromNumberText(const QString &numberText, double *euros = nullptr);

// The digits of a text in order; "0" when it has none.
QString sheetNumberDigits(const QString &text);

// Shop names of the sheet text: lines 10 to the end, stopping before the first line that
// contains "commerciale mentionnée"; each known name found is added once, with a blank.
QString findShops(const QStringList &lines);
// Appends `name` and a blank to `shops` unless `shops` already contains `name`.
void addShop(QString &shops, const QString &name);

// The first proof word that the line contains ("point", "coupon", "étiquette"...), empty when none.
QString findProofWord(const QString &line);

// The product name of a portal page heading: the text after "smurf" and the character that
// follows it, up to the next double quote (the whole rest when there is none).
QString headingProductName(const QString &line);

} // namespace kerbo
