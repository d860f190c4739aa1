#pragma once
// Storing a parsed sheet into the product table: the new row with its barcode picture, its
// NumProduit and its product identifier. The three parsers end here.
#include "SheetRow.h"

#include <QStringList>

namespace kerbo {

class Table;

// What a field gets when the table refuses its value.
enum class SheetFallbacks {
    Maker,     // text empty, barcodes "0000000000000", PrixEuro 0, DateLimite 11/11/1999
    Principal, // the field is left empty
    Secondary, // the field is left unset
};

// Step 1 of every parser: primary order, first row; a first row without a name is deleted.
void prepareProductTable(Table &produits);

// Inserts `row` into `produits` (open, prepared) and posts it; the new row is then current.
// Each refused field gets its fallback and the others go on. The barcode picture is drawn
// from GencodDefaut when the row has one; NumProduit becomes the NumOrdre when the row asks
// for it; Identif is computed from the address when the table has the field. A refused
// row (a duplicate name) raises StoreError and leaves the table as it was.
void storeSheetRow(Table &produits, const SheetRow &row, SheetFallbacks fallbacks);

// Prepare, parse, store: the three parsers with their table. The context's rowCount is taken
// from the table after its preparation. The stored sheet is the current row afterwards; the
// parsed row is returned for the steps that follow (no picture for a "bon plan" or a daily deal).
SheetRow writeMakerSheet(Table &produits, const QStringList &lines, SheetContext context);
SheetRow writeVintoliaSheet(Table &produits, const QStringList &lines, SheetContext context, bool dailyDeal);
SheetRow writeQuarmelSheet(Table &produits, const QStringList &lines, SheetContext context);

} // namespace kerbo
