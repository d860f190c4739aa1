#pragma once
// Sheets of the maker's own offer site, and any offer text pasted by the user in the same
// layout: the conformity rule, the name proposal, the pasted-text header, and the positional
// parser that turns the lines into a product sheet.
#include "SheetRow.h"

#include <QStringList>

namespace kerbo {

// Conformity: line 0 contains "Fiche créée le".
bool isMakerSheet(const QStringList &lines);
inline const QString kSheetNotConform = QStringLiteral("Fiche non conforme, elle n'a pas été enregistrée !");

// Text pasted with no page open: a "La liste" line 0 is dropped, and a text whose line 0 then
// contains "gestprodremb" gets the header "Fiche créée le : " + today above it.
void prepareBlankAddressText(QStringList &lines, const QDate &today);
// The same on the blank page: the header goes above any line 0 lacking "Fiche créée".
void prepareAboutBlankText(QStringList &lines, const QDate &today);
QString sheetCreatedHeader(const QDate &today);

// Name proposal from the sheet text: the line after the first of lines 0 to 100 that contains
// "de votre demande", with dashes, quotes, slashes and guillemets removed, then the offer words
// removed and blanks trimmed.
QString findProductNameLine(const QStringList &lines);
QString removeDashes(const QString &name);
QString pruneProductName(const QString &name);
QString proposeMakerName(const QStringList &lines);
// Name lookup in the markup of a maker's-site page. Line 1 of the sheet text holding
// "GestProdRemb" gives the sheet number (kept in `makerSheetNumber`, which otherwise keeps the
// number of an earlier capture); the name follows the first ">" after that number in the
// first markup line that holds it.
QString findMakerPageName(const QStringList &lines, const QStringList &markup, QString &makerSheetNumber);

// Lines 14 to 44 of the text, the remarks of a "bon plan" sheet.
QStringList bonPlanRemarks(const QStringList &lines);

// The parser (`writeMakerSheet` without its table): the sheet text, blank lines already
// removed, to a product sheet. Never refuses a text: missing lines read as empty.
SheetRow parseMakerSheet(const QStringList &lines, const SheetContext &context);

} // namespace kerbo
