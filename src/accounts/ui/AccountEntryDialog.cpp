/*
 * Builds the new-account windows, simple or international, around one AccountEntry that holds the
 * values and decides what is shown. Line edits and combos pass user input to AccountEntry through
 * setText. AccountEntry answers with boxChanged, which showBox writes into the matching box, and
 * with saveEnabledChanged, which drives "Valider". showFor runs before each display: it prepares
 * the entry for the chosen variant, refreshes the caption and branch label, and only then shows
 * the window. Boxes are looked up by AccountEntry::Box in two maps, one for line edits and one for
 * combos.
 */
#include "AccountEntryDialog.h"
#include "AccountHints.h"

#include "ScreenCentre.h"
#include "workspace/Workspace.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kerbo {

using Box = AccountEntry::Box;


AccountEntryDialog::AccountEntryDialog(Workspace &ws, bool international, QWidget *parent)
    : QDialog(parent), m_ws(ws), m_entry(new AccountEntry(ws, international, this))
{
    // The international window is named TForm14 and the simple one TForm3; the international flag
    // is also given to AccountEntry.
    setObjectName(international ? QStringLiteral("TForm14") : QStringLiteral("TForm3"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    auto *holder = new QGroupBox(QStringLiteral("Titulaire du compte"), this);
    holder->setObjectName(QStringLiteral("GroupBoxTitulaire"));
    buildHolderGroup(holder);
    auto *bank = new QGroupBox(QStringLiteral("Banque"), this);
    bank->setObjectName(QStringLiteral("GroupBoxBanque"));
    buildBankGroup(bank);
    auto *columns = new QHBoxLayout;
    columns->addWidget(holder);
    columns->addWidget(bank);
    layout->addLayout(columns);
    if (international) layout->addWidget(buildInternationalGroup());

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(QStringLiteral("Annuler"), this);
    cancel->setObjectName(QStringLiteral("BitBtn1"));
    m_save = new QPushButton(QStringLiteral("Valider"), this);
    m_save->setObjectName(QStringLiteral("BitBtn2"));
    // Stays disabled until AccountEntry reports that the entry may be saved.
    m_save->setEnabled(false);
    // Return in a box would otherwise press the first button, "Annuler", and empty the boxes.
    cancel->setAutoDefault(false);
    m_save->setAutoDefault(false);
    buttons->addWidget(cancel);
    buttons->addWidget(m_save);
    layout->addLayout(buttons);

    // These come from the entry's starting state; showFor sets them again after prepare, because
    // the variant can change both.
    setWindowTitle(m_entry->caption());
    m_branchLabel->setText(m_entry->branchCaption());
    connect(cancel, &QPushButton::clicked, this, &AccountEntryDialog::cancel);
    connect(m_save, &QPushButton::clicked, this, &AccountEntryDialog::save);
    connect(m_entry, &AccountEntry::boxChanged, this, &AccountEntryDialog::showBox);
    // The entry, not the dialog, decides when saving is allowed.
    connect(m_entry, &AccountEntry::saveEnabledChanged, m_save, &QPushButton::setEnabled);
}

QLineEdit *AccountEntryDialog::lineEdit(Box box, const QString &objectName)
{
    // The box starts with the entry's current text, so it shows any value the entry already holds.
    auto *edit = new QLineEdit(m_entry->text(box), this);
    edit->setObjectName(objectName);
    if (AccountEntry::maxLength(box) > 0) edit->setMaxLength(AccountEntry::maxLength(box));
    // setText does not emit textEdited, so showBox's updates are not passed back to the entry.
    connect(edit, &QLineEdit::textEdited, this, [this, box](const QString &text) { m_entry->setText(box, text); });
    m_edits.insert(box, edit);
    return edit;
}

QComboBox *AccountEntryDialog::choice(Box box, const QString &objectName, const QStringList &items)
{
    auto *combo = new QComboBox(this);
    combo->setObjectName(objectName);
    // Items and starting text are set before the connection below, so building the combo writes
    // nothing into the entry.
    combo->addItems(items);
    combo->setCurrentText(m_entry->text(box));
    // Unlike textEdited, currentTextChanged also fires when showBox sets the text; the comparison
    // stops a value the entry just announced from being sent back to it.
    connect(combo, &QComboBox::currentTextChanged, this, [this, box](const QString &text) {
        if (m_entry->text(box) != text) m_entry->setText(box, text);
    });
    m_choices.insert(box, combo);
    return combo;
}

void AccountEntryDialog::showBox(Box box, const QString &text)
{
    if (QLineEdit *edit = m_edits.value(box)) {
        // Equal text is left as it is, so the cursor does not jump while the user types.
        if (edit->text() == text) return;
        const int cursor = edit->cursorPosition();
        edit->setText(text);
        // setText puts the cursor at the end, so the old position is restored, capped at the new
        // length: a cursor at 5 in a box whose text becomes "12" ends at 2.
        edit->setCursorPosition(qMin(cursor, int(text.size())));
    } else if (QComboBox *combo = m_choices.value(box)) {
        // On these non-editable combos this selects the item with that text.
        combo->setCurrentText(text);
    }
}

void AccountEntryDialog::buildHolderGroup(QWidget *group)
{
    auto *form = new QFormLayout(group);
    form->addRow(QStringLiteral("Civilité"), choice(Box::Civility, QStringLiteral("ComboCivilite"),
                                                     {QStringLiteral("M."), QStringLiteral("Mme"), QStringLiteral("Mlle")}));
    form->addRow(QStringLiteral("Nom"), lineEdit(Box::Surname, QStringLiteral("EditNom")));
    form->addRow(QStringLiteral("Prénom"), lineEdit(Box::FirstName, QStringLiteral("EditPrenom")));
    QLineEdit *initialsBox = lineEdit(Box::Initials, QStringLiteral("EditInitiales"));
    initialsBox->setToolTip(hints::initials);
    form->addRow(QStringLiteral("Initiales"), initialsBox);
    form->addRow(QStringLiteral("Adresse"), lineEdit(Box::Address1, QStringLiteral("EditAdresse")));
    form->addRow(QStringLiteral("Adresse (suite)"), lineEdit(Box::Address2, QStringLiteral("EditAdresse2")));
    form->addRow(QStringLiteral("Code postal"), lineEdit(Box::Postcode, QStringLiteral("EditCodePostal")));
    form->addRow(QStringLiteral("Ville"), lineEdit(Box::Town, QStringLiteral("EditVille")));
    form->addRow(QStringLiteral("Compte occasionnel"),
                 choice(Box::Occasional, QStringLiteral("ComboOccasionnel"), {QStringLiteral("Oui"), QStringLiteral("Non")}));
    QLineEdit *numberBox = lineEdit(Box::Number, QStringLiteral("EditNumero"));
    numberBox->setToolTip(hints::accountNumber);
    form->addRow(QStringLiteral("Numéro"), numberBox);
}

void AccountEntryDialog::buildBankGroup(QWidget *group)
{
    auto *form = new QFormLayout(group);
    form->addRow(m_entry->international() ? QStringLiteral("Nom de la Banque") : QStringLiteral("Banque"),
                 lineEdit(Box::Bank, QStringLiteral("EditBanque")));
    // The label starts empty; its text comes from branchCaption in the constructor and again in
    // showFor.
    m_branchLabel = new QLabel(group);
    m_branchLabel->setObjectName(QStringLiteral("LabelBanque2"));
    QLineEdit *branch = lineEdit(Box::BankPlace, QStringLiteral("EditBanque2"));
    // A ready-made label heading a form row is not made its buddy: without this the box would
    // be announced under the group's title, "Banque".
    m_branchLabel->setBuddy(branch);
    form->addRow(m_branchLabel, branch);
    form->addRow(QStringLiteral("Etablissement"), lineEdit(Box::BankCode, QStringLiteral("EditEtablissement")));
    form->addRow(QStringLiteral("Guichet"), lineEdit(Box::BranchCode, QStringLiteral("EditGuichet")));
    form->addRow(QStringLiteral("Numéro de compte"), lineEdit(Box::AccountNumber, QStringLiteral("EditNumeroCompte")));
    QLineEdit *cle = lineEdit(Box::Key, QStringLiteral("EditCle"));
    cle->setToolTip(hints::ribKey);
    form->addRow(QStringLiteral("Clé"), cle);
}

QWidget *AccountEntryDialog::buildInternationalGroup()
{
    auto *box = new QWidget(this);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *address = new QFormLayout;
    address->addRow(QStringLiteral("Adresse banque 1 (localisation, rue)"), lineEdit(Box::BankAddress1, QStringLiteral("EditAdrBank1")));
    address->addRow(QStringLiteral("Adresse banque 2 (code postal, ville)"), lineEdit(Box::BankAddress2, QStringLiteral("EditAdrBank2")));
    address->addRow(QStringLiteral("Nom de l'agence bancaire "), lineEdit(Box::Branch, QStringLiteral("EditAgence")));
    layout->addLayout(address);
    auto *iban = new QGroupBox(QStringLiteral("IBAN (Identifiant International de Compte)"), box);
    iban->setObjectName(QStringLiteral("GroupBoxIban"));
    auto *groups = new QHBoxLayout(iban);
    // Box(Box::Iban1 + i) needs the seven IBAN boxes to be consecutive in AccountEntry::Box,
    // starting at Iban1; object names and accessible names count from 1.
    for (int i = 0; i < 7; ++i) {
        QLineEdit *group = lineEdit(Box(Box::Iban1 + i), QStringLiteral("EditIban%1").arg(i + 1));
        group->setAccessibleName(hints::ibanGroup(i + 1));
        groups->addWidget(group);
    }
    layout->addWidget(iban);
    auto *bic = new QFormLayout;
    bic->addRow(QStringLiteral("BIC (Identifiant établissement)"), lineEdit(Box::Bic, QStringLiteral("EditBic")));
    layout->addLayout(bic);
    return box;
}

void AccountEntryDialog::showFor(EntryVariant variant)
{
    try {
        // If prepare throws a StoreError, the message is shown and the window is not opened.
        m_entry->prepare(variant);
    } catch (const StoreError &e) {
        m_ws.services().dialogs.error(e.message());
        return;
    }
    setWindowTitle(m_entry->caption());
    m_branchLabel->setText(m_entry->branchCaption());
    // Only the international window has a Branch box; in the simple window the lookup gives null
    // and is skipped.
    if (QLineEdit *agence = m_edits.value(Box::Branch)) agence->setEnabled(m_entry->agencyEnabled());
    m_entry->show();
    // Reads the save state directly instead of relying on a saveEnabledChanged signal arriving
    // during show.
    m_save->setEnabled(m_entry->saveEnabled());
    // Modal without a nested event loop: the handler that opened it has nothing left to do.
    setWindowModality(Qt::ApplicationModal);
    centreOnScreen(this);
    show();
    activateWindow();
}

void AccountEntryDialog::save()
{
    m_entry->save(); // a refused row has been told; the window closes either way
    accept();
}

void AccountEntryDialog::cancel()
{
    // The entry is cancelled before reject closes the window.
    m_entry->cancel();
    reject();
}

} // namespace kerbo
