/*
 * Builds the text blocks of a claim letter from the account and offer records and edits the
 * offer's refund amount, either as typed or shifted by a stamp price. It keeps the letter's tick
 * boxes and the stamp price in params files and counts the free text's lines and words. Blocks
 * travel as box texts with one line break per line: boxText makes them and blockLines splits them
 * back. fillLetter turns the caller's LetterBlocks and LetterOptions into a list of lines that
 * writeLetterLines writes into the document. Only storeOfferAmount and applyStampToggle change a
 * record, and only the current Produits row.
 */
#include "LetterComposition.h"

#include "common/Locale.h"
#include "store/Fields.h"
#include "store/SettingsFiles.h"
#include "store/StoreError.h"
#include "store/Table.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <cmath>

namespace kerbo {
namespace {

// Five lines, each «oui» or «non», for sender, enclosures, bank details, barcode and amount line,
// in that order.
const QString kCasesFile = QStringLiteral("params/Cases.txt");
// One line holding the stamp price with a decimal comma. kTimbreDefaut is the fallback.
const QString kTimbreFile = QStringLiteral("params/Timbre.txt");
const QString kTimbreDefaut = QStringLiteral("0,48");
const QString kOui = QStringLiteral("oui");
const QString kNon = QStringLiteral("non");

// A field that cannot be read leaves its line empty; the other lines are still built.
QString textOf(const Table &table, const QString &name)
{
    try {
        return table.text(name);
    } catch (const StoreError &) {
        return QString();
    }
}

// A box filled line by line ends each line with a line break, as a memo does, so that trailing
// empty lines (an enclosure block's last enclosures) survive the way back through blockLines.
QString boxText(const QStringList &lines)
{
    QString text;
    // For example, {«a», ""} gives «a\n\n», which blockLines turns back into «a» and one empty
    // line.
    for (const QString &l : lines) text += l + QLatin1Char('\n');
    return text;
}

QString spaces(int n) { return QString(n, QLatin1Char(' ')); }

// Only a to z and A to Z shift by 32; accented letters keep their case.
QChar asciiUpper(QChar c) { return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ? QChar(c.unicode() - 32) : c; }
QChar asciiLower(QChar c) { return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ? QChar(c.unicode() + 32) : c; }

QStringList senderLines(const Table &account)
{
    // An empty name blanks the whole first line, title included.
    const QString name = textOf(account, field::Name);
    const QString first = name.isEmpty() ? QString() : textOf(account, field::Title) + QLatin1Char(' ') + name;
    return {first, textOf(account, field::address(1)), textOf(account, field::address(2)),
            textOf(account, field::Town)};
}

QString ribBlock(const Table &account, const QString &header, int gapAfterEtablissement)
{
    // The gaps are fixed, so each value's column shifts with the length of the value before it.
    // Only the gap after the bank code differs between the two layouts.
    const QString values = spaces(4) + textOf(account, field::BankCode) + spaces(gapAfterEtablissement)
                           + textOf(account, field::BranchCode) + spaces(14)
                           + textOf(account, field::BankAccount) + spaces(13)
                           + textOf(account, field::RibKey);
    return boxText({textOf(account, field::Bank), textOf(account, field::Bank2), spaces(3),
                    header, values});
}

// A box meant to hold one line still gives the letter one line when empty.
QStringList lineBox(const QString &boxText)
{
    QStringList lines = blockLines(boxText);
    if (lines.isEmpty()) lines << QString();
    return lines;
}

} // namespace

QStringList blockLines(const QString &boxText)
{
    // Empty text gives no lines at all, not one empty line.
    if (boxText.isEmpty()) return {};
    QString text = boxText;
    // CRLF is replaced first, because otherwise each one would become two breaks. Lone CR and the
    // Unicode line and paragraph separators follow.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'))
        .replace(QChar::ParagraphSeparator, QLatin1Char('\n'))
        .replace(QChar::LineSeparator, QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    // Only the one empty piece after a final break is dropped: «a\r\nb\r\n» gives «a» and «b»,
    // while «a\n\n» keeps «a» and an empty line.
    if (lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// --- Account blocks -------------------------------------------------------------------------

QString dateLineFor(const QString &townField, const QDate &today)
{
    // Ville holds the postcode, a blank and the town: the town starts at the seventh character.
    QString town = townField.mid(6, 30);
    // The whole town is upper-cased so that its first letter is a capital, then the rest is
    // lowered: «75001 paris» gives «Paris le …». An empty town leaves « le » and the date.
    for (QChar &c : town) c = asciiUpper(c);
    QString line;
    if (!town.isEmpty()) {
        line += town.at(0);
        QString rest = town.mid(1, 30);
        for (QChar &c : rest) c = asciiLower(c);
        line += rest;
    }
    return line + QStringLiteral(" le ") + formatDate(today);
}

QString accountDateLine(const Table &account, const QDate &today)
{
    return dateLineFor(textOf(account, field::Town), today);
}

QString senderBlock(const Table &account) { return boxText(senderLines(account)); }

QString envelopeSenderBlock(const Table &account)
{
    QStringList lines = senderLines(account);
    // «Exp: » is added even when the first line is empty for want of a name.
    lines[0].prepend(QStringLiteral("Exp: "));
    return boxText(lines);
}

QString managedBankBlock(const Table &comptes)
{
    return ribBlock(comptes,
                    QStringLiteral("Etablissement") + spaces(14) + QStringLiteral("Guichet") + spaces(13)
                        + QStringLiteral("Numero compte") + spaces(11) + QStringLiteral("Cle"),
                    21);
}

QString occasionalBankBlock(const Table &comptesOcas)
{
    return ribBlock(comptesOcas,
                    QStringLiteral("Etablissement") + spaces(9) + QStringLiteral("Guichet") + spaces(10)
                        + QStringLiteral("Numero compte") + spaces(9) + QStringLiteral("Cle"),
                    20);
}

// --- Offer blocks -----------------------------------------------------------------------------

QString barcodeLine(const Table &produits)
{
    return QStringLiteral("Code barre : ") + textOf(produits, field::DefaultBarcode);
}

QString enclosuresBlock(const Table &produits)
{
    QStringList lines;
    // The heading depends on the first enclosure only, but all five enclosure lines are always
    // written, empty ones included; boxText's line breaks keep them.
    if (!textOf(produits, field::piece(1)).isEmpty()) lines << QStringLiteral("Pièces jointes:");
    for (int i = 1; i <= 5; ++i) lines << textOf(produits, QStringLiteral("Piece%1").arg(i));
    return boxText(lines);
}

QStringList offerAddressLines(const QStringList &addressFields)
{
    QString a[7];
    // a[1] to a[6] hold fields 1 to 6, and a[0] stays empty so that indexes match field numbers.
    for (int i = 1; i <= 6; ++i) a[i] = SettingsFiles::line(addressFields, i - 1);
    // A handler's agent named on the third line is not part of the postal address.
    if (a[3].contains(QStringLiteral("Gestionnaire"))) a[3].clear();
    // The address ends at its first gap, and never runs past five lines.
    int n = 1;
    while (n < 5 && !a[n + 1].isEmpty()) ++n;
    // The first line is always kept, even when empty. With «A», «B», «Gestionnaire X», «D», the
    // third line is cleared, n stops at 2, and only «A» and «B» remain.
    QStringList lines;
    for (int i = 1; i <= n; ++i) lines << a[i];
    return lines;
}

QString offerAddressBlock(const Table &produits)
{
    QStringList fields;
    for (int i = 1; i <= 6; ++i) fields << textOf(produits, QStringLiteral("Adresse%1").arg(i));
    // The leading blank puts one empty line above the recipient's address.
    return boxText(QStringList{QStringLiteral(" ")} + offerAddressLines(fields));
}

QString shownAmount(double euros) { return frenchLocale().toCurrencyString(euros); }

QString shownAmount(const Table &produits)
{
    try {
        // A null price shows as an empty amount rather than zero; a price that cannot be read does
        // the same.
        if (produits.isNull(field::PriceEuro)) return QString();
        return shownAmount(produits.money(field::PriceEuro));
    } catch (const StoreError &) {
        return QString();
    }
}

std::optional<double> parseAmount(const QString &shown)
{
    QString t = shown;
    // The euro sign goes first, then every blank, then the comma becomes a dot: «1 234,50 €»
    // becomes «1234.50», or 1234.5.
    t.remove(QChar(0x20AC));
    // Blanks of every width: the currency format's no-break space, the group separator's narrow
    // one, and whatever the user typed.
    t.remove(QRegularExpression(QStringLiteral("[\\s\\x{00A0}\\x{202F}]")));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    // Only an optional sign and digits with at most one dot pass. «1.234,5», which becomes
    // «1.234.5», is refused, and so is «2 euros».
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    if (!number.match(t).hasMatch()) return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

QString amountLineFor(const QString &shownAmount)
{
    return QStringLiteral("Montant du remboursement : ") + shownAmount;
}

std::optional<QString> storeOfferAmount(Table &produits, const QString &typed)
{
    const std::optional<double> amount = parseAmount(typed);
    // Nothing is stored for text that is not an amount or when Produits has no current record.
    if (!amount || !produits.isOpen() || produits.recNo() < 0) return std::nullopt;
    produits.edit();
    produits.setValue(field::PriceEuro, *amount);
    // The record is posted before the line is built, so the line shows the value read back from
    // the record.
    produits.post();
    return amountLineFor(shownAmount(produits));
}

QString invalidAmountMessage(const QString &typed)
{
    return QStringLiteral("« %1 » n'est pas un montant : tapez par exemple 2,50.").arg(typed.trimmed());
}

AccountBlocks accountBlocksOf(const Table &account, bool occasional, const QDate &today)
{
    return {senderBlock(account), envelopeSenderBlock(account),
            occasional ? occasionalBankBlock(account) : managedBankBlock(account), accountDateLine(account, today)};
}

OfferBlocks offerBlocksOf(const Table &produits)
{
    const QString amount = shownAmount(produits);
    return {textOf(produits, field::ProductName), amount, amountLineFor(amount), barcodeLine(produits),
            enclosuresBlock(produits), offerAddressBlock(produits)};
}

QString currentSentence(const Table &phraseTable) { return textOf(phraseTable, phraseTable.name()); }

// --- Stamp ------------------------------------------------------------------------------------

QString floatText(float value)
{
    // Widened to double, a single-precision sum shows its binary residue ("2,51999998092651"),
    // which the rounding to cents then takes away.
    QString s = QString::number(double(value), 'g', 15);
    // The 'g' format switches to an exponent at extreme magnitudes. Such values are rewritten in
    // fixed notation with trailing zeros trimmed, so roundToCents sees only digits and a comma.
    if (s.contains(QLatin1Char('e'))) {
        s = QString::number(double(value), 'f', 15);
        if (s.contains(QLatin1Char('.'))) {
            while (s.endsWith(QLatin1Char('0'))) s.chop(1);
            if (s.endsWith(QLatin1Char('.'))) s.chop(1);
        }
    }
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

QString roundToCents(const QString &text)
{
    const int comma = text.indexOf(QLatin1Char(','));
    // With no decimals, «3» gives «3,00».
    if (comma < 0) return text + QStringLiteral(",00");
    QString whole = text.left(comma);
    const bool negative = whole.startsWith(QLatin1Char('-'));
    if (negative) whole.remove(0, 1);
    bool ok = true;
    const qint64 units = whole.isEmpty() ? 0 : whole.toLongLong(&ok);
    // A whole part that is not a number is returned unchanged.
    if (!ok || units < 0) return text;
    const QString decimals = text.mid(comma + 1);
    auto digit = [&](int i) { return i < decimals.size() && decimals.at(i).isDigit() ? decimals.at(i).digitValue() : 0; };
    // The third decimal rounds the magnitude, so that a negative amount rounds like its opposite.
    qint64 cents = units * 100 + digit(0) * 10 + digit(1) + (digit(2) >= 5 ? 1 : 0);
    // Decimals past the third are ignored: «2,51999998092651» gives 200 + 50 + 1 + 1 = 252 cents,
    // shown as «2,52».
    QString s = QString::number(cents / 100);
    const int rest = int(cents % 100);
    // A final zero decimal is dropped: 250 cents gives «2,5», 200 gives «2», and 205 gives «2,05».
    if (rest % 10 == 0 && rest != 0)
        s += QLatin1Char(',') + QString::number(rest / 10);
    else if (rest != 0)
        s += QLatin1Char(',') + QStringLiteral("%1").arg(rest, 2, 10, QLatin1Char('0'));
    // A negative amount that rounds to zero loses its sign: «-0,004» gives «0».
    return negative && cents != 0 ? QLatin1Char('-') + s : s;
}

QString stampPrice(const SettingsFiles &settings)
{
    return SettingsFiles::line(settings.readWithDefault(kTimbreFile, {kTimbreDefaut}), 0);
}

void writeStampPrice(const SettingsFiles &settings, const QString &text) { settings.write(kTimbreFile, {text}); }

QString amountWithStamp(double euros, float stamp, bool adding)
{
    // The sum or difference is taken in single precision, which causes the residue that floatText
    // shows and roundToCents removes.
    const float amountLine = float(euros);
    return roundToCents(floatText(adding ? amountLine + stamp : amountLine - stamp));
}

StampToggle applyStampToggle(Table &produits, const SettingsFiles &settings, const QString &caption)
{
    StampToggle result;
    if (!produits.isOpen() || produits.recNo() < 0) return result; // no offer: nothing to add to
    const QString stampText = stampPrice(settings);
    // Decimal comma only: a dot would be taken for a group separator by some readers.
    static const QRegularExpression decimal(QStringLiteral("^[+-]?(\\d+(,\\d*)?|,\\d+)$"));
    QString number = stampText.trimmed();
    // The text must match before its comma becomes a dot for toFloat. «0,48» passes, while «0.48»
    // or an empty line gives the error, which quotes the text as read.
    bool ok = decimal.match(number).hasMatch();
    const float stamp = ok ? number.replace(QLatin1Char(','), QLatin1Char('.')).toFloat(&ok) : 0.0f;
    if (!ok) {
        result.error = QStringLiteral("« %1 » n'est pas un nombre décimal correct.").arg(stampText);
        return result;
    }
    // The add caption adds the stamp and switches the button to kStampAddedCaption. Any other
    // caption subtracts the stamp and switches the button back to the add caption.
    const bool adding = caption == kAddStampCaption;
    result.amount = amountWithStamp(produits.money(field::PriceEuro), stamp, adding);
    result.caption = adding ? kStampAddedCaption : kAddStampCaption;
    produits.edit();
    // The record is put in edit and given the rounded amount parsed back from its text; no post
    // follows here, unlike in storeOfferAmount.
    produits.setValue(field::PriceEuro, parseAmount(result.amount).value_or(0.0));
    result.amountLine = amountLineFor(result.amount + QStringLiteral(" €"));
    result.ok = true;
    return result;
}

// --- Free-text counters -------------------------------------------------------------------------

int countLines(const QTextDocument &laidOut)
{
    int lines = 0;
    for (QTextBlock b = laidOut.begin(); b.isValid(); b = b.next()) {
        // The empty block after a final line break is skipped, so «a\n» counts one line. A block
        // with no layout or no lines yet counts as one.
        const bool lastEmpty = !b.next().isValid() && b.text().isEmpty();
        if (lastEmpty) break;
        const QTextLayout *layout = b.layout();
        lines += (layout && layout->lineCount() > 0) ? layout->lineCount() : 1;
    }
    return lines;
}

int countWords(const QString &text)
{
    // The run starts as if the text followed a blank; only the blank after a word counts it.
    int words = 0;
    int run = 1;
    // Only the plain space separates words, and a word counts only when a space follows it: «un
    // deux trois» gives 2, and so does «un  deux ».
    for (const QChar c : text) {
        if (c == QLatin1Char(' ')) {
            if (run >= 2) ++words;
            run = 1;
        } else {
            ++run;
        }
    }
    return words;
}

// --- Tick boxes ---------------------------------------------------------------------------------

QColor blockColour(bool ticked) { return ticked ? QColor(0, 0, 0) : QColor(128, 128, 128); }

LetterOptions loadLetterOptions(const SettingsFiles &settings)
{
    LetterOptions options;
    const std::optional<QStringList> lines = settings.read(kCasesFile);
    // A missing file gets the defaults written, and this call returns the unticked options without
    // reading them back.
    if (!lines) {
        // The defaults are written for the next showing; this one shows nothing ticked.
        saveLetterOptions(settings, options);
        return options;
    }
    // Only a line that is exactly «oui» ticks its box; any other text, or a missing line, leaves
    // the box clear.
    auto ticked = [&](int n) { return SettingsFiles::line(*lines, n) == kOui; };
    options.sender = ticked(0);
    options.enclosures = ticked(1);
    options.bankDetails = ticked(2);
    options.barcode = ticked(3);
    options.amountLine = ticked(4);
    return options;
}

void saveLetterOptions(const SettingsFiles &settings, const LetterOptions &options)
{
    // While the file cannot be read, the defaults «oui, oui, non, non, non» are written instead of
    // `options`.
    if (!settings.read(kCasesFile)) {
        settings.write(kCasesFile, {kOui, kOui, kNon, kNon, kNon});
        return;
    }
    auto word = [&](bool on) { return on ? kOui : kNon; };
    settings.write(kCasesFile, {word(options.sender), word(options.enclosures), word(options.bankDetails),
                                word(options.barcode), word(options.amountLine)});
}

// --- The letter -------------------------------------------------------------------------------------

void writeLetterLines(QTextDocument &document, const QStringList &lines)
{
    // Clearing drops the earlier letter. The explicit character format then keeps any old bold,
    // italic or underline out of the new text.
    document.clear();
    QFont font(kLetterFont);
    font.setPointSizeF(kLetterFontPt);
    document.setDefaultFont(font);

    QTextBlockFormat paragraph;
    paragraph.setLeftMargin(kLetterIndentPt);
    paragraph.setRightMargin(kLetterIndentPt);
    paragraph.setTextIndent(0);
    QTextCharFormat chars;
    chars.setFontFamilies({kLetterFont});
    chars.setFontPointSize(kLetterFontPt);
    chars.setFontWeight(QFont::Normal);
    chars.setFontItalic(false);
    chars.setFontUnderline(false);

    QTextCursor cursor(&document);
    cursor.setBlockFormat(paragraph);
    cursor.setBlockCharFormat(chars);
    cursor.setCharFormat(chars);
    bool first = true;
    // Text only: whatever a line holds ("<b>", "&", braces) stays as typed.
    auto add = [&](const QString &line) {
        // The first line goes into the block that clear() leaves, and each later line opens a new
        // one. So n lines give n paragraphs with no empty one at the end.
        if (!first) cursor.insertBlock(paragraph, chars);
        first = false;
        cursor.insertText(line, chars);
    };
    for (const QString &line : lines) add(line);
}

void fillLetter(QTextDocument &document, const LetterBlocks &blocks, const LetterOptions &options)
{
    QStringList letter;
    auto add = [&letter](const QString &line) { letter << line; };
    auto addAll = [&letter](const QStringList &lines) { letter << lines; };
    const QString blank = QStringLiteral(" ");

    // The fixed opening is a line of nine spaces, three blank lines, the date, and two more blanks
    // before the phrases.
    add(spaces(9));
    addAll({blank, blank, blank});
    addAll(lineBox(blocks.dateLine));
    addAll({blank, blank});
    addAll(lineBox(blocks.phrase1));
    addAll(lineBox(blocks.productName));
    addAll(lineBox(blocks.phrase2));
    add(blank);
    const QStringList sender = blockLines(blocks.address);
    // Always exactly four sender lines, taken by index, whatever the address box holds.
    for (int i = 0; i < 4; ++i) add(SettingsFiles::line(sender, i));
    // Each optional section follows one blank line, in the order bank details, barcode, amount,
    // enclosures. Bank details and enclosures may add no line at all, while barcode and amount
    // keep one through lineBox.
    if (options.bankDetails) {
        add(blank);
        addAll(blockLines(blocks.bankDetails));
    }
    if (options.barcode) {
        add(blank);
        addAll(lineBox(blocks.barcode));
    }
    if (options.amountLine) {
        add(blank);
        addAll(lineBox(blocks.amountLine));
    }
    if (options.enclosures) {
        add(blank);
        addAll(blockLines(blocks.enclosures));
    }
    add(blank);
    addAll(blockLines(blocks.freeText));
    writeLetterLines(document, letter);
}

} // namespace kerbo
