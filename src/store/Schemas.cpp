/*
 * Builds the TableSchema of every table from shared field lists. FieldDef aggregates are {name,
 * type, width} and TableSchema ones are {name, file, kind, fields, key field, indexes}. The list
 * order is therefore the column order handed to the table engine. Produits and Archives share
 * sheetTable, the four picture tables share pictureTable, and Comptes, ComptesOcas and any account
 * template share accountTable. Each call builds a fresh value.
 */
#include "Schemas.h"

#include "Fields.h"

namespace kerbo::schemas {
namespace {

// Width matters only for Text; typed() leaves it 0 for every other type.
FieldDef text(const QString &n, int w) { return {n, FieldType::Text, w}; }
FieldDef typed(const QString &n, FieldType t) { return {n, t, 0}; }

QList<FieldDef> sheetFields()
{
    // 7 fields here, then 5 pieces, 6 more, 6 addresses, 4 barcodes and 7 at the end, making 35,
    // with Reste last.
    QList<FieldDef> f{
        text(field::ProductName, 100), text(field::OfferType, 3), typed(field::SheetNumber, FieldType::AutoNumber),
        text(field::Created, 50),      text(field::Proof, 120),   text(field::Offer1, 60),
        text(field::Offer2, 100)};
    for (int i = 1; i <= 5; ++i) f << FieldDef{field::piece(i), FieldType::Text, 50};
    f << typed(field::ClosingDate, FieldType::Date) << text(field::Postage, 40) << text(field::Department, 40)
      << text(field::PriceText, 50) << typed(field::PriceEuro, FieldType::Money) << text(field::PriceFranc, 7);
    for (int i = 1; i <= 6; ++i) f << FieldDef{field::address(i), FieldType::Text, 60};
    for (int i = 1; i <= 4; ++i) f << FieldDef{field::barcode(i), FieldType::Text, 60};
    f << text(field::DefaultBarcode, 17) << typed(field::Remarks, FieldType::Memo) << text(field::ProductId, 8)
      << text(field::Shops, 200) << typed(field::Rating, FieldType::Int)
      << typed(field::BarcodePicture, FieldType::Picture) << typed(field::Remaining, FieldType::Int);
    return f;
}

QList<IndexDef> sheetIndexes()
{
    // Each entry is {name, field, descending, caseInsensitive}: the name index ascends ignoring
    // case, the order number and rating descend, and the closing date ascends.
    return {{QStringLiteral("IdxNomProduit"), field::ProductName, false, true},
            {QStringLiteral("idxNumOrdre"), field::SheetNumber, true, false},
            {QStringLiteral("idxDateLimite"), field::ClosingDate, false, true},
            {QStringLiteral("idxInteret"), field::Rating, true, false}};
}

TableSchema sheetTable(const char *name, const char *file)
{
    // Keyed on the product name, with the four sheet indexes.
    return {QString::fromLatin1(name), QString::fromLatin1(file),
            TableKind::Native,         sheetFields(),
            field::ProductName,        sheetIndexes()};
}

TableSchema pictureTable(const char *name, const char *file)
{
    // Three fields keyed on the product name and no index; visuels, visuels2, visuels3 and
    // visuelstemp differ only in name and file.
    return {
        QString::fromLatin1(name),
        QString::fromLatin1(file),
        TableKind::Native,
        {text(field::ProductName, 100), text(field::ProductId, 8), typed(field::ProductPicture, FieldType::Picture)},
        field::ProductName,
        {}};
}

} // namespace

// Neither field appears in the lists below; a table gets it only through its upgrade.
FieldDef identifierField() { return text(field::Identifier, 50); }
FieldDef reminderDateField() { return typed(field::ReminderDate, FieldType::Date); }

TableSchema produits() { return sheetTable("Produits", "tables/produits.db"); }
TableSchema archives() { return sheetTable("Archives", "tables/archives.db"); }

TableSchema produits2()
{
    // The autonumber order number is kept even though this table has no key.
    return {
        QStringLiteral("produits2"), QStringLiteral("tables/produits2.db"), TableKind::Native, sheetFields(), {}, {}};
}

TableSchema memoire()
{
    // The product name is 80 wide here, against 100 in the sheets.
    return {QStringLiteral("Memoire"),
            QStringLiteral("tables/memoire.db"),
            TableKind::Native,
            {text(field::ProductName, 80), typed(field::SentDate, FieldType::Date), text(field::ProductId, 8),
             text(field::Name, 50)},
            {},
            {}};
}

TableSchema accountTable(const QString &name, const QString &file)
{
    // The two address fields are not adjacent: Adresse1 follows Initiales and Adresse2 follows
    // Banque2, as the list order is the column order.
    QList<FieldDef> f{typed(field::AccountNumber, FieldType::Int),
                      text(field::Name, 50),
                      text(field::Title, 5),
                      text(field::Initials, 6),
                      text(field::address(1), 60),
                      text(field::Town, 70),
                      typed(field::AccountCount, FieldType::Int),
                      text(field::Bank, 50),
                      text(field::BankCode, 5),
                      text(field::BranchCode, 6),
                      text(field::BankAccount, 11),
                      text(field::RibKey, 2),
                      text(field::Bank2, 50),
                      text(field::address(2), 60),
                      text(field::SpecialNumber, 13)};
    // Seven four-character parts hold the IBAN, 28 characters in all.
    for (int i = 1; i <= 7; ++i) f << FieldDef{field::iban(i), FieldType::Text, 4};
    f << text(field::Bic, 13) << text(field::BankAddress1, 60) << text(field::BankAddress2, 60)
      << text(field::Branch, 60);
    // 26 fields in all (15, then 7 IBAN parts, then 4 more), keyed on the account number, a plain
    // Int, with one descending index on it.
    return {name,
            file,
            TableKind::Native,
            f,
            field::AccountNumber,
            {{QStringLiteral("idxNumero"), field::AccountNumber, true, false}}};
}

TableSchema comptes() { return accountTable(QStringLiteral("Comptes"), QStringLiteral("tables/comptes.db")); }
TableSchema comptesOcas()
{
    return accountTable(QStringLiteral("ComptesOcas"), QStringLiteral("tables/comptesocas.db"));
}

TableSchema phrase1()
{
    // phrase1 and phrase2 each hold one 120-wide text column with no key or index; only the field
    // name differs.
    return {QStringLiteral("phrase1"),
            QStringLiteral("tables/phrase1.db"),
            TableKind::Native,
            {text(field::Sentence1, 120)},
            {},
            {}};
}

TableSchema phrase2()
{
    return {QStringLiteral("phrase2"),
            QStringLiteral("tables/phrase2.db"),
            TableKind::Native,
            {text(field::Sentence2, 120)},
            {},
            {}};
}

TableSchema rembours3()
{
    // Keyed on the claim key, with the order number again an autonumber. All six indexes descend
    // and none ignores case; idxCompte is on the Nom field.
    return {QStringLiteral("Rembours3"),
            QStringLiteral("tables/rembours3.db"),
            TableKind::Native,
            {text(field::ClaimKey, 50), text(field::ProductName, 100), text(field::OfferType, 3),
             typed(field::SheetNumber, FieldType::AutoNumber), text(field::ProductId, 8), text(field::Initials, 6),
             typed(field::SentDate, FieldType::Date), typed(field::RefundDate, FieldType::Date),
             typed(field::ExpectedAmount, FieldType::Money), typed(field::RefundedAmount, FieldType::Money),
             text(field::LetterFile, 50), text(field::Name, 50)},
            field::ClaimKey,
            {{QStringLiteral("idxNomProduit"), field::ProductName, true, false},
             {QStringLiteral("idxDateEnvoi"), field::SentDate, true, false},
             {QStringLiteral("idxCompte"), field::Name, true, false},
             {QStringLiteral("idxMontantPrevu"), field::ExpectedAmount, true, false},
             {QStringLiteral("idxDateRembours"), field::RefundDate, true, false},
             {QStringLiteral("idxMontantReel"), field::RefundedAmount, true, false}}};
}

TableSchema visuels() { return pictureTable("visuels", "tables/visuels.db"); }
TableSchema visuels2() { return pictureTable("visuels2", "tables/visuels2.db"); }
TableSchema visuels3() { return pictureTable("visuels3", "tables/visuels3.db"); }
TableSchema visuelsTemp() { return pictureTable("visuelstemp", "tables/visuelstemp.db"); }

// Close to sheetFields, still 35 fields, with these differences: the order number is a plain Int,
// Preuve is 100 wide, PrixFranc is Money, and Reste comes right after Remarques. The name index
// also descends here, and two more indexes cover the department and the shops.
TableSchema tableListe()
{
    // The name as wide as the sheets' own, so that two long names never meet on the key once
    // cut; the default code in its 17-character form, blanks included.
    QList<FieldDef> f{
        text(field::ProductName, 100), text(field::OfferType, 3), typed(field::SheetNumber, FieldType::Int),
        text(field::Created, 50),     text(field::Proof, 100),   text(field::Offer1, 60),
        text(field::Offer2, 100)};
    for (int i = 1; i <= 5; ++i) f << FieldDef{field::piece(i), FieldType::Text, 50};
    f << typed(field::ClosingDate, FieldType::Date) << text(field::Postage, 40) << text(field::Department, 40)
      << text(field::PriceText, 50) << typed(field::PriceEuro, FieldType::Money)
      << typed(field::PriceFranc, FieldType::Money);
    for (int i = 1; i <= 6; ++i) f << FieldDef{field::address(i), FieldType::Text, 60};
    for (int i = 1; i <= 4; ++i) f << FieldDef{field::barcode(i), FieldType::Text, 60};
    f << text(field::DefaultBarcode, 17) << typed(field::Remarks, FieldType::Memo)
      << typed(field::Remaining, FieldType::Int) << text(field::ProductId, 8) << text(field::Shops, 200)
      << typed(field::Rating, FieldType::Int) << typed(field::BarcodePicture, FieldType::Picture);
    // Keyed on the product name, like the sheets.
    return {QStringLiteral("tableliste"),
            QStringLiteral("tables/tableliste.db"),
            TableKind::Native,
            f,
            field::ProductName,
            {{QStringLiteral("IdxNomProduit"), field::ProductName, true, true},
             {QStringLiteral("idxNumOrdre"), field::SheetNumber, true, false},
             {QStringLiteral("idxDateLimite"), field::ClosingDate, false, true},
             {QStringLiteral("idxInteret"), field::Rating, true, false},
             {QStringLiteral("idxRayon"), field::Department, false, true},
             {QStringLiteral("idxEnseigne"), field::Shops, false, true}}};
}

TableSchema liens()
{
    // Two text fields, the label 30 wide and the link 200.
    return {QStringLiteral("liens"),
            QStringLiteral("tables/liens.dbf"),
            TableKind::Keyless,
            {text(field::LinkLabel, 30), text(field::Link, 200)},
            {},
            {}};
}

TableSchema sor(int n)
{
    // Any n is formatted in: sor(2) gives table sor2 at sor/sor2.dbf, a folder apart from tables/.
    return {QStringLiteral("sor%1").arg(n),
            QStringLiteral("sor/sor%1.dbf").arg(n),
            TableKind::Keyless,
            {text(field::GmiList1, 254), text(field::GmiList2, 254), text(field::GmiList3, 254)},
            {},
            {}};
}

} // namespace kerbo::schemas
