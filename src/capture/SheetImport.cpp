/*
 * Turns a sheet's text into a saved Produits row for one of three offer sites. Each site's capture
 * checks the text's shape and settles a name, cut to the ProductName field's width. It may check
 * memoire for earlier claims. It then makes room by removing an existing sheet of that name, and
 * finally writes the row. Questions go to a CaptureChoices: a "no" ends the capture with
 * outcome.declined and nothing written. captureSheet turns a StoreError into a refusal.
 * importSheetText is the command path: it cleans maker text, answers through OptionChoices, and
 * turns empty names and declines into refusals that name --name and --replace.
 */
#include "SheetImport.h"

#include "MakerSheet.h"
#include "QuarmelSheet.h"
#include "SheetText.h"
#include "SheetWriter.h"
#include "VintoliaSheet.h"
#include "workspace/Workspace.h"
#include "common/Locale.h"
#include "sheets/SheetLifecycle.h"
#include "store/Fields.h"
#include "common/Titles.h"

#include <QFile>
#include <QFileInfo>

namespace kerbo {

namespace {

// An offer sheet is a page of text; anything larger is not one.
constexpr qint64 kMaxSheetFileBytes = 8 * 1024 * 1024;

// Reads memoire's current record, so it is meaningful only right after a successful locate.
std::optional<ClaimHistoryHit> hitAt(Table &memoire)
{
    return ClaimHistoryHit{memoire.date(field::SentDate), memoire.text(field::Name)};
}

// Only the title and message are set; saved stays false.
ImportOutcome refused(const QString &title, const QString &message)
{
    ImportOutcome o;
    o.refusalTitle = title;
    o.refusal = message;
    return o;
}

SheetContext contextFor(Workspace &ws, const QString &name)
{
    SheetContext c;
    c.name = name;
    c.ribParDefaut = ws.accounts.ribParDefaut;
    // Today comes from the workspace clock, so the parsers and the completeness check share the
    // same day.
    c.today = ws.services().clock.today();
    // The count the current managed account carries; without any account there is none and
    // Reste stays unset.
    ws.comptes().ensureOpen();
    if (const int accounts = ws.comptes().recordCount(); accounts > 0) c.managedAccounts = accounts;
    return c;
}

// The existing-sheet check: the choice says whether the sheet is replaced (archived) or kept.
bool makeRoomFor(Workspace &ws, const QString &name, CaptureChoices &choices, ImportOutcome &outcome)
{
    Table &produits = ws.produits();
    // The lookup ignores case, so a sheet whose name differs only in case counts as existing.
    if (!produits.locate(field::ProductName, name, Table::IgnoreCase)) return true;
    if (!choices.replaceSheet(name)) {
        outcome.declined = true;
        return false;
    }
    // The old sheet is removed from Produits, both picture tables, produits2 and archives before
    // the new row is written.
    deleteSheetNamed(name, produits, ws.visuels(), ws.visuels2(), ws.produits2(), ws.archives());
    outcome.replaced = true;
    return true;
}

// A name is stored cut to its field's width, so it is looked up cut the same way: a longer
// name still finds its sheet (or its claims) instead of failing on the table's key.
QString cutToField(const Table &table, const QString &field, const QString &name)
{
    // The field name matches regardless of case; only Text fields with a positive width cut. With
    // width 40, a 50-character name keeps its first 40 characters. When no such field exists, the
    // name is unchanged.
    for (const FieldDef &f : table.fields())
        if (f.name.compare(field, Qt::CaseInsensitive) == 0 && f.type == FieldType::Text && f.width > 0)
            return name.left(f.width);
    return name;
}

QString cutName(Workspace &ws, const QString &name) { return cutToField(ws.produits(), field::ProductName, name); }

// Asks about an earlier claim; false when the user declined.
bool claimAllowed(const std::optional<ClaimHistoryHit> &hit, CaptureChoices &choices, ImportOutcome &outcome)
{
    // No earlier claim lets the capture go on without a question; an accepted claim adds its
    // warning to the outcome.
    if (!hit) return true;
    if (!choices.saveDespiteClaim(*hit)) {
        outcome.declined = true;
        return false;
    }
    outcome.warnings << claimHistoryWarning(*hit);
    return true;
}

ImportOutcome emptyName()
{
    ImportOutcome o;
    // Only the flag is set; importSheetText turns it into a refusal.
    o.emptyName = true;
    return o;
}

void saved(Workspace &ws, ImportOutcome &outcome)
{
    outcome.saved = true;
    // The name is read back from the table after writing, so it is the stored text rather than the
    // requested one.
    outcome.name = ws.produits().text(field::ProductName);
}

ImportOutcome captureMaker(Workspace &ws, const QStringList &lines, const QString &requested, CaptureChoices &choices)
{
    if (!isMakerSheet(lines)) return refused(title::Warning, kSheetNotConform);
    // Blanks around a typed name are not part of it (the table never kept trailing blanks).
    const QString name = cutName(ws, trimBlanks(requested.isEmpty() ? proposeMakerName(lines) : requested));
    if (trimBlanks(name).isEmpty()) return emptyName();
    ImportOutcome outcome;
    if (!claimAllowed(findClaimByName(ws.memoire(), name), choices, outcome)) return outcome;
    if (!makeRoomFor(ws, name, choices, outcome)) return outcome;
    writeMakerSheet(ws.produits(), lines, contextFor(ws, name));
    saved(ws, outcome);
    return outcome;
}

ImportOutcome capturePrincipal(Workspace &ws, QStringList lines, const QString &requested, CaptureChoices &choices)
{
    // Banner lines are dropped from this copy before the completeness test, and the writer sees
    // the same shortened lines.
    dropLeadingBanners(lines);
    if (!isCompleteVintoliaSheet(lines)) return refused(kSelectionIncompleteTitle, kVintoliaIncomplete);
    const bool dailyDeal = isDailyDeal(lines);
    ImportOutcome outcome;
    // Claims are looked up by offer number before any name is resolved, so a decline stops before
    // the name is settled.
    if (!claimAllowed(findClaimByNumber(ws.memoire(), vintoliaOfferNumber(lines)), choices, outcome)) return outcome;
    const QString proposed = requested.isEmpty() ? proposeVintoliaName(lines) : requested;
    const QString name = cutName(ws, resolveVintoliaName(lines, proposed));
    if (trimBlanks(name).isEmpty()) return emptyName();
    if (!makeRoomFor(ws, name, choices, outcome)) return outcome;
    writeVintoliaSheet(ws.produits(), lines, contextFor(ws, name), dailyDeal);
    saved(ws, outcome);
    return outcome;
}

ImportOutcome captureSecondary(Workspace &ws, const QStringList &lines, const QString &requested, CaptureChoices &choices)
{
    if (!isCompleteQuarmelSheet(lines, ws.services().clock.today())) return refused(kSelectionIncompleteTitle, kQuarmelIncomplete);
    // Here the name is cut but not trimmed; blanks are ignored only in the emptiness test.
    const QString name = cutName(ws, requested.isEmpty() ? quarmelName(lines) : requested);
    if (trimBlanks(name).isEmpty()) return emptyName();
    ImportOutcome outcome; // this site's capture asks nothing about earlier claims
    if (!makeRoomFor(ws, name, choices, outcome)) return outcome;
    writeQuarmelSheet(ws.produits(), lines, contextFor(ws, name));
    saved(ws, outcome);
    return outcome;
}

// The command's answers: earlier claims are only warned about; a sheet is replaced only when
// asked for on the command line.
class OptionChoices : public CaptureChoices {
public:
    explicit OptionChoices(bool replace) : m_replace(replace) {}
    bool saveDespiteClaim(const ClaimHistoryHit &) override { return true; }
    bool replaceSheet(const QString &) override { return m_replace; }

private:
    bool m_replace;
};

} // namespace

std::optional<OfferSite> offerSiteFromWord(const QString &word)
{
    // Case and surrounding whitespace are ignored; any other word gives no site.
    const QString w = word.trimmed().toLower();
    if (w == QLatin1String("fabricant")) return OfferSite::Maker;
    if (w == QLatin1String("vintolia")) return OfferSite::Principal;
    if (w == QLatin1String("quarmel")) return OfferSite::Secondary;
    return std::nullopt;
}

std::optional<ClaimHistoryHit> findClaimByName(Table &memoire, const QString &name)
{
    memoire.ensureOpen();
    const QString cut = cutToField(memoire, field::ProductName, name);
    // Cut to memoire's own width. If the cut name ends in blanks, a second search without them
    // follows: width 10 makes "Savon bio extra" into "Savon bio ", then "Savon bio" is tried.
    if (memoire.locate(field::ProductName, cut, Table::IgnoreCase)) return hitAt(memoire);
    const QString trimmed = trimRightBlanks(cut);
    if (trimmed != cut && memoire.locate(field::ProductName, trimmed, Table::IgnoreCase)) return hitAt(memoire);
    return std::nullopt;
}

std::optional<ClaimHistoryHit> findClaimByNumber(Table &memoire, const QString &offerNumber)
{
    memoire.ensureOpen();
    // The offer number must match whole, case ignored.
    if (memoire.locate(field::ProductId, offerNumber, Table::IgnoreCase)) return hitAt(memoire);
    return std::nullopt;
}

QString claimHistoryWarning(const ClaimHistoryHit &hit)
{
    // The date follows the colon with no blank in between.
    return QStringLiteral("Ce produit a déjà fait l'objet d'au moins un remboursement le :") + formatDate(hit.sentOn) +
           QStringLiteral(" sur le compte : ") + hit.accountName;
}

QString claimHistoryQuestion(const ClaimHistoryHit &hit)
{
    return claimHistoryWarning(hit) + QStringLiteral(" voulez-vous l'enregistrer ?");
}

std::optional<QString> readSheetFile(const QString &path, QString *error)
{
    // Each failure writes its message only when the caller passed an error pointer.
    auto fail = [error](const QString &message) {
        if (error) *error = message;
        return std::optional<QString>();
    };
    const QFileInfo info(path);
    if (!info.isFile()) return fail(QStringLiteral("Fichier introuvable : %1").arg(path));
    if (info.size() > kMaxSheetFileBytes)
        return fail(QStringLiteral("Le fichier %1 est trop volumineux pour une fiche (plus de 8 Mo).").arg(path));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return fail(QStringLiteral("Impossible de lire le fichier %1 : %2").arg(path, f.errorString()));
    // At most one byte over the limit is read; the second size test refuses a file that grew after
    // the first test.
    const QByteArray bytes = f.read(kMaxSheetFileBytes + 1);
    if (bytes.size() > kMaxSheetFileBytes)
        return fail(QStringLiteral("Le fichier %1 est trop volumineux pour une fiche (plus de 8 Mo).").arg(path));
    // A text never holds a NUL byte: such a file is a program, a picture or an archive.
    if (bytes.contains('\0')) return fail(QStringLiteral("Le fichier %1 n'est pas un fichier texte.").arg(path));
    return decodeSheetBytes(bytes);
}

// A StoreError from any step becomes a refusal carrying its message. An outcome with no flags set
// is returned only if the site value matches no case.
ImportOutcome captureSheet(Workspace &ws, QStringList lines, OfferSite site, const QString &name, CaptureChoices &choices)
{
    try {
        switch (site) {
        case OfferSite::Maker: return captureMaker(ws, lines, name, choices);
        case OfferSite::Principal: return capturePrincipal(ws, lines, name, choices);
        case OfferSite::Secondary: return captureSecondary(ws, lines, name, choices);
        }
    } catch (const StoreError &e) {
        return refused(title::Warning, e.message());
    }
    return {};
}

QList<Table *> captureTables(Workspace &ws)
{
    // Every table a capture may touch is opened before any capture step runs.
    const QList<Table *> tables{&ws.archives(), &ws.produits2(), &ws.visuels2(), &ws.visuels(), &ws.produits()};
    for (Table *t : tables)
        t->ensureOpen();
    return tables;
}

ImportOutcome importSheetText(Workspace &ws, const QString &text, const ImportRequest &request)
{
    // Only maker text is cleaned; other sites' lines are kept as split, blank lines included.
    QStringList lines = splitSheetLines(text);
    if (request.site == OfferSite::Maker) {
        // Pasted text, as the sheet panel cleans it.
        dropLeadingStubLines(lines);
        removeBlankLines(lines);
        prepareBlankAddressText(lines, ws.services().clock.today());
    }
    OptionChoices choices(request.replace);
    ImportOutcome outcome = captureSheet(ws, lines, request.site, request.name, choices);
    // An empty name is reported before a decline; a declined outcome here comes only from a sheet
    // that exists without --replace, since OptionChoices accepts every earlier claim.
    if (outcome.emptyName)
        return refused(title::Warning, QStringLiteral("Aucun nom de produit trouvé : indiquez-le avec --name."));
    if (outcome.declined)
        return refused(title::Warning,
                       QStringLiteral("Cet enregistrement existe déjà ! Utilisez --replace pour le remplacer."));
    return outcome;
}

} // namespace kerbo
