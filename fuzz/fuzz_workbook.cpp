// The workbook reader on any bytes as an .xls file; what it reads must write out and read back
// the same, sheet for sheet and cell for cell. The same bytes go to the editor that inserts rows
// into a workbook, as a file and as a bare record stream: it either refuses or gives a file that
// reads back as the workbook with the rows inserted.
#include "FuzzSupport.h"
#include "refunds/BiffEditor.h"
#include "refunds/Workbook.h"


using namespace kerbo;

namespace {

// Two claims' rows: a text past Latin-1, an amount and a date.
const WorkbookSheet &newRows()
{
    static const WorkbookSheet rows = [] {
        WorkbookSheet s;
        s.setText(0, 0, QStringLiteral("SOR"));
        s.setText(0, 1, QStringLiteral("Crème à l'œuf 1 €"));
        s.setNumber(0, 4, 2.5, workbook::kEuroFormat);
        s.setDate(1, 2, QDate(2008, 3, 5));
        return s;
    }();
    return rows;
}

void edit(const QByteArray &file, const std::optional<Workbook> &book)
{
    const workbook::RowInsertion done = workbook::insertRows(file, QStringLiteral("fuzz.xls"), 3, 6, 2, newRows());
    fuzz::require((done.problem == workbook::RowInsertion::Problem::Unreadable) == !book.has_value(),
                  "the editor reads what the reader reads");
    if (done.problem != workbook::RowInsertion::Problem::None) {
        fuzz::require(done.problem == workbook::RowInsertion::Problem::Full || !done.message.isEmpty(),
                      "a refused edit says why");
        return;
    }
    QString error;
    const std::optional<Workbook> edited = workbook::fromBytes(done.file, QStringLiteral("fuzz.xls"), &error);
    fuzz::require(edited.has_value() && edited->sheets.size() == book->sheets.size(), "an edited workbook reads");
    const WorkbookCell *name = edited->sheets.first().cell(3, 1);
    fuzz::require(name && name->text == QStringLiteral("Crème à l'œuf 1 €"), "the new row is at its place");
    for (qsizetype i = 1; i < book->sheets.size(); ++i)
        fuzz::require(edited->sheets[i].cells() == book->sheets[i].cells(), "other sheets stay");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::application();
    const QByteArray input = fuzz::bytes(data, size);
    // As a bare record stream: the editor refuses or edits, never reads out of bounds.
    const biff::StreamEdit raw = biff::insertRows(input, 3, 6, 2, newRows());
    fuzz::require((raw.problem == biff::StreamEdit::Problem::None) != raw.stream.isEmpty() || input.isEmpty(),
                  "an edit gives a stream or a refusal");

    QString error;
    const std::optional<Workbook> book = workbook::fromBytes(input, QStringLiteral("fuzz.xls"), &error);
    edit(input, book);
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
