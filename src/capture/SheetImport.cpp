#include "SheetImport.h"

#include "MakerSheet.h"
#include "QuarmelSheet.h"
#include "SheetText.h"
#include "SheetWriter.h"
#include "VintoliaSheet.h"
#include "workspace/Workspace.h"
#include "common/Locale.h"
#include "sheets/SheetLifecycle.h"

#include <QFile>
#include <QFileInfo>

namespace kerbo {

namespace {

// An offer sheet is a page of text; anything larger is not one.
constexpr qint64 kMaxSheetFileBytes = 8 * 1024 * 1024;

std::optional<ClaimHistoryHit> hitAt(Table &memoire)
{
    return ClaimHistoryHit{memoire.date(QStringLiteral("DateEnvoi")), memoire.text(QStringLiteral("Nom"))};
}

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
    c.today = ws.services().clock.today();
    // The count the current managed account carries; without any account there is none and
    // Reste stays unset.
    if (!ws.comptes().isOpen()) ws.comptes().open();
    if (const int accounts = ws.comptes().recordCount(); accounts > 0) c.managedAccounts = accounts;
    return c;
}

// The existing-sheet check: refused without --replace, archived with it.
bool makeRoomFor(Workspace &ws, const QString &name, const ImportRequest &request, ImportOutcome &outcome)
{
    Table &produits = ws.produits();
    if (!produits.locate(QStringLiteral("NomProduit"), name, Table::IgnoreCase)) return true;
    if (!request.replace) {
        outcome = refused(QStringLiteral("Attention !"),
                          QStringLiteral("Cet enregistrement existe déjà ! Utilisez --replace pour le remplacer."));
        return false;
    }
    SupprimeFicheNommee(name, produits, ws.visuels(), ws.visuels2(), ws.produits2(), ws.archives());
    outcome.replaced = true;
    return true;
}

// A name is stored cut to its field's width, so it is looked up cut the same way: a longer
// name still finds its sheet (or its claims) instead of failing on the table's key.
QString cutToField(const Table &table, const QString &field, const QString &name)
{
    for (const FieldDef &f : table.fields())
        if (f.name.compare(field, Qt::CaseInsensitive) == 0 && f.type == FieldType::Text && f.width > 0)
            return name.left(f.width);
    return name;
}

QString cutName(Workspace &ws, const QString &name) { return cutToField(ws.produits(), QStringLiteral("NomProduit"), name); }

ImportOutcome noName()
{
    return refused(QStringLiteral("Attention !"), QStringLiteral("Aucun nom de produit trouvé : indiquez-le avec --name."));
}

ImportOutcome importMaker(Workspace &ws, const QString &text, const ImportRequest &request)
{
    const QDate today = ws.services().clock.today();
    QStringList lines = splitSheetLines(text);
    // Pasted text, as the sheet panel cleans it.
    dropLeadingStubLines(lines);
    SupprimeEspacesMemo1(lines);
    prepareBlankAddressText(lines, today);

    if (!TesteSiFiche(lines)) return refused(QStringLiteral("Attention !"), kFicheNonConforme);
    const QString name = cutName(ws, trimLeftBlanks(request.name.isEmpty() ? proposeMakerName(lines) : request.name));
    if (name.isEmpty()) return noName();

    ImportOutcome outcome;
    if (const auto hit = findClaimByName(ws.memoire(), name)) outcome.warnings << claimHistoryWarning(*hit);
    if (!makeRoomFor(ws, name, request, outcome)) return outcome;
    EcrireTableProduits(ws.produits(), lines, contextFor(ws, name));
    outcome.saved = true;
    outcome.name = ws.produits().text(QStringLiteral("NomProduit"));
    return outcome;
}

ImportOutcome importPrincipal(Workspace &ws, const QString &text, const ImportRequest &request)
{
    QStringList lines = splitSheetLines(text);
    EpureMemo1(lines);
    if (!TesteSiFiche2(lines)) return refused(kSelectionIncompleteTitle, kVintoliaIncomplete);
    const bool dailyDeal = VerifiePhotoplanvintolia(lines);

    ImportOutcome outcome;
    if (const auto hit = findClaimByNumber(ws.memoire(), RecupNumVintolia(lines)))
        outcome.warnings << claimHistoryWarning(*hit);
    const QString proposed = request.name.isEmpty() ? proposeVintoliaName(lines) : request.name;
    const QString name = cutName(ws, resolveVintoliaName(lines, proposed));
    if (name.isEmpty()) return noName();
    if (!makeRoomFor(ws, name, request, outcome)) return outcome;
    EcrireTableProduitsVintolia(ws.produits(), lines, contextFor(ws, name), dailyDeal);
    outcome.saved = true;
    outcome.name = ws.produits().text(QStringLiteral("NomProduit"));
    return outcome;
}

ImportOutcome importSecondary(Workspace &ws, const QString &text, const ImportRequest &request)
{
    const QStringList lines = splitSheetLines(text);
    if (!TesteSiFiche4(lines, ws.services().clock.today())) return refused(kQuarmelIncompleteTitle, kQuarmelIncomplete);
    const QString name = cutName(ws, request.name.isEmpty() ? quarmelName(lines) : request.name);
    if (name.isEmpty()) return noName();

    ImportOutcome outcome; // this site's capture asks nothing about earlier claims
    if (!makeRoomFor(ws, name, request, outcome)) return outcome;
    EcrireTableProduits4(ws.produits(), lines, contextFor(ws, name));
    outcome.saved = true;
    outcome.name = ws.produits().text(QStringLiteral("NomProduit"));
    return outcome;
}

} // namespace

std::optional<OfferSite> offerSiteFromWord(const QString &word)
{
    const QString w = word.trimmed().toLower();
    if (w == QLatin1String("fabricant")) return OfferSite::Maker;
    if (w == QLatin1String("vintolia")) return OfferSite::Principal;
    if (w == QLatin1String("quarmel")) return OfferSite::Secondary;
    return std::nullopt;
}

std::optional<ClaimHistoryHit> findClaimByName(Table &memoire, const QString &name)
{
    if (!memoire.isOpen()) memoire.open();
    const QString field = QStringLiteral("NomProduit");
    const QString cut = cutToField(memoire, field, name);
    if (memoire.locate(field, cut, Table::IgnoreCase)) return hitAt(memoire);
    const QString trimmed = trimRightBlanks(cut);
    if (trimmed != cut && memoire.locate(field, trimmed, Table::IgnoreCase)) return hitAt(memoire);
    return std::nullopt;
}

std::optional<ClaimHistoryHit> findClaimByNumber(Table &memoire, const QString &numProduit)
{
    if (!memoire.isOpen()) memoire.open();
    if (memoire.locate(QStringLiteral("NumProduit"), numProduit, Table::IgnoreCase)) return hitAt(memoire);
    return std::nullopt;
}

QString claimHistoryWarning(const ClaimHistoryHit &hit)
{
    return QStringLiteral("Ce produit a déjà fait l'objet d'au moins un remboursement le :") + formatDate(hit.dateEnvoi) +
           QStringLiteral(" sur le compte : ") + hit.nom;
}

QString claimHistoryQuestion(const ClaimHistoryHit &hit)
{
    return claimHistoryWarning(hit) + QStringLiteral(" voulez-vous l'enregistrer ?");
}

std::optional<QString> readSheetFile(const QString &path, QString *error)
{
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
    const QByteArray bytes = f.read(kMaxSheetFileBytes + 1);
    if (bytes.size() > kMaxSheetFileBytes)
        return fail(QStringLiteral("Le fichier %1 est trop volumineux pour une fiche (plus de 8 Mo).").arg(path));
    // A text never holds a NUL byte: such a file is a program, a picture or an archive.
    if (bytes.contains('\0')) return fail(QStringLiteral("Le fichier %1 n'est pas un fichier texte.").arg(path));
    return decodeSheetBytes(bytes);
}

ImportOutcome importSheetText(Workspace &ws, const QString &text, const ImportRequest &request)
{
    try {
        switch (request.site) {
        case OfferSite::Maker: return importMaker(ws, text, request);
        case OfferSite::Principal: return importPrincipal(ws, text, request);
        case OfferSite::Secondary: return importSecondary(ws, text, request);
        }
    } catch (const StoreError &e) {
        return refused(QStringLiteral("Attention !"), e.message());
    }
    return {};
}

} // namespace kerbo
