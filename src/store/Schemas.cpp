#include "Schemas.h"

namespace kerbo::schemas {
namespace {

FieldDef text(const char *n, int w) { return {QString::fromLatin1(n), FieldType::Text, w}; }
FieldDef typed(const char *n, FieldType t) { return {QString::fromLatin1(n), t, 0}; }

QList<FieldDef> sheetFields()
{
    QList<FieldDef> f{text("NomProduit", 100), text("TyOffre", 3), typed("NumOrdre", FieldType::AutoNumber),
                      text("Cree", 50),        text("Preuve", 120), text("Offre1", 60), text("Offre2", 100)};
    for (int i = 1; i <= 5; ++i) f << FieldDef{QStringLiteral("Piece%1").arg(i), FieldType::Text, 50};
    f << typed("DateLimite", FieldType::Date) << text("Timbre", 40) << text("Rayon", 40) << text("PrixIndi", 50)
      << typed("PrixEuro", FieldType::Money) << text("PrixFranc", 7);
    for (int i = 1; i <= 6; ++i) f << FieldDef{QStringLiteral("Adresse%1").arg(i), FieldType::Text, 60};
    for (int i = 1; i <= 4; ++i) f << FieldDef{QStringLiteral("Gencod%1").arg(i), FieldType::Text, 60};
    f << text("GencodDefaut", 17) << typed("Remarques", FieldType::Memo) << text("NumProduit", 8)
      << text("Enseigne", 200) << typed("Interet", FieldType::Int) << typed("ImageGencod", FieldType::Picture)
      << typed("Reste", FieldType::Int);
    return f;
}

QList<IndexDef> sheetIndexes()
{
    return {{QStringLiteral("IdxNomProduit"), QStringLiteral("NomProduit"), false, true},
            {QStringLiteral("idxNumOrdre"), QStringLiteral("NumOrdre"), true, false},
            {QStringLiteral("idxDateLimite"), QStringLiteral("DateLimite"), false, true},
            {QStringLiteral("idxInteret"), QStringLiteral("Interet"), true, false}};
}

TableSchema sheetTable(const char *name, const char *file)
{
    return {QString::fromLatin1(name), QString::fromLatin1(file), TableKind::Native, sheetFields(),
            QStringLiteral("NomProduit"), sheetIndexes()};
}

TableSchema pictureTable(const char *name, const char *file)
{
    return {QString::fromLatin1(name),
            QString::fromLatin1(file),
            TableKind::Native,
            {text("NomProduit", 100), text("NumProduit", 8), typed("VisuelProduit", FieldType::Picture)},
            QStringLiteral("NomProduit"),
            {}};
}

} // namespace

FieldDef identifField() { return text("Identif", 50); }

TableSchema produits() { return sheetTable("Produits", "tables/produits.db"); }
TableSchema archives() { return sheetTable("Archives", "tables/archives.db"); }

TableSchema produits2()
{
    return {QStringLiteral("produits2"), QStringLiteral("tables/produits2.db"), TableKind::Native, sheetFields(), {}, {}};
}

TableSchema memoire()
{
    return {QStringLiteral("Memoire"),
            QStringLiteral("tables/memoire.db"),
            TableKind::Native,
            {text("NomProduit", 80), typed("DateEnvoi", FieldType::Date), text("NumProduit", 8), text("Nom", 50)},
            {},
            {}};
}

TableSchema accountTable(const QString &name, const QString &file)
{
    QList<FieldDef> f{typed("Numero", FieldType::Int), text("Nom", 50),          text("Mr", 5),
                      text("Initiales", 6),            text("Adresse1", 60),     text("Ville", 70),
                      typed("NbComptes", FieldType::Int), text("Banque", 50),    text("Etablissement", 5),
                      text("Guichet", 6),              text("NumeroCompte", 11), text("Cle", 2),
                      text("Banque2", 50),             text("Adresse2", 60),     text("NumSpe", 13)};
    for (int i = 1; i <= 7; ++i) f << FieldDef{QStringLiteral("Iban%1").arg(i), FieldType::Text, 4};
    f << text("Bic", 13) << text("AdrBank1", 60) << text("AdrBank2", 60) << text("Agence", 60);
    return {name, file, TableKind::Native, f, QStringLiteral("Numero"),
            {{QStringLiteral("idxNumero"), QStringLiteral("Numero"), true, false}}};
}

TableSchema comptes() { return accountTable(QStringLiteral("Comptes"), QStringLiteral("tables/comptes.db")); }
TableSchema comptesOcas()
{
    return accountTable(QStringLiteral("ComptesOcas"), QStringLiteral("tables/comptesocas.db"));
}

TableSchema phrase1()
{
    return {QStringLiteral("phrase1"), QStringLiteral("tables/phrase1.db"), TableKind::Native, {text("Phrase1", 120)}, {}, {}};
}

TableSchema phrase2()
{
    return {QStringLiteral("phrase2"), QStringLiteral("tables/phrase2.db"), TableKind::Native, {text("Phrase2", 120)}, {}, {}};
}

TableSchema rembours3()
{
    return {QStringLiteral("Rembours3"),
            QStringLiteral("tables/rembours3.db"),
            TableKind::Native,
            {text("NomRembours", 50), text("NomProduit", 100), text("TyOffre", 3), typed("NumOrdre", FieldType::AutoNumber),
             text("NumProduit", 8), text("Initiales", 6), typed("DateEnvoi", FieldType::Date),
             typed("DateRembours", FieldType::Date), typed("MontantPrevu", FieldType::Money),
             typed("MontantReel", FieldType::Money), text("NomFichierRTF", 50), text("Nom", 50)},
            QStringLiteral("NomRembours"),
            {{QStringLiteral("idxNomProduit"), QStringLiteral("NomProduit"), true, false},
             {QStringLiteral("idxDateEnvoi"), QStringLiteral("DateEnvoi"), true, false},
             {QStringLiteral("idxCompte"), QStringLiteral("Nom"), true, false},
             {QStringLiteral("idxMontantPrevu"), QStringLiteral("MontantPrevu"), true, false},
             {QStringLiteral("idxDateRembours"), QStringLiteral("DateRembours"), true, false},
             {QStringLiteral("idxMontantReel"), QStringLiteral("MontantReel"), true, false}}};
}

TableSchema visuels() { return pictureTable("visuels", "tables/visuels.db"); }
TableSchema visuels2() { return pictureTable("visuels2", "tables/visuels2.db"); }
TableSchema visuels3() { return pictureTable("visuels3", "tables/visuels3.db"); }
TableSchema visuelsTemp() { return pictureTable("visuelstemp", "tables/visuelstemp.db"); }

TableSchema tableListe()
{
    QList<FieldDef> f{text("NomProduit", 80), text("TyOffre", 3), typed("NumOrdre", FieldType::Int),
                      text("Cree", 50),       text("Preuve", 100), text("Offre1", 60), text("Offre2", 100)};
    for (int i = 1; i <= 5; ++i) f << FieldDef{QStringLiteral("Piece%1").arg(i), FieldType::Text, 50};
    f << typed("DateLimite", FieldType::Date) << text("Timbre", 40) << text("Rayon", 40) << text("PrixIndi", 50)
      << typed("PrixEuro", FieldType::Money) << typed("PrixFranc", FieldType::Money);
    for (int i = 1; i <= 6; ++i) f << FieldDef{QStringLiteral("Adresse%1").arg(i), FieldType::Text, 60};
    for (int i = 1; i <= 4; ++i) f << FieldDef{QStringLiteral("Gencod%1").arg(i), FieldType::Text, 60};
    f << text("GencodDefaut", 13) << typed("Remarques", FieldType::Memo) << typed("Reste", FieldType::Int)
      << text("NumProduit", 8) << text("Enseigne", 200) << typed("Interet", FieldType::Int)
      << typed("ImageGencod", FieldType::Picture);
    return {QStringLiteral("tableliste"),
            QStringLiteral("tables/tableliste.db"),
            TableKind::Native,
            f,
            QStringLiteral("NomProduit"),
            {{QStringLiteral("IdxNomProduit"), QStringLiteral("NomProduit"), true, true},
             {QStringLiteral("idxNumOrdre"), QStringLiteral("NumOrdre"), true, false},
             {QStringLiteral("idxDateLimite"), QStringLiteral("DateLimite"), false, true},
             {QStringLiteral("idxInteret"), QStringLiteral("Interet"), true, false},
             {QStringLiteral("idxRayon"), QStringLiteral("Rayon"), false, true},
             {QStringLiteral("idxEnseigne"), QStringLiteral("Enseigne"), false, true}}};
}

TableSchema liens()
{
    return {QStringLiteral("liens"), QStringLiteral("tables/liens.dbf"), TableKind::Keyless,
            {text("Libelle", 30), text("Lien", 200)}, {}, {}};
}

TableSchema sor(int n)
{
    return {QStringLiteral("sor%1").arg(n), QStringLiteral("sor/sor%1.dbf").arg(n), TableKind::Keyless,
            {text("LISTE1", 254), text("LISTE2", 254), text("LISTE3", 254)}, {}, {}};
}

} // namespace kerbo::schemas
