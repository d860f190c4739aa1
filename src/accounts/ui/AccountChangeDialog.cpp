/*
 * Builds the account change window, with one box per account field: holder fields on the left,
 * bank fields on the right, then seven IBAN groups and the BIC. Each box passes what the user
 * types to AccountChange under its field name. Whenever AccountChange signals rowChanged, readRow
 * copies the current row's values back into the boxes. The previous and next buttons call
 * AccountChange directly, and "Valider" closes the window only when save reports success.
 */
#include "AccountChangeDialog.h"
#include "AccountHints.h"

#include "ScreenCentre.h"
#include "accounts/AccountChange.h"
#include "store/Fields.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kerbo {


AccountChangeDialog::AccountChangeDialog(Workspace &ws, QWidget *parent)
    : QDialog(parent), m_change(new AccountChange(ws, this))
{
    setObjectName(QStringLiteral("TForm15"));
    setWindowTitle(QStringLiteral("Formulaire modification de compte"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    auto *columns = new QHBoxLayout;
    auto *left = new QFormLayout, *right = new QFormLayout;
    // Each pair is a label and the field name its box edits; box() keys m_edits by that name, so a
    // field listed twice would keep only its last box in the map.
    const QList<QPair<QString, QString>> holder{{QStringLiteral("Civilité"), field::Title},
                                                {QStringLiteral("Nom"), field::Name},
                                                {QStringLiteral("Initiales"), field::Initials},
                                                {QStringLiteral("Adresse"), field::address(1)},
                                                {QStringLiteral("Adresse (suite)"), field::address(2)},
                                                {QStringLiteral("Ville"), field::Town},
                                                {QStringLiteral("Numéro"), field::AccountNumber}};
    const QList<QPair<QString, QString>> bank{
        {QStringLiteral("Banque"), field::Bank},
        {QStringLiteral("Centre CCP ou ville"), field::Bank2},
        {QStringLiteral("Etablissement"), field::BankCode},
        {QStringLiteral("Guichet"), field::BranchCode},
        {QStringLiteral("Numéro de compte"), field::BankAccount},
        {QStringLiteral("Clé"), field::RibKey},
        {QStringLiteral("Adresse banque 1 (localisation, rue)"), field::BankAddress1},
        {QStringLiteral("Adresse banque 2 (code postal, ville)"), field::BankAddress2},
        {QStringLiteral("Nom de l'agence "), field::Branch}};
    for (const auto &[label, name] : holder) left->addRow(label, box(name));
    for (const auto &[label, name] : bank) right->addRow(label, box(name));
    columns->addLayout(left);
    columns->addLayout(right);
    layout->addLayout(columns);

    auto *iban = new QGroupBox(QStringLiteral("IBAN (Identifiant International de Compte)"), this);
    auto *groups = new QHBoxLayout(iban);
    // The IBAN boxes are named "Iban1" to "Iban7" from the group number, not taken from field::,
    // and each group gets its own accessible name.
    for (int i = 1; i <= 7; ++i) {
        QWidget *group = box(QStringLiteral("Iban%1").arg(i));
        group->setAccessibleName(hints::ibanGroup(i));
        groups->addWidget(group);
    }
    layout->addWidget(iban);
    auto *bic = new QFormLayout;
    bic->addRow(QStringLiteral("BIC (Identifiant établissement)"), box(field::Bic));
    layout->addLayout(bic);

    auto *buttons = new QHBoxLayout;
    auto *navigator = new QWidget(this);
    navigator->setObjectName(QStringLiteral("DBNavigator1"));
    auto *navLayout = new QHBoxLayout(navigator);
    navLayout->setContentsMargins(0, 0, 0, 0);
    auto *prior = new QToolButton(navigator);
    prior->setObjectName(QStringLiteral("Prior"));
    prior->setText(QStringLiteral("◀"));
    prior->setToolTip(QStringLiteral("Enregistrement précédent"));
    auto *next = new QToolButton(navigator);
    next->setObjectName(QStringLiteral("Next"));
    next->setText(QStringLiteral("▶"));
    next->setToolTip(QStringLiteral("Enregistrement suivant"));
    navLayout->addWidget(prior);
    navLayout->addWidget(next);
    buttons->addWidget(navigator);
    buttons->addStretch();
    auto *save = new QPushButton(QStringLiteral("Valider"), this);
    save->setObjectName(QStringLiteral("BitBtn1"));
    buttons->addWidget(save);
    layout->addLayout(buttons);

    // These lookups need box() to have created these fields' edits above; for a field absent from
    // both lists, m_edits.value gives a null pointer.
    m_edits.value(field::Initials)->setToolTip(hints::initials);
    m_edits.value(field::AccountNumber)->setToolTip(hints::accountNumber);
    // Limits the account number box to integer text.
    m_edits.value(field::AccountNumber)->setValidator(new QIntValidator(this));
    m_edits.value(field::RibKey)->setToolTip(hints::ribKey);

    connect(prior, &QToolButton::clicked, m_change, &AccountChange::prior);
    connect(next, &QToolButton::clicked, m_change, &AccountChange::next);
    // When save fails, the window stays open on the same row so the values can be corrected.
    connect(save, &QPushButton::clicked, this, [this] {
        if (m_change->save()) accept();
    });
    // Every row move, whether from the navigator or from opening, refills the boxes through
    // readRow.
    connect(m_change, &AccountChange::rowChanged, this, &AccountChangeDialog::readRow);
}

QWidget *AccountChangeDialog::box(const QString &name)
{
    // The title field gets a combo instead of a line edit and is kept out of m_edits, so readRow
    // handles it separately.
    if (name == field::Title) {
        m_civility = new QComboBox(this);
        m_civility->setObjectName(QStringLiteral("DBComboBoxMr"));
        m_civility->setEditable(true); // an old row may hold another spelling
        m_civility->addItems({QStringLiteral("M."), QStringLiteral("MME"), QStringLiteral("MLLE")});
        connect(m_civility, &QComboBox::currentTextChanged, this,
                [this](const QString &text) { m_change->setText(field::Title, text); });
        return m_civility;
    }
    auto *edit = new QLineEdit(this);
    edit->setObjectName(QStringLiteral("DBEdit") + name);
    // A length of 0 or less sets no limit, and the box keeps QLineEdit's default.
    if (AccountChange::maxLength(name) > 0) edit->setMaxLength(AccountChange::maxLength(name));
    // textEdited fires only on user edits, not on setText, so readRow's updates are not sent back
    // into AccountChange.
    connect(edit, &QLineEdit::textEdited, this, [this, name](const QString &text) { m_change->setText(name, text); });
    m_edits.insert(name, edit);
    return edit;
}

void AccountChangeDialog::readRow()
{
    // Only boxes whose text differs are rewritten, which leaves the cursor alone in boxes that
    // already match.
    for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it) {
        const QString value = m_change->text(it.key());
        if (it.value()->text() != value) it.value()->setText(value);
    }
    // The combo's currentTextChanged also fires on programmatic changes and would write the shown
    // value back, hence the blocker below.
    const QString mr = m_change->text(field::Title);
    if (m_civility->currentText() != mr) {
        const QSignalBlocker quiet(m_civility); // showing a row is not changing it
        m_civility->setCurrentText(mr);
    }
}

// Opens AccountChange on the table's current row before showing, so the boxes hold that row;
// show() returns at once instead of running a nested loop as exec() would.
void AccountChangeDialog::showOn(Table &accounts)
{
    m_change->open(accounts);
    setWindowModality(Qt::ApplicationModal);
    centreOnScreen(this);
    show();
    activateWindow();
}

} // namespace kerbo
