/*
 * Parses filter text into terms and tests one row held in memory against them. parseFilter turns
 * the expression into FilterTerm values. For each term, filterMatches finds the column by name,
 * ignoring case, and converts the constant with filterConstant to that column's type. It then
 * compares with compareValues, or by prefix for text. Terms are joined by and, so the first
 * failing term rejects the row, and an empty term list accepts every row.
 */
#include "Filter.h"

#include "StoreError.h"
#include "common/Locale.h"

#include <QRegularExpression>

namespace kerbo {

QVector<FilterTerm> parseFilter(const QString &expression)
{
    QVector<FilterTerm> terms;
    // field, operator, quoted constant ('' inside a constant is one quote), then "and" or the end
    static const QRegularExpression term(QStringLiteral(
        R"(^\s*(?:ifnull\(\s*([A-Za-z_][A-Za-z0-9_]*)\s*,\s*([A-Za-z_][A-Za-z0-9_]*)\s*\)|\[?([A-Za-z_][A-Za-z0-9_]*)\]?))"
        R"(\s*(<>|<=|>=|=|<|>)\s*'((?:[^']|'')*)'\s*)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression andWord(QStringLiteral(R"(^and\s+)"), QRegularExpression::CaseInsensitiveOption);
    QString rest = expression;
    // Each pass must match a term at the very start of what is left, then reach either the end or
    // "and" followed by a blank. For example, "Rayon = 'Bio*' and Interet > '2'" gives two terms,
    // the first a prefix term on 'Bio'.
    while (!rest.trimmed().isEmpty()) {
        const auto m = term.match(rest);
        if (!m.hasMatch())
            throw StoreError(QStringLiteral("Expression de filtre incorrecte : %1").arg(expression));
        // Group 1 is filled only by the ifnull form; a plain field name, brackets or not, lands in
        // group 3.
        const bool fallback = !m.captured(1).isEmpty();
        FilterTerm t{fallback ? m.captured(1) : m.captured(3), fallback ? m.captured(2) : QString(), m.captured(4),
                     m.captured(5).replace(QStringLiteral("''"), QStringLiteral("'"))};
        // Only one trailing star is removed, so 'ab**' becomes the prefix 'ab*'.
        if (t.constant.endsWith(QLatin1Char('*'))) {
            t.constant.chop(1);
            t.prefix = true;
        }
        terms.append(t);
        rest = rest.mid(m.capturedLength());
        if (rest.trimmed().isEmpty()) break;
        const auto a = andWord.match(rest);
        if (!a.hasMatch())
            throw StoreError(QStringLiteral("Expression de filtre incorrecte : %1").arg(expression));
        rest = rest.mid(a.capturedLength());
    }
    return terms;
}

QVariant filterConstant(const FieldDef &field, const QString &constant)
{
    switch (field.type) {
    case FieldType::Int:
    case FieldType::AutoNumber: {
        bool ok = false;
        const int v = constant.trimmed().toInt(&ok);
        if (!ok) throw StoreError(QStringLiteral("'%1' n'est pas une valeur entière valide").arg(constant));
        return v;
    }
    case FieldType::Money: {
        bool ok = false;
        const double v = parseMoney(constant, &ok);
        if (!ok) throw StoreError(QStringLiteral("'%1' n'est pas une valeur numérique valide").arg(constant));
        return v;
    }
    case FieldType::Date: {
        // An empty date constant becomes null, so Date = '' matches the rows whose date is null.
        if (constant.trimmed().isEmpty()) return QVariant();
        QDate d = parseDate(constant);
        // parseDate is tried first, then the ISO form yyyy-mm-dd.
        if (!d.isValid()) d = QDate::fromString(constant.trimmed(), Qt::ISODate);
        if (!d.isValid()) throw StoreError(QStringLiteral("'%1' n'est pas une date correcte").arg(constant));
        return d;
    }
    default:
        return constant;
    }
}

QString foldCase(const QString &text)
{
    return text.toCaseFolded();
}

int compareValues(const QVariant &a, const QVariant &b, FieldType type, bool ignoreCase)
{
    const bool an = a.isNull(), bn = b.isNull();
    // Null sorts first only for non-text types; Text and Memo nulls become empty strings below, so
    // a null equals ''.
    if (type != FieldType::Text && type != FieldType::Memo && (an || bn)) return an == bn ? 0 : (an ? -1 : 1);
    switch (type) {
    case FieldType::Int:
    case FieldType::AutoNumber: {
        const qint64 x = a.toLongLong(), y = b.toLongLong();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case FieldType::Money: {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case FieldType::Date: {
        const QDate x = a.toDate(), y = b.toDate();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    default: {
        const QString x = a.toString(), y = b.toString();
        // QString::compare may return any negative or positive number, so callers test only the
        // sign.
        return ignoreCase ? QString::compare(foldCase(x), foldCase(y)) : QString::compare(x, y);
    }
    }
}

bool filterMatches(const QVector<FilterTerm> &terms, const QList<FieldDef> &fields, const QVariantList &row,
                   bool ignoreCase)
{
    auto columnOf = [&fields](const QString &name) {
        for (int i = 0; i < fields.size(); ++i)
            if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
        throw StoreError(QStringLiteral("Champ '%1' introuvable").arg(name));
    };
    for (const FilterTerm &t : terms) {
        const int col = columnOf(t.field);
        const FieldDef &f = fields[col];
        // A row shorter than the field list reads its missing columns as null.
        QVariant v = col < row.size() ? row[col] : QVariant();
        // The fallback column's value is still compared by the first field's type.
        if (!t.fallbackField.isEmpty() && v.isNull()) {
            const int other = columnOf(t.fallbackField);
            v = other < row.size() ? row[other] : QVariant();
        }
        int cmp;
        // Only the value's first n characters are compared, n being the constant's length.
        // 'Biscuits' against 'Bis' gives 'Bis', which is equal, so = matches and > does not.
        // Non-text types ignore the star.
        if (t.prefix && (f.type == FieldType::Text || f.type == FieldType::Memo)) {
            const QString s = v.toString().left(t.constant.size());
            cmp = ignoreCase ? QString::compare(foldCase(s), foldCase(t.constant)) : QString::compare(s, t.constant);
        } else {
            // The constant is converted for every row and term, so a constant that cannot be
            // converted throws only once a row is tested.
            cmp = compareValues(v, filterConstant(f, t.constant), f.type, ignoreCase);
        }
        // parseFilter yields only six operators, so the last branch stands for >=.
        bool ok = (t.op == QLatin1String("=")) ? cmp == 0
                  : (t.op == QLatin1String("<>")) ? cmp != 0
                  : (t.op == QLatin1String("<")) ? cmp < 0
                  : (t.op == QLatin1String(">")) ? cmp > 0
                  : (t.op == QLatin1String("<=")) ? cmp <= 0
                                                  : cmp >= 0;
        if (!ok) return false;
    }
    return true;
}

} // namespace kerbo
