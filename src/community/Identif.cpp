/*
 * Derives a product identifier from the postal address of an offer's handler. addressIdentif
 * normalizes the text one character at a time, then joins six tallies: the digit sum and the
 * counts of five letter classes. The sheet helpers build that text from a record's five address
 * lines and write the identifier into Identif through edit and post. findOfferAddress cuts the
 * address out of a captured offer text.
 */
#include "Identif.h"

#include "common/OfferText.h"
#include "store/Table.h"
#include "store/Fields.h"

namespace kerbo {

namespace {

const QString kHandlerMarker = QStringLiteral("Gestionnaire");

// Lower-case accented letters of the code page folded to their base letter; capitals stay.
char16_t foldAccent(char16_t c)
{
    switch (c) {
    case u'é': case u'è': case u'ë': case u'ê': return u'e';
    case u'à': case u'â': return u'a';
    case u'ù': case u'û': return u'u';
    case u'ç': return u'c';
    case u'î': case u'ï': return u'i';
    case u'ô': return u'o';
    default: return c;
    }
}

// Removed characters are skipped before counting. Any other non-letter, non-digit (a comma, a
// period, an accented capital) falls through the class switch and counts nowhere.
bool isRemoved(char16_t c)
{
    switch (c) {
    case u' ': case u'-': case u'\x201D': case u'"': case u'/': case u'\\': case u'«': case u'»':
    case u'\'': case u'°': case u'%': case u'&':
        return true;
    default:
        return false;
    }
}

// A count below 10 gets two digits, so 0 gives "90", 3 gives "93" and 12 stays "12"; 100 or more
// writes three digits.
QString raised(int n) { return QString::number(n < 10 ? n + 90 : n); }

} // namespace

QString addressIdentif(const QString &address)
{
    int digitSum = 0, v1 = 0, v2 = 0, c1 = 0, c2 = 0, c3 = 0;
    for (QChar ch : address) {
        char16_t c = foldAccent(ch.unicode());
        if (isRemoved(c)) continue;
        if (c >= u'a' && c <= u'z') c = char16_t(c - 32);
        if (c >= u'0' && c <= u'9') {
            digitSum += c - u'0';
            continue;
        }
        switch (c) {
        case u'A': case u'I': case u'O': case u'U': case u'Y': ++v1; break;
        case u'E': ++v2; break;
        case u'B': case u'C': case u'D': case u'G': case u'J': case u'K': case u'Q': case u'T': case u'V': ++c1; break;
        case u'F': case u'H': case u'L': case u'M': case u'N': case u'R': case u'S': ++c2; break;
        case u'P': case u'W': case u'X': case u'Z': ++c3; break;
        default: break;
        }
    }
    // "12 rue" gives digit sum 3, one U, one E and one R: 93 91 91 90 91 90, i.e. "939191909190".
    return raised(digitSum) + raised(v1) + raised(v2) + raised(c1) + raised(c2) + raised(c3);
}

QString sheetAddressText(const QStringList &addressLines)
{
    if (addressLines.value(0).isEmpty()) return QString();
    QString joined;
    for (int i = 0; i < 5; ++i) {
        const QString line = addressLines.value(i);
        // Indexes 3 and 4 are Adresse4 and Adresse5; lines missing from a short list come back
        // empty from value().
        if ((i == 3 || i == 4) && has(line, kHandlerMarker)) continue;
        joined += line;
    }
    return trimBlanks(joined);
}

QString sheetIdentif(const QStringList &addressLines)
{
    return addressLines.value(0).isEmpty() ? QString() : addressIdentif(sheetAddressText(addressLines));
}

void storeSheetIdentif(Table &sheets)
{
    if (!sheets.hasField(field::Identifier)) return;
    QStringList address;
    for (int i = 1; i <= 5; ++i) {
        try {
            address << sheets.text(field::address(i));
        } catch (const StoreError &) {
            // Catching each line on its own lets one unreadable field leave the other four in the
            // identifier.
            address << QString(); // an unreadable line counts as empty
        }
    }
    sheets.edit();
    sheets.setValue(field::Identifier, sheetIdentif(address));
    sheets.post();
}

void storeEverySheetIdentif(Table &sheets)
{
    for (sheets.first(); !sheets.eof(); sheets.next()) storeSheetIdentif(sheets);
    // The cursor ends on the first record, not past the last.
    sheets.first();
}

QString findOfferAddress(const QStringList &lines)
{
    qsizetype at = -1;
    // The search starts at index 1, so a marker on the first line is never found.
    for (qsizetype k = 1; k < lines.size(); ++k) {
        if (has(sheetLine(lines, k), QStringLiteral("votre demande"))) {
            at = k;
            break;
        }
    }
    if (at < 0) return QString();
    QStringList address;
    for (int i = 1; i <= 5; ++i) address << sheetLine(lines, at + i);
    auto ends = [](const QString &l) { return has(l, kHandlerMarker) || has(l, QStringLiteral("Gencod")); };
    int kept = 5;
    // The marker line itself is dropped: a "Gencod" in the third line after the match keeps only
    // the first two.
    if (ends(address[2])) kept = 2;
    else if (ends(address[3])) kept = 3;
    else if (ends(address[4])) kept = 4;
    return QStringList(address.mid(0, kept)).join(QString());
}

} // namespace kerbo
