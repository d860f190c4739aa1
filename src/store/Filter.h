#pragma once
// Filters in the program's own form: terms `field op 'constant'` joined by "and", where op is
// =, <, >, <> (also <=, >=) and a trailing * in the constant matches any ending. In place of the
// field, `ifnull(first, second)` compares the first field's value, or the second's when the first
// is empty (a claim's reminder date, else its sending date).
#include "Schema.h"

#include <QVariant>
#include <QVector>

namespace kerbo {

struct FilterTerm {
    QString field;
    QString fallbackField; // ifnull(field, fallbackField); empty for a plain term
    QString op;
    QString constant; // without quotes and without the trailing *
    bool prefix = false;
};

// Raises StoreError with a French message on a malformed expression.
QVector<FilterTerm> parseFilter(const QString &expression);

// Converts a filter constant to the value stored for a field of this type (dates dd/mm/yyyy
// become dates, numbers may use a comma). Raises StoreError when it cannot.
QVariant filterConstant(const FieldDef &field, const QString &constant);

// Folds case for comparisons that ignore it (accents kept, letters compared without case).
QString foldCase(const QString &text);

// In-memory evaluation, used by tables without SQL.
bool filterMatches(const QVector<FilterTerm> &terms, const QList<FieldDef> &fields, const QVariantList &row,
                   bool ignoreCase);

// Three-way comparison of two stored values of one field (null sorts first).
int compareValues(const QVariant &a, const QVariant &b, FieldType type, bool ignoreCase);

} // namespace kerbo
