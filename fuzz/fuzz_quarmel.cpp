// The secondary partner site's parser and its checks on any bytes.
#include "FuzzSupport.h"
#include "capture/QuarmelSheet.h"
#include "capture/SheetRow.h"
#include "capture/SheetText.h"

#include <QRandomGenerator>

using namespace kerbo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::application();
    const QStringList lines = splitSheetLines(decodeSheetBytes(fuzz::bytes(data, size)));
    // A fixed date, so date checks give the same answer on every run of the same input.
    const QDate today(2026, 12, 13);
    // The results here are not checked; only a failure inside the calls counts.
    quarmelDateText(lines);
    isCompleteQuarmelSheet(lines, today);
    QRandomGenerator random(1);
    SheetContext context{quarmelName(lines), QStringLiteral("RIB"), 2, today, 10, &random};
    parseQuarmelSheet(lines, context);
    return 0;
}
