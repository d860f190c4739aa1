#pragma once
// Field names of the tables, as stored on disk (docs/storage.md). Code names a field by what it
// holds; the stored name is the text.
#include <QString>

namespace kerbo::field {

// Sheets: Produits, Archives, produits2 (and the working list's copy)
inline const QString ProductName = QStringLiteral("NomProduit");
inline const QString OfferType = QStringLiteral("TyOffre");
inline const QString SheetNumber = QStringLiteral("NumOrdre");
inline const QString Created = QStringLiteral("Cree");
inline const QString Proof = QStringLiteral("Preuve");
inline const QString Offer1 = QStringLiteral("Offre1");
inline const QString Offer2 = QStringLiteral("Offre2");
inline QString piece(int n) { return QStringLiteral("Piece%1").arg(n); }       // 1 to 5
inline QString address(int n) { return QStringLiteral("Adresse%1").arg(n); }   // 1 to 6 (1 to 2 for accounts)
inline QString barcode(int n) { return QStringLiteral("Gencod%1").arg(n); }    // 1 to 4
inline const QString ClosingDate = QStringLiteral("DateLimite");
inline const QString Postage = QStringLiteral("Timbre");
inline const QString Department = QStringLiteral("Rayon");
inline const QString PriceText = QStringLiteral("PrixIndi");
inline const QString PriceEuro = QStringLiteral("PrixEuro");
inline const QString PriceFranc = QStringLiteral("PrixFranc");
inline const QString DefaultBarcode = QStringLiteral("GencodDefaut");
inline const QString Remarks = QStringLiteral("Remarques");
inline const QString ProductId = QStringLiteral("NumProduit");
inline const QString Shops = QStringLiteral("Enseigne");
inline const QString Rating = QStringLiteral("Interet");
inline const QString BarcodePicture = QStringLiteral("ImageGencod");
inline const QString Remaining = QStringLiteral("Reste");
inline const QString Identifier = QStringLiteral("Identif");

// Pictures: visuels, visuels2, visuels3, visuelstemp
inline const QString ProductPicture = QStringLiteral("VisuelProduit");

// Accounts: Comptes, ComptesOcas
inline const QString AccountNumber = QStringLiteral("Numero");
inline const QString Title = QStringLiteral("Mr");
inline const QString Name = QStringLiteral("Nom");
inline const QString Town = QStringLiteral("Ville");
inline const QString Initials = QStringLiteral("Initiales");
inline const QString Bank = QStringLiteral("Banque");
inline const QString Bank2 = QStringLiteral("Banque2");
inline const QString BankAddress1 = QStringLiteral("AdrBank1");
inline const QString BankAddress2 = QStringLiteral("AdrBank2");
inline const QString BankCode = QStringLiteral("Etablissement");
inline const QString BranchCode = QStringLiteral("Guichet");
inline const QString BankAccount = QStringLiteral("NumeroCompte");
inline const QString RibKey = QStringLiteral("Cle");
inline const QString Branch = QStringLiteral("Agence");
inline const QString Bic = QStringLiteral("Bic");
inline QString iban(int n) { return QStringLiteral("Iban%1").arg(n); } // 1 to 7, four characters each
inline const QString SpecialNumber = QStringLiteral("NumSpe");
inline const QString AccountCount = QStringLiteral("NbComptes");

// Claims: Rembours3; claim history: Memoire
inline const QString ClaimKey = QStringLiteral("NomRembours");
inline const QString SentDate = QStringLiteral("DateEnvoi");
inline const QString RefundDate = QStringLiteral("DateRembours");
inline const QString ExpectedAmount = QStringLiteral("MontantPrevu");
inline const QString RefundedAmount = QStringLiteral("MontantReel");
inline const QString LetterFile = QStringLiteral("NomFichierRTF");
inline const QString ReminderDate = QStringLiteral("DateRelance"); // the last reminder sent, added by an upgrade

// Sentences: phrase1, phrase2; links: liens; GMI parts: sor1 to sor4
inline const QString Sentence1 = QStringLiteral("Phrase1");
inline const QString Sentence2 = QStringLiteral("Phrase2");
inline const QString LinkLabel = QStringLiteral("Libelle");
inline const QString Link = QStringLiteral("Lien");
inline const QString GmiList1 = QStringLiteral("LISTE1");
inline const QString GmiList2 = QStringLiteral("LISTE2");
inline const QString GmiList3 = QStringLiteral("LISTE3");

} // namespace kerbo::field
