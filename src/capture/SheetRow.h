#pragma once
// One product sheet as a parser builds it, before it is stored: a value per field of the
// product table, or no value at all (the field is left unset). Text is cut to the field's
// width as it is set, so the parser compares the very values that will be stored.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <optional>

class QRandomGenerator;

namespace kerbo {

// The fields a parser fills, in the order of the product table (NumOrdre and ImageGencod are
// the engine's and the drawing's).
enum class SheetField {
    NomProduit, TyOffre, Cree, Preuve, Offre1, Offre2,
    Piece1, Piece2, Piece3, Piece4, Piece5,
    DateLimite, Timbre, Rayon, PrixIndi, PrixEuro, PrixFranc,
    Adresse1, Adresse2, Adresse3, Adresse4, Adresse5, Adresse6,
    Gencod1, Gencod2, Gencod3, Gencod4, GencodDefaut,
    Remarques, NumProduit, Enseigne, Interet, Reste, Identif,
    Count
};

class SheetRow {
public:
    static constexpr int kFieldCount = int(SheetField::Count);
    static QString fieldName(SheetField f);
    static std::optional<SheetField> fieldByName(const QString &name); // ignoring case
    static int width(SheetField f); // text width, 0 for other types

    void setText(SheetField f, const QString &text); // cut to the field's width
    void setDate(SheetField f, const QDate &date);
    void setMoney(SheetField f, double value);
    void setInt(SheetField f, int value);
    void unset(SheetField f) { m_values[size_t(f)] = QVariant(); }

    bool isSet(SheetField f) const { return m_values[size_t(f)].isValid(); }
    QVariant value(SheetField f) const { return m_values[size_t(f)]; }
    QString text(SheetField f) const { return m_values[size_t(f)].toString(); }
    // By field name, for callers and tests that speak the table's names; invalid when unset.
    QVariant value(const QString &field) const;

    // Steps after storing: NumProduit becomes the decimal text of the row's NumOrdre.
    bool numProduitFromNumOrdre = false;
    // A "bon plan" sheet: no product picture is fetched for it.
    bool bonPlan = false;
    // The partner site's daily deal: no barcode, no picture.
    bool dailyDeal = false;

private:
    std::array<QVariant, kFieldCount> m_values;
};

// What a parser needs from the working folder besides the text.
struct SheetContext {
    QString name;                        // the confirmed product name (name box)
    QString ribParDefaut = QStringLiteral("RIB");
    std::optional<int> managedAccounts;  // Reste; unset when unknown
    QDate today;
    int rowCount = 0;                    // rows of Produits before the new one
    QRandomGenerator *random = nullptr;  // secondary site's offer number; null: the global one
};

// The fields every capture fills the same way: claims still to send (the managed accounts),
// the rating 10 and an empty sixth address line.
SheetRow capturedSheetRow(const SheetContext &context);

// The title of the partner sites' refusal of an incomplete selection.
inline const QString kSelectionIncompleteTitle = QStringLiteral("Attention sélection de la fiche incorrecte!");

// Remarks are built line by line and stored joined by line breaks.
inline QString joinRemarks(const QStringList &lines) { return lines.join(QLatin1Char('\n')); }

} // namespace kerbo
