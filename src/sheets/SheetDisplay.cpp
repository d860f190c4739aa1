/*
 * Decides what the sheet panels show beside the fields. bannerForProof walks an ordered rule
 * table, finds the first rule whose key is a substring of the proof, and returns a text and
 * colour. The rating helpers clamp the rating to 1..20: boundRating only sets the value, while
 * keepRatingInBounds edits and posts a stored row itself. The pickers write into a row already in
 * Edit or Insert, and the offer kind also sets its type code and second line. The sort helpers
 * turn a SheetSort into an index name and captions.
 */
#include "SheetDisplay.h"

#include "store/Fields.h"
#include "store/Table.h"

namespace kerbo {

namespace {

const QColor kRed(255, 0, 0);
// bannerForProof checks a rule's colour against this value to swap in kUnverified, so any other
// rule given this colour would lose its own banner.
const QColor kOrange(255, 119, 0);
const QColor kGreen(0, 128, 0);

// This is also the third proof choice; it holds "non vérifiées", so choosing it shows itself, in
// orange.
const QString kUnverified = QStringLiteral(
    "Attention ! Modalités non vérifiées par nos soins. Contrôlez les modalités dans votre magasin !");

} // namespace

ProofBanner bannerForProof(const QString &proof)
{
    struct Rule {
        const char *contains;
        const char *banner; // nullptr: the proof itself
        QColor colour;
    };
    // Order matters: the first rule is checked before "non vérifiées", so a proof holding both is
    // shown red. "Preuve d'achat spécifique non nécessaire" does not contain "spécifique
    // nécessaire", so it reaches the green rule.
    static const Rule rules[] = {
        {"magasin ! Il semble",
         "Attention ! Modalités non vérifiées par nos soins. Contrôlez les modalités dans votre magasin ! Il semble "
         "qu'une preuve d'achat spécifique soit nécessaire. ",
         kRed},
        {"Votre achat doit obligatoirement mentionner", nullptr, kRed},
        {"Produit non porteur de l'offre", nullptr, kRed},
        {"non vérifiées", nullptr, kOrange},
        {"spécifique nécessaire", "Attention ! Preuve d'achat spécifique nécessaire. ", kRed},
        {"Preuve d'achat spécifique non nécessaire", "Preuve d'achat spécifique non nécessaire", kGreen},
        {"Preuve d'achat spécifique indispensable", "Preuve d'achat spécifique indispensable", kRed},
    };
    for (const Rule &r : rules) {
        // The keys hold accented letters, so they are read as UTF-8 before the search.
        const QString key = QString::fromUtf8(r.contains);
        if (!proof.contains(key)) continue;
        if (r.colour == kOrange) return {kUnverified, r.colour};
        return {r.banner ? QString::fromUtf8(r.banner) : proof, r.colour};
    }
    // For example, "Aucune preuve d'achat spécifique n'est réclamée." matches no key and is shown
    // in black.
    return {proof, QColor(Qt::black)};
}

void boundRating(Table &sheets)
{
    const QString field = field::Rating;
    if (sheets.isNull(field)) return;
    const int rating = sheets.integer(field);
    // For example, 0 becomes 1 and 25 becomes 20; the field is written only when the value
    // changes.
    const int bounded = std::clamp(rating, 1, 20);
    if (bounded != rating) sheets.setValue(field, bounded);
}

void keepRatingInBounds(Table &sheets)
{
    if (!sheets.isOpen()) return;
    // A new row is bounded in place and not posted; whoever stores it posts.
    if (sheets.state() == Table::State::Insert) {
        boundRating(sheets);
        return;
    }
    if (sheets.isEmpty()) return;
    const int rating = sheets.integer(field::Rating);
    const int bounded = std::clamp(rating, 1, 20);
    // A null rating is written even when its read value is in range, so an empty stored rating is
    // filled.
    if (bounded == rating && !sheets.isNull(field::Rating)) return;
    sheets.edit();
    sheets.setValue(field::Rating, bounded);
    sheets.post();
}

QStringList proofChoices()
{
    return {QStringLiteral("Attention ! Preuve d'achat spécifique nécessaire."),
            QStringLiteral("Aucune preuve d'achat spécifique n'est réclamée."), kUnverified};
}

QStringList offerKindChoices()
{
    return {QStringLiteral("1er achat remboursé"), QStringLiteral("Satisfait ou remboursé"),
            QStringLiteral("Offre partiellement remboursée"), QStringLiteral("Bon plan")};
}

void applyProof(Table &sheets, const QString &proof)
{
    sheets.setValue(field::Proof, proof);
}

void applyOfferKind(Table &sheets, const QString &kind)
{
    sheets.setValue(field::Offer1, kind);
    const QStringList kinds = offerKindChoices();
    QString offerType;
    // The three choices map to "ODR", "SOR" and "PAR"; any other text leaves the type empty.
    if (kind == kinds[0]) offerType = QStringLiteral("ODR");
    else if (kind == kinds[1]) offerType = QStringLiteral("SOR");
    else if (kind == kinds[2]) offerType = QStringLiteral("PAR");
    // A bon plan has no kind of its own: an earlier pick's kind must not stay on it.
    sheets.setValue(field::OfferType, offerType);
    // Only "Satisfait ou remboursé" gets the prompt line; every other kind clears it.
    sheets.setValue(field::Offer2, kind == kinds[1] ? QStringLiteral("Donnez vos motifs en :") : QString());
}

QImage sheetPicture(const Table &sheets, Table &visuels)
{
    const QString productId = sheets.text(field::ProductId);
    // Returns before opening visuels, so a sheet without an id never touches that table.
    if (productId.isEmpty()) return {};
    visuels.ensureOpen();
    const QList<QVariantList> rows = visuels.query(
        QStringLiteral("SELECT VisuelProduit FROM visuels WHERE kfold(NumProduit) = kfold(?) LIMIT 1"), {productId});
    QImage picture;
    // Data that is not a readable image leaves the picture null, the same as no row.
    if (!rows.isEmpty()) picture.loadFromData(rows.first().value(0).toByteArray());
    return picture;
}

QRect remarksGeometry(bool hasDocuments, int left, int width)
{
    return hasDocuments ? QRect(left, 475, width, 185) : QRect(left, 140, width, 513);
}

QString sortIndex(SheetSort sort)
{
    switch (sort) {
    case SheetSort::Newest: return QStringLiteral("idxNumOrdre");
    case SheetSort::Alphabetical: return QStringLiteral("idxNomProduit");
    case SheetSort::Urgent: return QStringLiteral("idxDateLimite");
    case SheetSort::Rating: return QStringLiteral("idxInteret");
    }
    // Reached only by a value outside the enum; callers get an empty name.
    return {};
}

QString webCaption(SheetSort sort)
{
    switch (sort) {
    case SheetSort::Newest: return QStringLiteral("   Offres (nouveautés)");
    case SheetSort::Alphabetical: return QStringLiteral("   Offres (alphabétique)");
    case SheetSort::Urgent: return QStringLiteral("   Offres (urgentes)");
    case SheetSort::Rating: break;
    }
    return {};
}

QString productsCaption(SheetSort sort)
{
    switch (sort) {
    case SheetSort::Newest: return QStringLiteral("   Liste des offres (nouveautés)");
    case SheetSort::Alphabetical: return QStringLiteral("   Liste des offres (alphabétique)");
    case SheetSort::Urgent: return QStringLiteral("   Liste des offres (urgentes)");
    case SheetSort::Rating: return QStringLiteral("   Liste des offres (par côte)");
    }
    return {};
}

} // namespace kerbo
