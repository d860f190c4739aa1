#pragma once
// Capture without a window: the checks the capture runs on an offer text (acceptance rules of
// its site, product name, earlier claims, existing sheet) and the parser of that site, for
// offer texts kept in files. No network: no picture is fetched and nothing is shared.
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace kerbo {

class Table;
class Workspace;

enum class OfferSite {
    Maker,     // the maker's sheets and pasted texts in their layout
    Principal, // Vintolia
    Secondary, // Quarmel
};

// "fabricant", "vintolia", "quarmel" (ignoring case); nothing for another word.
std::optional<OfferSite> offerSiteFromWord(const QString &word);

// An earlier claim for a product, from the claim history.
struct ClaimHistoryHit {
    QDate sentOn;
    QString accountName;
};
// By product name ignoring case, then by the name stripped of its trailing blanks.
std::optional<ClaimHistoryHit> findClaimByName(Table &memoire, const QString &name);
// By offer number ignoring case (principal partner site).
std::optional<ClaimHistoryHit> findClaimByNumber(Table &memoire, const QString &offerNumber);
// The capture's question about an earlier claim, and its first half used as a warning.
QString claimHistoryQuestion(const ClaimHistoryHit &hit);
QString claimHistoryWarning(const ClaimHistoryHit &hit);

inline const QString kReplaceQuestion = QStringLiteral("Cet enregistrement existe déjà ! Voulez-vous le remplacer ?");

// A sheet file's text: UTF-8, or Windows-1252 when the bytes are not valid UTF-8. Nothing,
// with a French message, when the file cannot be read, is too large or is no text at all.
std::optional<QString> readSheetFile(const QString &path, QString *error);

struct ImportRequest {
    OfferSite site = OfferSite::Maker;
    QString name;         // the name to give; empty: the site's name proposal
    bool replace = false; // replace a sheet of the same name (it goes to the archives)
};

struct ImportOutcome {
    bool saved = false;
    QString name;         // the name saved
    bool replaced = false;
    QString refusal;      // why nothing was saved, in French
    QString refusalTitle;
    QStringList warnings; // saved all the same (earlier claims)
    bool declined = false; // a question was answered No (or the claim history had to be made)
    bool emptyName = false;
};

// How the capture's two questions are answered: by the user in the program, by the command's
// options in kerbo-import.
class CaptureChoices {
public:
    virtual ~CaptureChoices() = default;
    // An earlier claim for this product exists: true to save the sheet all the same.
    virtual bool saveDespiteClaim(const ClaimHistoryHit &hit) = 0;
    // A sheet of this name exists: true to replace it (it goes to the archives).
    virtual bool replaceSheet(const QString &name) = 0;
};

// The capture of one offer text of a site, as the program and kerbo-import share it: the
// site's acceptance rule, the name (`name`, or the site's proposal when empty), the claim
// history, the existing sheet, the parser and the table. `lines` is the text as the user left
// it (a maker's text already cleaned by the sheet panel).
ImportOutcome captureSheet(Workspace &ws, QStringList lines, OfferSite site, const QString &name,
                           CaptureChoices &choices);

// Every table a capture writes (the sheet; on a replacement the archives, the undo buffers and
// the pictures), opened, in the order their writes are made safe when they are committed
// together: the copies before the tables they are taken from, the sheets last.
QList<Table *> captureTables(Workspace &ws);

// Runs the capture of one offer text into the working folder's tables (open, upgraded).
ImportOutcome importSheetText(Workspace &ws, const QString &text, const ImportRequest &request);

} // namespace kerbo
