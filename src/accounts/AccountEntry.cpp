#include "AccountEntry.h"

#include "Accounts.h"
#include "Rib.h"
#include "common/Titles.h"
#include "store/Fields.h"
#include "store/Table.h"
#include "workspace/Workspace.h"

#include <QMap>

namespace kerbo {

const QString AccountEntry::kRefused = QStringLiteral("Les donnés ne sont pas remplies correctement.");

namespace {
const QString kLaPoste = QStringLiteral("LA POSTE");
const QString kCaptionRipSimple = QStringLiteral("Formulaire saisie RIP simple");
const QString kCaptionRipInternational = QStringLiteral("Formulaire saisie RIP international");
} // namespace

AccountEntry::AccountEntry(Workspace &ws, bool international, QObject *parent)
    : QObject(parent), m_ws(ws), m_international(international)
{
    m_boxes[Civilite] = QStringLiteral("M.");
    m_boxes[Occasionnel] = QStringLiteral("Non");
    m_boxes[Banque] = kLaPoste;
    m_boxes[Banque2] = QStringLiteral("MONTPELLIER");
    m_caption = international ? QStringLiteral("Formulaire saisie RIB international") : QStringLiteral("Formulaire saisie RIB simple");
    m_branchCaption = international ? QStringLiteral("Centre CCP ou Ville de Domicilation") : QStringLiteral("Domiciliation");
}

int AccountEntry::maxLength(Box box)
{
    switch (box) {
    case CodePostal:
    case Etablissement: return 5;
    case Guichet: return 6;
    case NumeroCompte: return 11;
    case Cle: return 2;
    case Bic: return 13;
    default: return box >= Iban1 && box <= Iban7 ? 4 : 0;
    }
}

bool AccountEntry::capitals(Box box)
{
    switch (box) {
    case Nom:
    case Initiales:
    case CodePostal:
    case Ville:
    case Numero:
    case Etablissement:
    case Guichet:
    case NumeroCompte:
    case Cle: return true;
    default: return false;
    }
}

void AccountEntry::prepare(EntryVariant variant)
{
    const bool rip = variant == EntryVariant::RipSimple || variant == EntryVariant::RipInternational;
    const bool simple = variant == EntryVariant::RipSimple || variant == EntryVariant::RibSimple;
    m_caption = QStringLiteral("Formulaire saisie %1 %2").arg(rip ? QStringLiteral("RIP") : QStringLiteral("RIB"),
                                                              simple ? QStringLiteral("simple") : QStringLiteral("international"));
    m_branchCaption = rip ? QStringLiteral("Centre CCP ou ville") : QStringLiteral("Domiciliation");
    m_agencyEnabled = !rip;
    removeSampleAccount(m_ws.comptes());
    if (variant == EntryVariant::RipSimple) m_ws.comptes().last();
}

void AccountEntry::show()
{
    put(Numero, proposedNumber(m_ws.comptes()));
    setSaveEnabled(false);
}

void AccountEntry::put(Box box, const QString &text)
{
    if (m_boxes[box] == text) return;
    m_boxes[box] = text;
    emit boxChanged(box, text);
}

void AccountEntry::setSaveEnabled(bool on)
{
    if (m_saveEnabled == on) return;
    m_saveEnabled = on;
    emit saveEnabledChanged(on);
}

void AccountEntry::setText(Box box, const QString &typed)
{
    QString text = typed;
    if (maxLength(box) > 0) text.truncate(maxLength(box));
    if (capitals(box)) text = text.toUpper();
    // Emitted even when unchanged, so that a box showing lower case gets its capitals back.
    m_boxes[box] = text;
    emit boxChanged(box, text);
    if (box == Nom || box == Prenom) updateInitials();
    if (box == Etablissement || box == Guichet || box == NumeroCompte) updateKey();
    if (required(box)) updateSaveEnabled();
}

void AccountEntry::updateInitials()
{
    const QString nom = m_boxes[Nom], prenom = m_boxes[Prenom];
    put(Initiales, nom.isEmpty() || prenom.isEmpty() ? QString() : (nom.left(1) + prenom.left(1)).toUpper());
}

void AccountEntry::updateKey()
{
    put(Cle, ribKey(m_boxes[Etablissement], m_boxes[Guichet], m_boxes[NumeroCompte]));
}

bool AccountEntry::required(Box box) const
{
    switch (box) {
    case Nom:
    case Prenom:
    case Adresse1:
    case CodePostal:
    case Ville:
    case Banque:
    case Etablissement:
    case Guichet:
    case NumeroCompte: return true;
    case AdrBank1:
    case AdrBank2:
    case Bic: return m_international;
    default: return m_international && box >= Iban1 && box <= Iban7;
    }
}

void AccountEntry::updateSaveEnabled()
{
    // Once every required box is filled "Valider" stays enabled until the window is shown again.
    for (int b = 0; b < BoxCount; ++b)
        if (required(Box(b)) && m_boxes[b].isEmpty()) return;
    setSaveEnabled(true);
}

void AccountEntry::writeRow(Table &t) const
{
    static const QMap<QString, QString> civilites{{QStringLiteral("M."), QStringLiteral("M.")},
                                                  {QStringLiteral("Mme"), QStringLiteral("MME")},
                                                  {QStringLiteral("Mlle"), QStringLiteral("MLLE")}};
    // The key field cannot stay empty: an account without number is refused like a duplicate.
    if (m_boxes[Numero].trimmed().isEmpty()) throw StoreError(QStringLiteral("Numéro de compte manquant"));
    t.setValue(field::AccountNumber, m_boxes[Numero]);
    t.setValue(field::Name, m_boxes[Nom] + QLatin1Char(' ') + m_boxes[Prenom]);
    t.setValue(field::Title, civilites.value(m_boxes[Civilite], QStringLiteral("M.")));
    t.setValue(field::Initials, m_boxes[Initiales]);
    t.setValue(field::address(1), m_boxes[Adresse1]);
    t.setValue(field::address(2), m_boxes[Adresse2]);
    t.setValue(field::Town, m_boxes[CodePostal] + QLatin1Char(' ') + m_boxes[Ville]);
    bool isNumber = false;
    const int count = m_boxes[Numero].trimmed().toInt(&isNumber);
    if (isNumber) t.setValue(field::AccountCount, count);
    t.setValue(field::Bank, m_boxes[Banque]);
    t.setValue(field::Bank2, m_boxes[Banque2]);
    t.setValue(field::BankCode, m_boxes[Etablissement]);
    t.setValue(field::BranchCode, m_boxes[Guichet]);
    t.setValue(field::BankAccount, m_boxes[NumeroCompte]);
    t.setValue(field::SpecialNumber, displayedAccountNumber(m_boxes[NumeroCompte]));
    t.setValue(field::RibKey, m_boxes[Cle]);
    if (!m_international) return;
    for (int i = 0; i < 7; ++i) t.setValue(QStringLiteral("Iban%1").arg(i + 1), m_boxes[Iban1 + i]);
    t.setValue(field::Bic, m_boxes[Bic]);
    t.setValue(field::BankAddress1, m_boxes[AdrBank1]);
    t.setValue(field::BankAddress2, m_boxes[AdrBank2]);
    t.setValue(field::Branch, m_boxes[Agence]);
}

bool AccountEntry::save()
{
    const bool occasional = m_boxes[Occasionnel] == QLatin1String("Oui");
    Table &t = occasional ? m_ws.comptesOcas() : m_ws.comptes();
    try {
        t.post(); // a change pending in the change window is stored first, or kept if refused
    } catch (const StoreError &e) {
        m_ws.services().dialogs.error(e.message());
        return false;
    }
    try {
        t.append();
        writeRow(t);
        t.post();
    } catch (const StoreError &) {
        try {
            t.cancel();
        } catch (const StoreError &) {
            // nothing was posted: the refusal below is the message
        }
        m_ws.services().dialogs.message(title::Warning, kRefused, Dialogs::Icon::Warning);
        return false;
    }
    if (!occasional) {
        try {
            renumberAccounts(t);
        } catch (const StoreError &e) {
            // The account is stored; only its number waits for the next renumbering.
            m_ws.services().dialogs.error(e.message());
        }
    }
    clearBoxes();
    return true;
}

void AccountEntry::cancel()
{
    if (!m_international) clearBoxes();
}

void AccountEntry::clearBoxes()
{
    put(Civilite, QStringLiteral("M."));
    for (Box b : {Nom, Prenom, Initiales, Adresse1, Adresse2, CodePostal, Ville, Numero}) put(b, QString());
    put(Occasionnel, QStringLiteral("Non"));
    const bool rip = m_caption == kCaptionRipSimple || m_caption == kCaptionRipInternational;
    put(Banque, rip ? kLaPoste : QString());
    for (Box b : {Banque2, Etablissement, Guichet, NumeroCompte, Cle}) put(b, QString());
}

} // namespace kerbo
