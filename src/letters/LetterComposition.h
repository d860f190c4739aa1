#pragma once
// The claim letter's building blocks, each computed from the chosen offer (a row of Produits),
// the chosen account (a row of Comptes or ComptesOcas) and today, and the letter put together
// from what the boxes of the letters tab hold at that moment (the user may have edited them).
// Blocks travel as the plain text of their box: lines separated by '\n'.
#include <QColor>
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

class QTextDocument;

namespace kerbo {

class SettingsFiles;
class Table;

// The texts of the tab's boxes that go into the letter.
struct LetterBlocks {
    QString dateLine;    // Memo5
    QString phrase1;     // current row of Phrase1
    QString productName; // DBEdit41
    QString phrase2;     // current row of Phrase2
    QString address;     // MemoAdresse: four lines
    QString bankDetails; // memorib: five lines
    QString barcode;     // MemoCodeBarre
    QString amountLine;  // MemoPrix
    QString enclosures;  // MemoPieces
    QString freeText;    // MemoTexteLibre
};

// The tick boxes choosing the optional blocks, in the order of params/Cases.txt.
struct LetterOptions {
    bool sender = false;      // CheckBox1 (envelope sender block)
    bool enclosures = false;  // CheckBoxPiecesJointes
    bool bankDetails = false; // CheckBoxRib
    bool barcode = false;     // CheckBoxcodebarre
    bool amountLine = false;  // CheckBoxprix
    bool operator==(const LetterOptions &) const = default;
};

// Letter layout: each line is a paragraph standing this many points in from each margin.
inline constexpr double kLetterIndentPt = 48.0;
inline constexpr double kLetterFontPt = 12.0;
inline const QString kLetterFont = QStringLiteral("Times new roman");

// Lines of a box as the letter takes them: an empty box has none, a final line break adds none.
QStringList blockLines(const QString &boxText);

// --- Account blocks (current row of Comptes or ComptesOcas) --------------------------------
// Date line: town of `townField` (from its 7th character) with a capital initial, " le ", the date.
QString dateLineFor(const QString &townField, const QDate &today);
QString accountDateLine(const Table &account, const QDate &today); // either account table
// Sender block: civility and name, two address lines, postcode and town.
QString senderBlock(const Table &account);
// The envelope's sender block: the same four lines, the first preceded by "Exp: ".
QString envelopeSenderBlock(const Table &account);
QString managedBankBlock(const Table &comptes);      // managed account's column spacing
QString occasionalBankBlock(const Table &comptesOcas); // occasional account's column spacing

// --- Offer blocks (current row of Produits) ----------------------------------------------
QString barcodeLine(const Table &produits);
QString enclosuresBlock(const Table &produits);
QString offerAddressBlock(const Table &produits);
// The postal address of the handler from the sheet's Adresse1 to Adresse6, in order: the lines
// up to the first empty one (at most five), an agent named on the third line left out.
QStringList offerAddressLines(const QStringList &addressFields);
// The amount field's text: PrixEuro in the French currency format ("2,50 €", a no-break space
// before the sign); empty when the offer has no amount.
QString shownAmount(const Table &produits);
QString shownAmount(double euros);
// The amount as the amount field shows or the user typed it ("2,50 €", "2,5", "2.50"); nothing
// when the text is not an amount, so that a typo is never taken for 0.
std::optional<double> parseAmount(const QString &shown);
QString amountLineFor(const QString &shownAmount);
// The current sentence of Phrase1 or Phrase2.
QString currentSentence(const Table &phraseTable);

// The amount typed in the amount field, stored in the offer's PrixEuro (posted); gives the new
// amount line, or nothing when the text is not an amount (then nothing is stored).
std::optional<QString> storeOfferAmount(Table &produits, const QString &typed);
// The warning for an amount that is not one (title "Attention !").
QString invalidAmountMessage(const QString &typed);

// --- All the blocks of one choice, as the letters tab fills its boxes ------------------------
struct AccountBlocks {
    QString address;     // MemoAdresse
    QString sender;      // MemoExpediteur
    QString bankDetails; // memorib
    QString dateLine;    // Memo5
};
// `occasional`: the row is one of ComptesOcas, whose bank columns are spaced differently.
AccountBlocks accountBlocksOf(const Table &account, bool occasional, const QDate &today);
struct OfferBlocks {
    QString productName;  // DBEdit41
    QString amount;       // DBEdit36, the amount field
    QString amountLine;   // MemoPrix
    QString barcode;      // MemoCodeBarre
    QString enclosures;   // MemoPieces
    QString offerAddress; // MemoAdresseOffre
};
OfferBlocks offerBlocksOf(const Table &produits);

// --- Stamp --------------------------------------------------------------------------------
inline const QString kAddStampCaption = QStringLiteral("Ajoute timbre");
inline const QString kStampAddedCaption = QStringLiteral("Timbre ajouté");
// Rounds a decimal text with a comma to cents, written back as the shortest text.
QString roundToCents(const QString &text);
// The text a single-precision amount is first written as (15 significant digits, comma).
QString floatText(float value);
// The stamp price's text from params/Timbre.txt, the file written with "0,48" when unreadable.
QString stampPrice(const SettingsFiles &settings);
void writeStampPrice(const SettingsFiles &settings, const QString &text);
// The amount after adding (or taking back) one stamp, summed in single precision and rounded
// to cents: 2,5 plus 0,48 gives "2,98", and 2,98 less 0,48 gives "2,5".
QString amountWithStamp(double euros, float stamp, bool adding);
struct StampToggle {
    bool ok = false;
    QString error;      // when !ok: why (the stamp price is not a number); nothing changed
    QString caption;    // the stamp box's new caption
    QString amount;     // rounded amount text, e.g. "2,98"
    QString amountLine; // the new amount line
};
// One click of the stamp box whose caption is `caption`: adds (or takes back) one stamp to the
// offer's PrixEuro in single precision, rounds it to cents and stores it in the current row of
// `produits`, left in edit (the next post or move stores it).
StampToggle applyStampToggle(Table &produits, const SettingsFiles &settings, const QString &caption);

// --- Free-text counters --------------------------------------------------------------------
// Lines as laid out (wrapped lines count), a final empty line not counted.
int countLines(const QTextDocument &laidOut);
// Words followed by a blank; line breaks do not separate words.
int countWords(const QString &text);

// --- Tick boxes ------------------------------------------------------------------------------
// The colour of a block's text beside its tick box: black when ticked, grey when not.
QColor blockColour(bool ticked);
LetterOptions loadLetterOptions(const SettingsFiles &settings);
void saveLetterOptions(const SettingsFiles &settings, const LetterOptions &options);

// --- The letter ---------------------------------------------------------------------------------
// Replaces the document's content with `lines`, one paragraph each, as plain text, in the letter's
// font and indents.
void writeLetterLines(QTextDocument &document, const QStringList &lines);
// Replaces the document's content with the letter, line by line, as plain text.
void fillLetter(QTextDocument &document, const LetterBlocks &blocks, const LetterOptions &options);

} // namespace kerbo
