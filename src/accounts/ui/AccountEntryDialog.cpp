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
    m_save->setEnabled(false);
    // Return in a box would otherwise press the first button, "Annuler", and empty the boxes.
    cancel->setAutoDefault(false);
    m_save->setAutoDefault(false);
    buttons->addWidget(cancel);
    buttons->addWidget(m_save);
    layout->addLayout(buttons);

    setWindowTitle(m_entry->caption());
    m_branchLabel->setText(m_entry->branchCaption());
    connect(cancel, &QPushButton::clicked, this, &AccountEntryDialog::cancel);
    connect(m_save, &QPushButton::clicked, this, &AccountEntryDialog::save);
    connect(m_entry, &AccountEntry::boxChanged, this, &AccountEntryDialog::showBox);
    connect(m_entry, &AccountEntry::saveEnabledChanged, m_save, &QPushButton::setEnabled);
}

QLineEdit *AccountEntryDialog::lineEdit(Box box, const QString &objectName)
{
    auto *edit = new QLineEdit(m_entry->text(box), this);
    edit->setObjectName(objectName);
    if (AccountEntry::maxLength(box) > 0) edit->setMaxLength(AccountEntry::maxLength(box));
    connect(edit, &QLineEdit::textEdited, this, [this, box](const QString &text) { m_entry->setText(box, text); });
    m_edits.insert(box, edit);
    return edit;
}

QComboBox *AccountEntryDialog::choice(Box box, const QString &objectName, const QStringList &items)
{
    auto *combo = new QComboBox(this);
    combo->setObjectName(objectName);
    combo->addItems(items);
    combo->setCurrentText(m_entry->text(box));
    connect(combo, &QComboBox::currentTextChanged, this, [this, box](const QString &text) {
        if (m_entry->text(box) != text) m_entry->setText(box, text);
    });
    m_choices.insert(box, combo);
    return combo;
}

void AccountEntryDialog::showBox(Box box, const QString &text)
{
    if (QLineEdit *edit = m_edits.value(box)) {
        if (edit->text() == text) return;
        const int cursor = edit->cursorPosition();
        edit->setText(text);
        edit->setCursorPosition(qMin(cursor, int(text.size())));
    } else if (QComboBox *combo = m_choices.value(box)) {
        combo->setCurrentText(text);
    }
}

void AccountEntryDialog::buildHolderGroup(QWidget *group)
{
    auto *form = new QFormLayout(group);
    form->addRow(QStringLiteral("Civilité"), choice(Box::Civilite, QStringLiteral("ComboCivilite"),
                                                     {QStringLiteral("M."), QStringLiteral("Mme"), QStringLiteral("Mlle")}));
    form->addRow(QStringLiteral("Nom"), lineEdit(Box::Nom, QStringLiteral("EditNom")));
    form->addRow(QStringLiteral("Prénom"), lineEdit(Box::Prenom, QStringLiteral("EditPrenom")));
    QLineEdit *initiales = lineEdit(Box::Initiales, QStringLiteral("EditInitiales"));
    initiales->setToolTip(hints::initiales);
    form->addRow(QStringLiteral("Initiales"), initiales);
    form->addRow(QStringLiteral("Adresse"), lineEdit(Box::Adresse1, QStringLiteral("EditAdresse")));
    form->addRow(QStringLiteral("Adresse (suite)"), lineEdit(Box::Adresse2, QStringLiteral("EditAdresse2")));
    form->addRow(QStringLiteral("Code postal"), lineEdit(Box::CodePostal, QStringLiteral("EditCodePostal")));
    form->addRow(QStringLiteral("Ville"), lineEdit(Box::Ville, QStringLiteral("EditVille")));
    form->addRow(QStringLiteral("Compte occasionnel"),
                 choice(Box::Occasionnel, QStringLiteral("ComboOccasionnel"), {QStringLiteral("Oui"), QStringLiteral("Non")}));
    QLineEdit *numero = lineEdit(Box::Numero, QStringLiteral("EditNumero"));
    numero->setToolTip(hints::numero);
    form->addRow(QStringLiteral("Numéro"), numero);
}

void AccountEntryDialog::buildBankGroup(QWidget *group)
{
    auto *form = new QFormLayout(group);
    form->addRow(m_entry->international() ? QStringLiteral("Nom de la Banque") : QStringLiteral("Banque"),
                 lineEdit(Box::Banque, QStringLiteral("EditBanque")));
    m_branchLabel = new QLabel(group);
    m_branchLabel->setObjectName(QStringLiteral("LabelBanque2"));
    QLineEdit *branch = lineEdit(Box::Banque2, QStringLiteral("EditBanque2"));
    // A ready-made label heading a form row is not made its buddy: without this the box would
    // be announced under the group's title, "Banque".
    m_branchLabel->setBuddy(branch);
    form->addRow(m_branchLabel, branch);
    form->addRow(QStringLiteral("Etablissement"), lineEdit(Box::Etablissement, QStringLiteral("EditEtablissement")));
    form->addRow(QStringLiteral("Guichet"), lineEdit(Box::Guichet, QStringLiteral("EditGuichet")));
    form->addRow(QStringLiteral("Numéro de compte"), lineEdit(Box::NumeroCompte, QStringLiteral("EditNumeroCompte")));
    QLineEdit *cle = lineEdit(Box::Cle, QStringLiteral("EditCle"));
    cle->setToolTip(hints::cle);
    form->addRow(QStringLiteral("Clé"), cle);
}

QWidget *AccountEntryDialog::buildInternationalGroup()
{
    auto *box = new QWidget(this);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *address = new QFormLayout;
    address->addRow(QStringLiteral("Adresse banque 1 (localisation, rue)"), lineEdit(Box::AdrBank1, QStringLiteral("EditAdrBank1")));
    address->addRow(QStringLiteral("Adresse banque 2 (code postal, ville)"), lineEdit(Box::AdrBank2, QStringLiteral("EditAdrBank2")));
    address->addRow(QStringLiteral("Nom de l'agence bancaire "), lineEdit(Box::Agence, QStringLiteral("EditAgence")));
    layout->addLayout(address);
    auto *iban = new QGroupBox(QStringLiteral("IBAN (Identifiant International de Compte)"), box);
    iban->setObjectName(QStringLiteral("GroupBoxIban"));
    auto *groups = new QHBoxLayout(iban);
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
        m_entry->prepare(variant);
    } catch (const StoreError &e) {
        m_ws.services().dialogs.error(e.message());
        return;
    }
    setWindowTitle(m_entry->caption());
    m_branchLabel->setText(m_entry->branchCaption());
    if (QLineEdit *agence = m_edits.value(Box::Agence)) agence->setEnabled(m_entry->agencyEnabled());
    m_entry->show();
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
    m_entry->cancel();
    reject();
}

} // namespace kerbo
