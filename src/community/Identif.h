#pragma once
// The product identifier that matches one offer between users: six counts taken from the
// postal address of the offer's handler, so that two users who captured the same offer under
// different names share one identifier.
#include <QString>
#include <QStringList>

namespace kerbo {

class Table;

// The identifier of an address text: accents folded, blanks and punctuation removed, letters
// in upper case, then the digit sum and the counts of five letter classes, each below 10 raised
// by 90, written one after the other. "abc" gives 909190929090.
QString addressIdentif(const QString &address);

// The address text of a sheet: empty when Adresse1 is empty; otherwise Adresse1 to Adresse5
// joined and trimmed, an Adresse4 or Adresse5 holding "Gestionnaire" counting as empty.
QString sheetAddressText(const QStringList &addressLines);
// The identifier of a sheet from its five address lines (empty when Adresse1 is empty).
QString sheetIdentif(const QStringList &addressLines);

// The identifier of the current sheet of `sheets`, stored in its Identif (edit and post).
// A table without Identif is left alone.
void storeSheetIdentif(Table &sheets);
// Every sheet of `sheets` from the first gets its identifier (after the Identif upgrade).
void storeEverySheetIdentif(Table &sheets);

// The address of a captured offer text: the five lines after the first line, from line 1 on,
// that contains "votre demande"; a "Gestionnaire" or "Gencod" line ends the address early.
// Empty when no line holds "votre demande".
QString findOfferAddress(const QStringList &lines);

} // namespace kerbo
