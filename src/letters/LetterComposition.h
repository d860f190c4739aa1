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
    QString villeDate;  // Memo5
    QString phrase1;    // current row of Phrase1
    QString nomProduit; // DBEdit41
    QString phrase2;    // current row of Phrase2
    QString adresse;    // MemoAdresse: four lines
    QString rib;        // memorib: five lines
    QString codeBarre;  // MemoCodeBarre
    QString prix;       // MemoPrix
    QString pieces;     // MemoPieces
    QString texteLibre; // MemoTexteLibre
};

// The tick boxes choosing the optional blocks, in the order of params/Cases.txt.
struct LetterOptions {
    bool expediteur = false; // CheckBox1 (envelope sender block)
    bool pieces = false;     // CheckBoxPiecesJointes
    bool rib = false;        // CheckBoxRib
    bool codeBarre = false;  // CheckBoxcodebarre
    bool prix = false;       // CheckBoxprix
    bool operator==(const LetterOptions &) const = default;
};

// Letter layout: each line is a paragraph standing this many points in from each margin.
inline constexpr double kLetterIndentPt = 48.0;
inline constexpr double kLetterFontPt = 12.0;
inline const QString kLetterFont = QStringLiteral("Times new roman");

// Lines of a box as the letter takes them: an empty box has none, a final line break adds none.
QStringList blockLines(const QString &boxText);

// --- Account blocks (current row of Comptes or ComptesOcas) --------------------------------
// Date line: town of `ville` (from its 7th character) with a capital initial, " le ", the date.
QString VilleDate(const QString &ville, const QDate &today);
QString MajVilleDate(const Table &account, const QDate &today); // either account table
// Sender block: civility and name, two address lines, postcode and town.
QString majMemoAdresse(const Table &account);
// The envelope's sender block: the same four lines, the first preceded by "Exp: ".
QString majMemoExpediteur(const Table &account);
QString majMemoRib(const Table &comptes);      // managed account's column spacing
QString majMemoRib2(const Table &comptesOcas); // occasional account's column spacing

// --- Offer blocks (current row of Produits) ----------------------------------------------
QString majMemoCodeBarre(const Table &produits);
QString majMemoPieces(const Table &produits);
QString majMemoAdresseOffre(const Table &produits);
// The amount field's text: PrixEuro in the French currency format ("2,50 €", a no-break space
// before the sign); empty when the offer has no amount.
QString montantAffiche(const Table &produits);
QString montantAffiche(double euros);
// The amount as the amount field shows or the user typed it ("2,50 €", "2,5", "2.50"); nothing
// when the text is not an amount, so that a typo is never taken for 0.
std::optional<double> lireMontant(const QString &shown);
QString majMemoPrix(const QString &montantAffiche);
// The current sentence of Phrase1 or Phrase2.
QString phraseCourante(const Table &phraseTable);

// The amount typed in the amount field, stored in the offer's PrixEuro (posted); gives the new
// amount line, or nothing when the text is not an amount (then nothing is stored).
std::optional<QString> EnregistreMontant(Table &produits, const QString &typed);
// The warning for an amount that is not one (title "Attention !").
QString messageMontantInvalide(const QString &typed);

// --- All the blocks of one choice, as the letters tab fills its boxes ------------------------
struct AccountBlocks {
    QString adresse;    // MemoAdresse
    QString expediteur; // MemoExpediteur
    QString rib;        // memorib
    QString villeDate;  // Memo5
};
// `occasionnel`: the row is one of ComptesOcas, whose bank columns are spaced differently.
AccountBlocks blocsCompte(const Table &account, bool occasionnel, const QDate &today);
struct OfferBlocks {
    QString nomProduit;   // DBEdit41
    QString montant;      // DBEdit36, the amount field
    QString prix;         // MemoPrix
    QString codeBarre;    // MemoCodeBarre
    QString pieces;       // MemoPieces
    QString adresseOffre; // MemoAdresseOffre
};
OfferBlocks blocsOffre(const Table &produits);

// --- Stamp --------------------------------------------------------------------------------
inline const QString kAjouteTimbre = QStringLiteral("Ajoute timbre");
inline const QString kTimbreAjoute = QStringLiteral("Timbre ajouté");
// Rounds a decimal text with a comma to cents, written back as the shortest text.
QString EnleveDecimale(const QString &text);
// The text a single-precision amount is first written as (15 significant digits, comma).
QString texteDecimal(float value);
// The stamp price's text from params/Timbre.txt, the file written with "0,48" when unreadable.
QString AfficheTimbre(const SettingsFiles &settings);
void MajTimbre(const SettingsFiles &settings, const QString &text);
// The amount after adding (or taking back) one stamp, summed in single precision and rounded
// to cents: 2,5 plus 0,48 gives "2,98", and 2,98 less 0,48 gives "2,5".
QString montantTimbre(double prixEuro, float timbre, bool ajoute);
struct StampToggle {
    bool ok = false;
    QString error;   // when !ok: why (the stamp price is not a number); nothing changed
    QString caption; // the stamp box's new caption
    QString montant; // rounded amount text, e.g. "2,98"
    QString prix;    // the new amount line
};
// One click of the stamp box whose caption is `caption`: adds (or takes back) one stamp to the
// offer's PrixEuro in single precision, rounds it to cents and stores it in the current row of
// `produits`, left in edit (the next post or move stores it).
StampToggle AjouteTimbre(Table &produits, const SettingsFiles &settings, const QString &caption);

// --- Free-text counters --------------------------------------------------------------------
// Lines as laid out (wrapped lines count), a final empty line not counted.
int CompteLignes(const QTextDocument &laidOut);
// Words followed by a blank; line breaks do not separate words.
int CompteMots(const QString &text);

// --- Tick boxes ------------------------------------------------------------------------------
// The colour of a block's text beside its tick box: black when ticked, grey when not.
QColor couleurBloc(bool ticked);
LetterOptions ChargeParametresCourrier(const SettingsFiles &settings);
void SauveParametresCourrier(const SettingsFiles &settings, const LetterOptions &options);

// --- The letter ---------------------------------------------------------------------------------
// Replaces the document's content with the letter, line by line, as plain text.
void MajRichEdit(QTextDocument &document, const LetterBlocks &blocks, const LetterOptions &options);

} // namespace kerbo
