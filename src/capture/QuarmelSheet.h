#pragma once
// Offer pages of the secondary partner site (Quarmel): a short selection of 5 to 15 lines whose
// first line holds the product name and the closing date, read as the user copied it (blank
// lines count).
#include "SheetRow.h"

#include <QStringList>

namespace kerbo {

inline const QString kQuarmelIncomplete = QStringLiteral("Vous devez sélectionner la totalité de l'offre avec la souris");
// The two capital letters that start the offer numbers of this site.
inline const QString kQuarmelPrefix = QStringLiteral("QM");

// The 10 characters that end two characters before the end of line 0: a date dd/mm/yyyy, or
// " specifiee" when the site gives none.
QString quarmelDateText(const QStringList &lines);
// Completeness (`isCompleteQuarmelSheet`, step 2): 5 to 15 lines, a line 0, a date (or " specifiee")
// other than 30/12/1899, and a line before the last that ends with ")", ".", "P" or "€" and
// one more character.
bool isCompleteQuarmelSheet(const QStringList &lines, const QDate &today);
// The product name of line 0: up to its first "(", else without its last 10 characters; trimmed.
QString quarmelName(const QStringList &lines);

// The parser (`writeQuarmelSheet` without its table).
SheetRow parseQuarmelSheet(const QStringList &lines, const SheetContext &context);

} // namespace kerbo
