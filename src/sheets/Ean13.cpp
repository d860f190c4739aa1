#include "Ean13.h"

#include "BarcodeDigits.h"
#include "store/Fields.h"

#include "common/OfferText.h"
#include "store/Table.h"

#include <cstring>

namespace kerbo {

namespace {

// The three code sets of the EAN-13 standard, one 7-module pattern per digit, "n" dark and
// "b" light: set A (odd parity, left half), set B (even parity, left half), set C (right half).
const char *const kSetA[10] = {"bbbnnbn", "bbnnbbn", "bbnbbnn", "bnnnnbn", "bnbbbnn",
                               "bnnbbbn", "bnbnnnn", "bnnnbnn", "bnnbnnn", "bbbnbnn"};
const char *const kSetB[10] = {"bnbbnnn", "bnnbbnn", "bbnnbnn", "bnbbbbn", "bbnnnbn",
                               "bnnnbbn", "bbbbnbn", "bbnbbbn", "bbbnbbn", "bbnbnnn"};
const char *const kSetC[10] = {"nnnbbnb", "nnbbnnb", "nnbnnbb", "nbbbbnb", "nbnnnbb",
                               "nbbnnnb", "nbnbbbb", "nbbbnbb", "nbbnbbb", "nnnbnbb"};
// Which set each left-half digit takes, chosen by the first digit: "a" set A, "b" set B.
const char *const kParity[10] = {"aaaaaa", "aababb", "aabbab", "aabbba", "abaabb",
                                 "abbaab", "abbbaa", "ababab", "ababba", "abbaba"};

// Positions (from 0) of the thirteen digits in the 17-character form; 1, 5, 9 and 13 are
// separators and are never read.
constexpr int kDigitPositions[13] = {0, 2, 3, 4, 6, 7, 8, 10, 11, 12, 14, 15, 16};

int digitAt(const QString &code, int i)
{
    const QChar c = code.at(i);
    if (c < QLatin1Char('0') || c > QLatin1Char('9'))
        throw BarcodeError(QStringLiteral("Le code-barres « %1 » contient un caractère qui n'est pas un chiffre : « %2 ».")
                               .arg(code, c));
    return c.unicode() - '0';
}

// Guard modules (start, centre, end) are the long bars.
bool isGuardModule(int module) // from 0
{
    return module < 3 || (module >= 45 && module < 50) || module >= 92;
}

// Bars: one 2-pixel column per module from x = 15, guards down to y = 97, digits to y = 88
// (end points excluded): a dark module darkens the columns x - 1 and x. Written straight into
// the grey rows, the very pixels a painter's filled rectangles give, at a fraction of the cost:
// one row of all the bars and one of the guards alone, copied down.
void drawBars(QImage &image, const QString &modules)
{
    constexpr int kTop = 2, kDigitsBottom = 88, kGuardsBottom = 97;
    const int width = image.width();
    uchar *bars = image.scanLine(kTop);
    uchar *guards = image.scanLine(kDigitsBottom);
    int x = 15;
    for (int m = 0; m < modules.size(); ++m, x += 2) {
        if (modules.at(m) != QLatin1Char('n')) continue; // light: the white ground
        bars[x - 1] = bars[x] = 0;
        if (isGuardModule(m)) guards[x - 1] = guards[x] = 0;
    }
    for (int y = kTop + 1; y < kDigitsBottom; ++y) std::memcpy(image.scanLine(y), bars, size_t(width));
    for (int y = kDigitsBottom + 1; y < kGuardsBottom; ++y) std::memcpy(image.scanLine(y), guards, size_t(width));
}

} // namespace

QString defaultCodeDigits(const QString &defaultCode)
{
    if (defaultCode.size() < 17) return QString();
    QString code;
    for (int pos : kDigitPositions) code += defaultCode.at(pos);
    return code;
}

QString ean13Modules(const QString &digits13)
{
    if (digits13.size() != 13)
        throw BarcodeError(QStringLiteral("Le code-barres « %1 » n'a pas treize chiffres.").arg(digits13));
    int d[13];
    for (int i = 0; i < 13; ++i) d[i] = digitAt(digits13, i);

    QString modules = QStringLiteral("nbn") + QString(42, QLatin1Char('b')) + QStringLiteral("bnbnb") +
                      QString(42, QLatin1Char('b')) + QStringLiteral("nbn");
    const char *parity = kParity[d[0]];
    for (int i = 0; i < 6; ++i) {
        const char *pattern = parity[i] == 'a' ? kSetA[d[i + 1]] : kSetB[d[i + 1]];
        modules.replace(3 + 7 * i, 7, QString::fromLatin1(pattern));
    }
    for (int i = 0; i < 6; ++i) modules.replace(50 + 7 * i, 7, QString::fromLatin1(kSetC[d[i + 7]]));
    return modules;
}

QImage barcodeImage(const QString &defaultCode)
{
    if (defaultCode == kNoBarcodeText) return QImage();
    const QString digits = defaultCodeDigits(defaultCode);
    if (digits.isEmpty() || digits == kNoBarcodeText) return QImage();
    const QString modules = ean13Modules(digits);

    // Black, white and the grey edges of the digits: a grey picture is smaller to store and
    // quicker to encode. The very same pixels as drawn in colour and converted, without
    // converting the whole picture (which cost more than the drawing).
    QImage image(kBarcodeWidth, kBarcodeHeight, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    drawBars(image, modules);
    barcode::drawDigits(image, digits);
    return image;
}

void storeBarcodePicture(Table &sheets)
{
    QString code = kNoBarcodeText;
    try {
        if (!sheets.isNull(field::DefaultBarcode)) code = sheets.text(field::DefaultBarcode);
    } catch (const StoreError &) {
        // A table without the field draws no barcode.
    }
    sheets.setPicture(field::BarcodePicture, QImage());
    // A code that cannot be drawn leaves the picture empty; the caller decides what to store.
    sheets.setPicture(field::BarcodePicture, barcodeImage(code));
}

void setDefaultBarcode(Table &sheets, const QString &line, const CodeLineReducer &reduce)
{
    QString code = reduce ? reduce(line) : findBarcode(line);
    if (code.isEmpty()) code = kNoBarcodeText;
    sheets.edit();
    sheets.setValue(field::DefaultBarcode, code);
    sheets.post();
    sheets.edit();
    try {
        storeBarcodePicture(sheets);
    } catch (const BarcodeError &) {
        // The code stays as the user chose it; the sheet simply shows no barcode.
    }
    sheets.post();
}

} // namespace kerbo
