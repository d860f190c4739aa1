#pragma once
// EAN-13 barcode of a product sheet: the 95-module string and its drawing on a small
// white bitmap, with the digits underneath. The check digit is drawn as it stands,
// never computed nor verified: the picture shows exactly what the sheet holds.
#include <QImage>
#include <QString>
#include <functional>
#include <stdexcept>

namespace kerbo {

class Table;

// A code that cannot be drawn because one of its thirteen characters is not a digit.
// Capture catches it and stores "0000000000000" instead.
class BarcodeError : public std::runtime_error {
public:
    explicit BarcodeError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Size of the barcode picture, the size of the sheet panel's drawing area.
constexpr int kBarcodeWidth = 215;
constexpr int kBarcodeHeight = 106;

// The thirteen digits of a default code in its 17-character form (digit, blank, then four
// groups of three separated by blanks). Separators are not read. Empty when the text is
// shorter than 17 characters.
QString defaultCodeDigits(const QString &defaultCode);

// Module string of thirteen digits: 95 characters, "n" dark, "b" light (guards included).
// Throws BarcodeError when a character is not a digit or the text is not 13 long.
QString ean13Modules(const QString &digits13);

// The barcode picture of a default code in its 17-character form: 215 x 106, white, bars
// and digits in black. A null QImage when nothing is drawn (text shorter than 17
// characters, or the "no barcode" code of thirteen zeros). Throws BarcodeError on a
// character that is not a digit.
QImage barcodeImage(const QString &defaultCode);

// Redraws the barcode of the current row of `sheets` from its `GencodDefaut` into
// `ImageGencod` (stored as PNG; an empty picture when nothing is drawn). The table must
// be in Edit or Insert state; the caller posts. A code that cannot be drawn leaves the
// picture empty and rethrows BarcodeError so that the caller may replace the code.
void storeBarcodePicture(Table &sheets);

// "Make this line the default code" (double-click on a barcode line of the sheet panel):
// reduces `line` to its 13-digit default code in the 17-character form ("0000000000000" when
// it holds none) with `reduce` (by default the capture's findBarcode), stores it in
// `GencodDefaut` of the current sheet, redraws, stores the picture and posts. A code that
// cannot be drawn is stored with an empty picture.
using CodeLineReducer = std::function<QString(const QString &line)>;
void setDefaultBarcode(Table &sheets, const QString &line, const CodeLineReducer &reduce = {});

} // namespace kerbo
