// The workbook reader on any bytes as an .xls file; what it reads must write out and read back
// the same, sheet for sheet and cell for cell.
#include "FuzzSupport.h"
#include "refunds/Workbook.h"

using namespace kerbo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::application();
    QString error;
    const std::optional<Workbook> book = workbook::fromBytes(fuzz::bytes(data, size), QStringLiteral("fuzz.xls"), &error);
    if (!book) {
        fuzz::require(!error.isEmpty(), "a refused workbook says why");
        return 0;
    }
    const std::optional<QByteArray> written = workbook::fileBytes(*book);
    fuzz::require(written.has_value(), "what we read writes");
    const std::optional<Workbook> again = workbook::fromBytes(*written, QStringLiteral("fuzz.xls"), &error);
    fuzz::require(again.has_value(), "what we write reads");
    // A workbook needs one sheet: one without any worksheet is written with a blank one.
    if (book->sheets.isEmpty()) {
        fuzz::require(again->sheets.size() == 1 && again->sheets.first().cellCount() == 0, "a blank sheet is added");
        return 0;
    }
    fuzz::require(again->sheets.size() == book->sheets.size(), "every sheet survives");
    for (qsizetype i = 0; i < book->sheets.size(); ++i)
        fuzz::require(again->sheets[i].cells() == book->sheets[i].cells(), "every cell survives");
    return 0;
}
