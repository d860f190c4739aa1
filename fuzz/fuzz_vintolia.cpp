// The principal partner site's parser and its checks on any bytes; the first byte picks the
// daily-deal layout.
#include "FuzzSupport.h"
#include "capture/SheetRow.h"
#include "capture/SheetText.h"
#include "capture/VintoliaSheet.h"

#include <QRandomGenerator>

using namespace kerbo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::application();
    // Only the low bit of the first byte is used, and that byte stays part of the sheet text
    // below. An empty input is never a daily deal.
    const bool dailyDeal = size > 0 && (data[0] & 1);
    QStringList lines = splitSheetLines(decodeSheetBytes(fuzz::bytes(data, size)));
    isDailyDeal(lines);
    endsWithPhotoNumber(lines);
    isCompleteVintoliaSheet(lines);
    vintoliaOfferNumber(lines);
    lastSignificantLine(lines);
    const QString proposed = proposeVintoliaName(lines);
    // resolveVintoliaName and dropLeadingBanners get copies, so the parser below still sees the
    // lines as decoded.
    QStringList resolved = lines;
    const QString name = resolveVintoliaName(resolved, proposed);
    QStringList cleaned = lines;
    dropLeadingBanners(cleaned);
    QRandomGenerator random(1);
    SheetContext context{name, QStringLiteral("RIB"), 2, QDate(2026, 12, 13), 10, &random};
    parseVintoliaSheet(lines, context, dailyDeal);
    return 0;
}
