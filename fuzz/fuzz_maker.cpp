// The maker's sheet parser on any bytes, decoded as a sheet file is.
#include "FuzzSupport.h"
#include "capture/MakerSheet.h"
#include "capture/SheetRow.h"
#include "capture/SheetText.h"

#include <QRandomGenerator>

using namespace kerbo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::application();
    QStringList lines = splitSheetLines(decodeSheetBytes(fuzz::bytes(data, size)));
    // A fixed date, so results that depend on today stay the same from run to run.
    const QDate today(2026, 12, 13);
    // The results of these calls are discarded; they run on the decoded lines only to reach their
    // code.
    isMakerSheet(lines);
    findProductNameLine(lines);
    const QString proposed = proposeMakerName(lines);
    pruneProductName(removeDashes(proposed));
    bonPlanRemarks(lines);
    QString number;
    findMakerPageName(lines, lines, number);
    // Seed 1 keeps any random choice in the parser repeatable for a given input.
    QRandomGenerator random(1);
    SheetContext context{proposed, QStringLiteral("RIB"), 2, today, 10, &random};
    parseMakerSheet(lines, context);
    prepareBlankAddressText(lines, today);
    prepareAboutBlankText(lines, today);
    return 0;
}
