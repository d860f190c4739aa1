#include "SheetWriter.h"

#include "MakerSheet.h"
#include "OfferHelpers.h"
#include "QuarmelSheet.h"
#include "VintoliaSheet.h"
#include "community/Identif.h"
#include "sheets/Ean13.h"
#include "store/Table.h"
#include "store/Fields.h"

namespace kerbo {

namespace {

using F = SheetField;

QVariant fallbackOf(F f, SheetFallbacks fallbacks)
{
    if (fallbacks != SheetFallbacks::Maker) return QVariant();
    switch (f) {
    case F::Gencod1:
    case F::GencodDefaut: return kNoBarcodeText;
    case F::PrixEuro: return 0.0;
    case F::DateLimite: return QDate(1999, 11, 11);
    case F::Interet:
    case F::Reste: return QVariant();
    default: return QString();
    }
}

// Sets one field; a value the table refuses gives way to the fallback, and a fallback it
// refuses too (a field the table lacks) leaves the field alone.
void setField(Table &t, const QString &field, const QVariant &value, const QVariant &fallback)
{
    try {
        t.setValue(field, value);
        return;
    } catch (const StoreError &) {
        // refused: the fallback is tried
    }
    try {
        if (fallback.isValid()) t.setValue(field, fallback);
        else t.clearField(field);
    } catch (const StoreError &) {
        // a field the table lacks stays as it is; the other fields go on
    }
}

QString readOrEmpty(const Table &t, const QString &field)
{
    try {
        return t.text(field);
    } catch (const StoreError &) {
        return QString();
    }
}

} // namespace

void prepareProductTable(Table &produits)
{
    produits.setIndexName(QString());
    // Only the first row's name is read: the row itself is not needed, a new one is inserted.
    produits.refreshView();
    if (!produits.isEmpty() && produits.valueAt(0, field::ProductName).toString().isEmpty()) {
        produits.first();
        produits.remove();
    }
}

static void storeSheetFields(Table &produits, const SheetRow &row, SheetFallbacks fallbacks)
{
    produits.insert();
    try {
        for (int i = 0; i < SheetRow::kFieldCount; ++i) {
            const F f = F(i);
            if (f == F::Identif || !row.isSet(f)) continue;
            setField(produits, SheetRow::fieldName(f), row.value(f), fallbackOf(f, fallbacks));
        }
        if (row.isSet(F::GencodDefaut)) {
            try {
                storeBarcodePicture(produits);
            } catch (const BarcodeError &) {
                // A code that cannot be drawn is stored as "no barcode".
                setField(produits, field::DefaultBarcode, kNoBarcodeText, QVariant());
            } catch (const StoreError &) {
                // A table without a picture field keeps the sheet without its picture.
            }
        }
        if (produits.hasField(field::Identifier)) {
            QStringList address;
            for (int i = 1; i <= 5; ++i) address << readOrEmpty(produits, field::address(i));
            setField(produits, field::Identifier, sheetIdentif(address), QVariant());
        }
        produits.post();
    } catch (...) {
        produits.cancel();
        throw;
    }
    if (row.numProduitFromNumOrdre) {
        const QString number = QString::number(produits.integer(field::SheetNumber));
        produits.edit();
        setField(produits, field::ProductId, number, fallbackOf(F::NumProduit, fallbacks));
        produits.post();
    }
}

void storeSheetRow(Table &produits, const SheetRow &row, SheetFallbacks fallbacks)
{
    // The sheet and its number reach the disk together, in one write.
    produits.beginTransaction();
    try {
        storeSheetFields(produits, row, fallbacks);
        produits.commitTransaction();
    } catch (...) {
        produits.rollbackTransaction();
        throw;
    }
}

namespace {
// Every site's sheet is written the same way: a clean table, the row count the parser may
// number with, the parse, then the store with that site's fallbacks.
template <typename Parse>
SheetRow writeSheet(Table &produits, SheetContext context, SheetFallbacks fallbacks, Parse parse)
{
    prepareProductTable(produits);
    context.rowCount = produits.recordCount();
    const SheetRow row = parse(context);
    storeSheetRow(produits, row, fallbacks);
    return row;
}
} // namespace

SheetRow writeMakerSheet(Table &produits, const QStringList &lines, SheetContext context)
{
    return writeSheet(produits, std::move(context), SheetFallbacks::Maker,
                      [&](const SheetContext &c) { return parseMakerSheet(lines, c); });
}

SheetRow writeVintoliaSheet(Table &produits, const QStringList &lines, SheetContext context, bool dailyDeal)
{
    return writeSheet(produits, std::move(context), SheetFallbacks::Principal,
                      [&](const SheetContext &c) { return parseVintoliaSheet(lines, c, dailyDeal); });
}

SheetRow writeQuarmelSheet(Table &produits, const QStringList &lines, SheetContext context)
{
    return writeSheet(produits, std::move(context), SheetFallbacks::Secondary,
                      [&](const SheetContext &c) { return parseQuarmelSheet(lines, c); });
}

} // namespace kerbo
