#pragma once
// Offer pages of the principal partner site (Vintolia), copied by the user from the beginning
// of the offer to its end. The parser consumes the text from the top: each recognised line is
// taken and removed, and whatever is left goes to the remarks. The site's daily-deal pages
// ("Plan Vintolia du Jour") go through the same parser with a few steps skipped.
#include "SheetRow.h"

#include <QStringList>

namespace kerbo {

inline const QString kVintoliaIncomplete = QStringLiteral(
    "Les informations contenues dans la sélection ne permettent pas d'identifier la fiche. "
    "Sélectionnez du début à la fin de l'offre.");

// The last line; when it is empty the one before; when that is empty too, the one before it.
QString lastSignificantLine(const QStringList &lines);
// Up to four times, drops line 0 when it is empty or an offer-type banner.
void dropLeadingBanners(QStringList &lines);
// The daily-deal mark: the last significant line contains "Photo Plan Vintolia".
bool isDailyDeal(const QStringList &lines);
// The last three characters of the last significant line read as a whole number other than 0.
bool endsWithPhotoNumber(const QStringList &lines);
// Completeness (`isCompleteVintoliaSheet`): a daily deal, or an offer number at the end.
bool isCompleteVintoliaSheet(const QStringList &lines);
// The offer number: the last 5 characters of the last significant line.
QString vintoliaOfferNumber(const QStringList &lines);
// The name of the offer's photo on the site: the offer number without its first 2 characters.
inline QString vintoliaPhotoNumber(const QString &offerNumber) { return offerNumber.mid(2); }
// The proposed name (`TesteSiFiche3`): line 0 of a complete text, given after dropLeadingBanners (empty
// when incomplete). A warning banner on line 0 is skipped as the parser skips it, so that the
// banner never names a sheet.
QString proposeVintoliaName(QStringList lines);
// `EnregistreFicheVintolia`, step 2: the name that is looked up and stored. A name holding
// "Plan Vintolia du Jour" (the daily-deal heading) drops the heading line (line 0, or the line
// below a warning banner) and takes the line that moves into its place.
QString resolveVintoliaName(QStringList &lines, const QString &proposed);

// Address of one line: split on its dashes, or cut in pieces of 44 characters.
void splitAddressOnDashes(const QString &line, SheetRow &row);
void splitAddressInPieces(const QString &line, SheetRow &row);

// The parser (`writeVintoliaSheet` without its table). `lines` is the text after
// dropLeadingBanners (and the daily-deal heading removal); `dailyDeal` is the completeness test's mark.
SheetRow parseVintoliaSheet(QStringList lines, const SheetContext &context, bool dailyDeal);

} // namespace kerbo
