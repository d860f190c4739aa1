#pragma once
// The text of an offer sheet as the capture holds it: split into lines as a text box does,
// decoded from a file, cleaned up by the sheet panel; dates are day/month/year with a sliding
// century for two-digit years. Lines and blanks are read by the rules of common/OfferText.h.
#include "common/OfferText.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace kerbo {

// Splits a text into lines the way a text box does: CR LF, LF or a lone CR ends a line, and a
// final line break does not open an empty last line.
QStringList splitSheetLines(const QString &text);

// Bytes of a sheet file: UTF-8 when they are valid UTF-8, else Windows-1252. Characters that
// the Windows-1252 code page cannot hold become '?', as the program always stored them.
QString decodeSheetBytes(const QByteArray &bytes);

// Blank-line clean-up of the sheet editor: removes every blank line.
void removeBlankLines(QStringList &lines);
// Opening the sheet panel: at most 6 times, drops line 0 while, stripped of its leading
// blanks, it has at most one character.
void dropLeadingStubLines(QStringList &lines);
// The sheet panel gets the focus: at most 6 times, drops line 0 while it has at most one character.
void enterSheetPanel(QStringList &lines);

// Reads a day/month/year date text (blanks around it ignored). A year of one or two digits
// falls in the hundred years that start 50 years before `today`'s year. Null when no date.
QDate readSheetDate(const QString &text, const QDate &today);

// Reads a decimal number written with a comma (blanks around it ignored, an optional sign,
// digits with at most one comma and at least one digit). False when it is no number.
bool readCommaNumber(const QString &text, double *value);

// The decimal text of a number as the program always wrote it: up to 15 significant digits,
// a comma as decimal separator, no trailing zeros, an exponent "E" for huge values only.
QString shortNumberText(double value);

} // namespace kerbo
