/*
 * Builds the table of field names and widths once, from the product table's schema with the
 * identifier field appended, and uses it to look up fields by name and to cut text as it is set. A
 * SheetRow keeps one QVariant per field, invalid while the field is unset. capturedSheetRow gives
 * every parser its starting row.
 */
#include "SheetRow.h"

#include "store/Schemas.h"

namespace kerbo {

namespace {

// A width of 0 marks a field that is not text, and setText reads it as "no cut".
struct FieldInfo {
    QString name;
    int width = 0;
};

// Names and widths come from the product table's schema, so that a parser cuts exactly where
// the table does.
const std::array<FieldInfo, SheetRow::kFieldCount> &fieldInfo()
{
    // Built on first use only. The names are listed in SheetField order, so entry i of the array
    // describes field i.
    static const std::array<FieldInfo, SheetRow::kFieldCount> info = [] {
        static const char *const names[SheetRow::kFieldCount] = {
            "NomProduit", "TyOffre",  "Cree",     "Preuve",   "Offre1",   "Offre2",     "Piece1",
            "Piece2",     "Piece3",   "Piece4",   "Piece5",   "DateLimite", "Timbre",   "Rayon",
            "PrixIndi",   "PrixEuro", "PrixFranc", "Adresse1", "Adresse2", "Adresse3",  "Adresse4",
            "Adresse5",   "Adresse6", "Gencod1",  "Gencod2",  "Gencod3",  "Gencod4",    "GencodDefaut",
            "Remarques",  "NumProduit", "Enseigne", "Interet", "Reste",   "Identif"};
        TableSchema schema = schemas::produits();
        schema.fields << schemas::identifierField();
        std::array<FieldInfo, SheetRow::kFieldCount> out;
        for (int i = 0; i < SheetRow::kFieldCount; ++i) {
            out[i].name = QString::fromLatin1(names[i]);
            const int at = schema.fieldIndex(out[i].name);
            // A name the schema lacks stops a debug build. Otherwise that field keeps width 0, and
            // its text is never cut.
            Q_ASSERT(at >= 0);
            if (at >= 0 && schema.fields[at].type == FieldType::Text) out[i].width = schema.fields[at].width;
        }
        return out;
    }();
    return info;
}

} // namespace

QString SheetRow::fieldName(SheetField f) { return fieldInfo()[size_t(f)].name; }

int SheetRow::width(SheetField f) { return fieldInfo()[size_t(f)].width; }

std::optional<SheetField> SheetRow::fieldByName(const QString &name)
{
    // Linear scan ignoring case, so "nomproduit" finds NomProduit. An unknown name gives nullopt.
    for (int i = 0; i < kFieldCount; ++i)
        if (fieldInfo()[i].name.compare(name, Qt::CaseInsensitive) == 0) return SheetField(i);
    return std::nullopt;
}

void SheetRow::setText(SheetField f, const QString &text)
{
    const int w = width(f);
    // With width 13, a 20-character text keeps its first 13 characters. A shorter text, or a field
    // of width 0, is stored whole. Even an empty text is a valid value, so the field counts as
    // set.
    m_values[size_t(f)] = QVariant(w > 0 && text.size() > w ? text.left(w) : text);
}

void SheetRow::setDate(SheetField f, const QDate &date) { m_values[size_t(f)] = QVariant(date); }
void SheetRow::setMoney(SheetField f, double value) { m_values[size_t(f)] = QVariant(value); }
void SheetRow::setInt(SheetField f, int value) { m_values[size_t(f)] = QVariant(value); }

QVariant SheetRow::value(const QString &field) const
{
    const auto f = fieldByName(field);
    // An unknown name gives the same invalid value as an unset field.
    return f ? value(*f) : QVariant();
}

SheetRow capturedSheetRow(const SheetContext &context)
{
    SheetRow row;
    // Reste stays unset when the number of managed accounts is unknown.
    if (context.managedAccounts) row.setInt(SheetField::Reste, *context.managedAccounts);
    row.setInt(SheetField::Interet, 10);
    // The empty text is still a valid value, so Adresse6 counts as set and is written when the row
    // is stored.
    row.setText(SheetField::Adresse6, QString());
    return row;
}

} // namespace kerbo
