#include "SheetDisplay.h"

#include "store/Table.h"

namespace kerbo {

namespace {

const QColor kRed(255, 0, 0);
const QColor kOrange(255, 119, 0);
const QColor kGreen(0, 128, 0);

const QString kUnverified = QStringLiteral(
    "Attention ! Modalités non vérifiées par nos soins. Contrôlez les modalités dans votre magasin !");

} // namespace

ProofBanner MajMemoPreuve(const QString &preuve)
{
    struct Rule {
        const char *contains;
        const char *banner; // nullptr: the proof itself
        QColor colour;
    };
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
        const QString key = QString::fromUtf8(r.contains);
        if (!preuve.contains(key)) continue;
        if (r.colour == kOrange) return {kUnverified, r.colour};
        return {r.banner ? QString::fromUtf8(r.banner) : preuve, r.colour};
    }
    return {preuve, QColor(Qt::black)};
}

void boundRating(Table &sheets)
{
    const QString field = QStringLiteral("Interet");
    if (sheets.isNull(field)) return;
    const int rating = sheets.integer(field);
    const int bounded = std::clamp(rating, 1, 20);
    if (bounded != rating) sheets.setValue(field, bounded);
}

void DBEdit48Exit(Table &sheets)
{
    if (!sheets.isOpen()) return;
    if (sheets.state() == Table::State::Insert) {
        boundRating(sheets);
        return;
    }
    if (sheets.isEmpty()) return;
    const int rating = sheets.integer(QStringLiteral("Interet"));
    const int bounded = std::clamp(rating, 1, 20);
    if (bounded == rating && !sheets.isNull(QStringLiteral("Interet"))) return;
    sheets.edit();
    sheets.setValue(QStringLiteral("Interet"), bounded);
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

void ComboBox2Change(Table &sheets, const QString &proof)
{
    sheets.setValue(QStringLiteral("Preuve"), proof);
}

void ComboBox3Change(Table &sheets, const QString &kind)
{
    sheets.setValue(QStringLiteral("Offre1"), kind);
    const QStringList kinds = offerKindChoices();
    QString tyOffre;
    if (kind == kinds[0]) tyOffre = QStringLiteral("ODR");
    else if (kind == kinds[1]) tyOffre = QStringLiteral("SOR");
    else if (kind == kinds[2]) tyOffre = QStringLiteral("PAR");
    // A bon plan has no kind of its own: an earlier pick's kind must not stay on it.
    sheets.setValue(QStringLiteral("TyOffre"), tyOffre);
    sheets.setValue(QStringLiteral("Offre2"), kind == kinds[1] ? QStringLiteral("Donnez vos motifs en :") : QString());
}

QImage AfficheVisuel(const Table &sheets, Table &visuels)
{
    const QString numProduit = sheets.text(QStringLiteral("NumProduit"));
    if (numProduit.isEmpty()) return {};
    if (!visuels.isOpen()) visuels.open();
    const QList<QVariantList> rows = visuels.query(
        QStringLiteral("SELECT VisuelProduit FROM visuels WHERE kfold(NumProduit) = kfold(?) LIMIT 1"), {numProduit});
    QImage picture;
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
