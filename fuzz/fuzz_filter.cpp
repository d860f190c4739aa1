// The table engine's filter expressions: any text as the filter of an open table, compiled to
// SQL with bound values and run, and evaluated in memory on a row.
#include "FuzzSupport.h"
#include "store/Filter.h"
#include "store/Schemas.h"
#include "store/Table.h"

using namespace kerbo;

namespace {
Table &claims()
{
    // Built on the first input and reused by every later one. It holds exactly one posted row,
    // which is why a filter can leave at most one.
    static Table *t = [] {
        auto *table = new Table(schemas::rembours3(), fuzz::workDir());
        table->create();
        table->open();
        table->append();
        table->setValue(QStringLiteral("NomRembours"), QStringLiteral("Yaourt MA"));
        table->setValue(QStringLiteral("NomProduit"), QStringLiteral("Yaourt"));
        table->setValue(QStringLiteral("DateEnvoi"), QDate(2008, 3, 5));
        table->setValue(QStringLiteral("MontantPrevu"), 2.5);
        table->setValue(QStringLiteral("Nom"), QStringLiteral("D'ARTAGNAN jean"));
        table->post();
        return table;
    }();
    return *t;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::application();
    Table &t = claims();
    const QString expression = QString::fromUtf8(fuzz::bytes(data, size));
    try {
        const QVector<FilterTerm> terms = parseFilter(expression);
        try {
            // The in-memory evaluator has its own catch, so a refusal there still lets the
            // expression reach the SQL path below. size % 2 turns on case-insensitive matching for
            // odd lengths, for example a 5-byte input.
            filterMatches(terms, t.fields(), t.rowAt(0), size % 2);
        } catch (const StoreError &) {
        }
        t.setFilterIgnoreCase(size % 2);
        t.setFilter(expression);
        t.setFiltered(true);
        fuzz::require(t.recordCount() <= 1, "a filter never adds rows");
    } catch (const StoreError &) {
    }
    try {
        // Filtering is turned off before the filter is cleared, so the shared table goes to the
        // next input unfiltered whether or not the expression above was taken.
        t.setFiltered(false);
        t.setFilter(QString());
    } catch (const StoreError &) {
        fuzz::require(false, "an empty filter is always taken");
    }
    return 0;
}
