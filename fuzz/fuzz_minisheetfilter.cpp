// The texts typed in the mini-sheets' product filter: whatever the department and the note
// hold, the filter expression parses, and its department term asks for exactly what was typed.
#include "FuzzSupport.h"
#include "lists/MiniSheets.h"
#include "store/Filter.h"
#include "store/StoreError.h"

using namespace kerbo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::application();
    const QString text = QString::fromUtf8(fuzz::bytes(data, size));
    const qsizetype cut = text.indexOf(QChar(0));
    const QString department = cut < 0 ? text : text.left(cut);
    const QString rating = cut < 0 ? QString() : text.mid(cut + 1);
    ProductFilter filter{true, department, true, QDate(2026, 12, 13), ratingTextIsValid(rating), rating};
    const QString expression = productFilterExpression(filter);
    QVector<FilterTerm> terms;
    try {
        terms = parseFilter(expression);
    } catch (const StoreError &) {
        fuzz::require(false, "a typed text never breaks the expression");
    }
    fuzz::require(!terms.isEmpty(), "terms");
    const FilterTerm &last = terms.last();
    fuzz::require(last.field == QLatin1String("Rayon") && last.prefix, "the department term comes last");
    fuzz::require(last.constant == QStringLiteral("Rayon ") + departmentFilterText(department),
                  "the department asked for is the one typed");
    return 0;
}
