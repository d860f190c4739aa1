/*
 * Holds the new-account form as an array of texts indexed by Box and turns it into a new row of
 * Comptes or ComptesOcas. setText truncates and capitalizes what is typed, derives the initials
 * and the RIB key from their source boxes, and re-checks the required boxes to enable Valider.
 * prepare() sets the captions for one of four form variants, and show() proposes the next account
 * number. save() appends the row, fills it with writeRow and renumbers regular accounts. Every
 * change to a box goes out through boxChanged.
 */
#include "AccountEntry.h"

#include "Accounts.h"
#include "Rib.h"
#include "common/Titles.h"
#include "store/Fields.h"
#include "store/Table.h"
#include "workspace/Workspace.h"

#include <QMap>

namespace kerbo {

// Shown when append, writeRow or post fails inside save().
const QString AccountEntry::kRefused = QStringLiteral("Les donnés ne sont pas remplies correctement.");

namespace {
// clearBoxes compares m_caption with the two RIP captions to tell the variant, and puts LA POSTE
// back as the bank only for a RIP form.
const QString kLaPoste = QStringLiteral("LA POSTE");
const QString kCaptionRipSimple = QStringLiteral("Formulaire saisie RIP simple");
const QString kCaptionRipInternational = QStringLiteral("Formulaire saisie RIP international");
} // namespace

AccountEntry::AccountEntry(Workspace &ws, bool international, QObject *parent)
    : QObject(parent), m_ws(ws), m_international(international)
{
    m_boxes[Civility] = QStringLiteral("M.");
    m_boxes[Occasional] = QStringLiteral("Non");
    m_boxes[Bank] = kLaPoste;
    m_boxes[BankPlace] = QStringLiteral("MONTPELLIER");
    // Until prepare() runs, the caption names a RIB, so clearBoxes treats the form as a RIB and
    // empties the bank box.
    m_caption = international ? QStringLiteral("Formulaire saisie RIB international") : QStringLiteral("Formulaire saisie RIB simple");
    m_branchCaption = international ? QStringLiteral("Centre CCP ou Ville de Domicilation") : QStringLiteral("Domiciliation");
}

int AccountEntry::maxLength(Box box)
{
    switch (box) {
    case Postcode:
    case BankCode: return 5;
    case BranchCode: return 6;
    case AccountNumber: return 11;
    case Key: return 2;
    case Bic: return 13;
    // Zero means no limit, since setText truncates only for a positive length; each IBAN box holds
    // four characters.
    default: return box >= Iban1 && box <= Iban7 ? 4 : 0;
    }
}

bool AccountEntry::capitals(Box box)
{
    switch (box) {
    case Surname:
    case Initials:
    case Postcode:
    case Town:
    case Number:
    case BankCode:
    case BranchCode:
    case AccountNumber:
    case Key: return true;
    default: return false;
    }
}

void AccountEntry::prepare(EntryVariant variant)
{
    const bool rip = variant == EntryVariant::RipSimple || variant == EntryVariant::RipInternational;
    const bool simple = variant == EntryVariant::RipSimple || variant == EntryVariant::RibSimple;
    // For EntryVariant::RipInternational this gives "Formulaire saisie RIP international", one of
    // the captions clearBoxes recognizes as a RIP.
    m_caption = QStringLiteral("Formulaire saisie %1 %2").arg(rip ? QStringLiteral("RIP") : QStringLiteral("RIB"),
                                                              simple ? QStringLiteral("simple") : QStringLiteral("international"));
    m_branchCaption = rip ? QStringLiteral("Centre CCP ou ville") : QStringLiteral("Domiciliation");
    m_agencyEnabled = !rip;
    removeSampleAccount(m_ws.comptes());
    if (variant == EntryVariant::RipSimple) m_ws.comptes().last();
}

void AccountEntry::show()
{
    // The number goes through put, not setText, so it is neither truncated nor capitalized and
    // does not re-check the required boxes. Valider is then off until a required box is typed in
    // again with all of them filled.
    put(Number, proposedNumber(m_ws.comptes()));
    setSaveEnabled(false);
}

void AccountEntry::put(Box box, const QString &text)
{
    // Emits only on a real change, unlike setText.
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
    // Truncation comes before capitals: "75001x" typed in Postcode keeps "75001", and "dupont"
    // typed in Surname is stored as "DUPONT".
    if (maxLength(box) > 0) text.truncate(maxLength(box));
    if (capitals(box)) text = text.toUpper();
    // Emitted even when unchanged, so that a box showing lower case gets its capitals back.
    m_boxes[box] = text;
    emit boxChanged(box, text);
    if (box == Surname || box == FirstName) updateInitials();
    // The key is recomputed from all three bank codes whichever of them changed.
    if (box == BankCode || box == BranchCode || box == AccountNumber) updateKey();
    if (required(box)) updateSaveEnabled();
}

void AccountEntry::updateInitials()
{
    const QString surname = m_boxes[Surname], firstName = m_boxes[FirstName];
    // A surname "Martin" and a first name "paul" give "MP"; if either box is empty, the initials
    // are cleared.
    put(Initials, surname.isEmpty() || firstName.isEmpty() ? QString() : (surname.left(1) + firstName.left(1)).toUpper());
}

void AccountEntry::updateKey()
{
    put(Key, ribKey(m_boxes[BankCode], m_boxes[BranchCode], m_boxes[AccountNumber]));
}

bool AccountEntry::required(Box box) const
{
    switch (box) {
    case Surname:
    case FirstName:
    case Address1:
    case Postcode:
    case Town:
    case Bank:
    case BankCode:
    case BranchCode:
    case AccountNumber: return true;
    case BankAddress1:
    case BankAddress2:
    // The bank address, BIC and IBAN boxes are required only in the international form.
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
    // Maps the form's civility to the stored title; any other text is stored as "M.".
    static const QMap<QString, QString> civilities{{QStringLiteral("M."), QStringLiteral("M.")},
                                                  {QStringLiteral("Mme"), QStringLiteral("MME")},
                                                  {QStringLiteral("Mlle"), QStringLiteral("MLLE")}};
    // The key field cannot stay empty: an account without number is refused like a duplicate.
    if (m_boxes[Number].trimmed().isEmpty()) throw StoreError(QStringLiteral("Numéro de compte manquant"));
    t.setValue(field::AccountNumber, m_boxes[Number]);
    // Surname and first name are joined with one space, and Town below joins postcode and town the
    // same way, so "34000" and "MONTPELLIER" are stored as "34000 MONTPELLIER".
    t.setValue(field::Name, m_boxes[Surname] + QLatin1Char(' ') + m_boxes[FirstName]);
    t.setValue(field::Title, civilities.value(m_boxes[Civility], QStringLiteral("M.")));
    t.setValue(field::Initials, m_boxes[Initials]);
    t.setValue(field::address(1), m_boxes[Address1]);
    t.setValue(field::address(2), m_boxes[Address2]);
    t.setValue(field::Town, m_boxes[Postcode] + QLatin1Char(' ') + m_boxes[Town]);
    bool isNumber = false;
    // AccountCount is set only when the trimmed number reads as an integer: " 12 " gives 12, while
    // "A12" leaves the field unset.
    const int count = m_boxes[Number].trimmed().toInt(&isNumber);
    if (isNumber) t.setValue(field::AccountCount, count);
    t.setValue(field::Bank, m_boxes[Bank]);
    t.setValue(field::Bank2, m_boxes[BankPlace]);
    t.setValue(field::BankCode, m_boxes[BankCode]);
    t.setValue(field::BranchCode, m_boxes[BranchCode]);
    t.setValue(field::BankAccount, m_boxes[AccountNumber]);
    t.setValue(field::SpecialNumber, displayedAccountNumber(m_boxes[AccountNumber]));
    t.setValue(field::RibKey, m_boxes[Key]);
    if (!m_international) return;
    // Iban1 to Iban7 are consecutive boxes, so Iban1 + i lines up with the fields iban(1) to
    // iban(7).
    for (int i = 0; i < 7; ++i) t.setValue(field::iban(i + 1), m_boxes[Iban1 + i]);
    t.setValue(field::Bic, m_boxes[Bic]);
    t.setValue(field::BankAddress1, m_boxes[BankAddress1]);
    t.setValue(field::BankAddress2, m_boxes[BankAddress2]);
    t.setValue(field::Branch, m_boxes[Branch]);
}

bool AccountEntry::save()
{
    const bool occasional = m_boxes[Occasional] == QLatin1String("Oui");
    // The Occasional box, "Oui" or "Non", picks ComptesOcas or Comptes.
    Table &t = occasional ? m_ws.comptesOcas() : m_ws.comptes();
    try {
        t.post(); // a change pending in the change window is stored first, or kept if refused
    } catch (const StoreError &e) {
        // The boxes are left as typed, and false tells the window that nothing was stored.
        m_ws.services().dialogs.error(e.message());
        return false;
    }
    try {
        t.append();
        // writeRow throws on an empty number, so that case also ends in the catch below.
        writeRow(t);
        t.post();
    } catch (const StoreError &) {
        // Cancel drops the half-written appended row. A failure of the cancel itself is swallowed,
        // so the user sees only the warning.
        try {
            t.cancel();
        } catch (const StoreError &) {
            // nothing was posted: the refusal below is the message
        }
        m_ws.services().dialogs.message(title::Warning, kRefused, Dialogs::Icon::Warning);
        return false;
    }
    // Only accounts of Comptes are renumbered here; ComptesOcas rows are left as written.
    if (!occasional) {
        try {
            renumberAccounts(t);
        } catch (const StoreError &e) {
            // The account is stored; only its number waits for the next renumbering.
            m_ws.services().dialogs.error(e.message());
        }
    }
    // The boxes are cleared only after a successful append, so a refused entry stays on screen for
    // correction.
    clearBoxes();
    return true;
}

void AccountEntry::cancel()
{
    // Only the simple form clears its boxes on cancel; the international form keeps what was
    // typed.
    if (!m_international) clearBoxes();
}

void AccountEntry::clearBoxes()
{
    put(Civility, QStringLiteral("M."));
    // The IBAN, BIC, bank address and branch boxes are in neither list, so they keep their text.
    for (Box b : {Surname, FirstName, Initials, Address1, Address2, Postcode, Town, Number}) put(b, QString());
    put(Occasional, QStringLiteral("Non"));
    // The variant is read back from the caption: a RIP form refills the bank with LA POSTE, a RIB
    // form empties it. BankPlace is emptied, not reset to its first value.
    const bool rip = m_caption == kCaptionRipSimple || m_caption == kCaptionRipInternational;
    put(Bank, rip ? kLaPoste : QString());
    for (Box b : {BankPlace, BankCode, BranchCode, AccountNumber, Key}) put(b, QString());
}

} // namespace kerbo
