/*
 * Builds the product alert window and keeps its widgets in step with m_alert. Each change of date,
 * day count or shop text is written to m_alert, and the message box is then rebuilt from
 * m_alert.lines(). prepare() resets m_alert and copies its values into the widgets with their
 * signals blocked, so filling the window writes nothing back. Each show the program asks for runs
 * prepare() and centres the window. Valider asks m_alert to save; on failure a warning names the
 * file and the window stays open, and on success the dialog is accepted.
 */
#include "ProductAlertDialog.h"

#include "accounts/ui/ScreenCentre.h"
#include "common/Titles.h"
#include "workspace/Workspace.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace kerbo {

ProductAlertDialog::ProductAlertDialog(Workspace &ws, QWidget *parent) : QDialog(parent), m_ws(ws), m_alert(ws)
{
    setObjectName(QStringLiteral("TForm2"));
    setWindowTitle(QStringLiteral("Alerte produit"));
    setModal(true);

    m_product = new QLineEdit(this);
    m_product->setObjectName(QStringLiteral("EditProduit"));
    // Read-only, because the product comes from m_alert.product() and cannot be typed.
    m_product->setReadOnly(true);
    m_shops = new QLineEdit(this);
    m_shops->setObjectName(QStringLiteral("EditEnseigne"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Produit:"), m_product);
    form->addRow(QStringLiteral("Enseigne (s): :"), m_shops);

    m_date = new QDateEdit(this);
    m_date->setObjectName(QStringLiteral("DateTimePicker1"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    // No caption sits beside the date: its name is given for screen readers.
    m_date->setAccessibleName(QStringLiteral("Date"));
    m_days = new QComboBox(this);
    m_days->setObjectName(QStringLiteral("ComboBox1"));
    // The position of the chosen item is the day count itself: setDaysBefore receives the index,
    // and prepare selects index daysBefore(). For example, item 3 means 3 days.
    m_days->addItems(alert::dayChoices());
    auto *daysLabel = new QLabel(QStringLiteral("jours avant cette date"), this);
    daysLabel->setBuddy(m_days);
    auto *when = new QHBoxLayout;
    when->addWidget(m_date);
    when->addWidget(m_days);
    when->addWidget(daysLabel);
    when->addStretch();

    auto *messageLabel = new QLabel(QStringLiteral("Message de l'alerte"), this);
    m_message = new QPlainTextEdit(this);
    m_message->setObjectName(QStringLiteral("Memo1"));
    // Read-only because showMessage rewrites it after every change; Tab moves focus instead of
    // inserting a tab character.
    m_message->setReadOnly(true);
    m_message->setTabChangesFocus(true);
    messageLabel->setBuddy(m_message);

    auto *validateButton = new QPushButton(QStringLiteral("&Valider"), this);
    validateButton->setObjectName(QStringLiteral("BitBtn1"));
    auto *cancelButton = new QPushButton(QStringLiteral("&Annuler"), this);
    cancelButton->setObjectName(QStringLiteral("BitBtn2"));
    // Return in the shops box would otherwise press a button the user did not choose.
    validateButton->setAutoDefault(false);
    cancelButton->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(validateButton);
    buttons->addWidget(cancelButton);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(when);
    layout->addWidget(messageLabel);
    layout->addWidget(m_message);
    layout->addLayout(buttons);

    // Every caption is shown as plain text, never read as rich text.
    for (QLabel *label : findChildren<QLabel *>()) label->setTextFormat(Qt::PlainText);
    // The tab order follows the layout from top to bottom, ending on the two buttons.
    setTabOrder(m_product, m_shops);
    setTabOrder(m_shops, m_date);
    setTabOrder(m_date, m_days);
    setTabOrder(m_days, m_message);
    setTabOrder(m_message, validateButton);
    setTabOrder(validateButton, cancelButton);

    connect(m_date, &QDateEdit::dateChanged, this, [this](const QDate &date) {
        m_alert.setDate(date);
        showMessage();
    });
    connect(m_days, &QComboBox::currentIndexChanged, this, [this](int index) {
        // currentIndexChanged gives -1 when no item is selected; qMax turns that into 0 days.
        m_alert.setDaysBefore(qMax(0, index));
        showMessage();
    });
    connect(m_shops, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_alert.setShops(text);
        showMessage();
    });
    connect(validateButton, &QPushButton::clicked, this, &ProductAlertDialog::validate);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void ProductAlertDialog::prepare()
{
    m_alert.reset();
    // Without the blockers, each setter below would fire its handler, write the same value back
    // into m_alert and rebuild the message; instead the message is built once at the end. The
    // blockers release at the end of the function.
    const QSignalBlocker quietDate(m_date), quietDays(m_days), quietShops(m_shops);
    m_product->setText(m_alert.product());
    // The cursor goes back to 0 so that the start of a long text is visible.
    m_product->setCursorPosition(0);
    m_shops->setText(m_alert.shops());
    m_shops->setCursorPosition(0);
    m_date->setDate(m_alert.date());
    m_days->setCurrentIndex(m_alert.daysBefore());
    showMessage();
}

void ProductAlertDialog::showEvent(QShowEvent *event)
{
    // Spontaneous show events come from the window system (such as restoring a minimised window),
    // so they leave the user's choices in place; only show() or exec() refills the window.
    if (!event->spontaneous()) {
        prepare();
        centreOnScreen(this);
    }
    QDialog::showEvent(event);
}

void ProductAlertDialog::showMessage()
{
    // Each line of the alert message becomes one line of the box.
    m_message->setPlainText(m_alert.lines().join(QLatin1Char('\n')));
}

void ProductAlertDialog::validate()
{
    if (!m_alert.validate()) {
        // The choices stay in the window: the user can free the file and try again.
        m_ws.services().dialogs.message(title::Warning,
                                        QStringLiteral("L'alerte n'a pas pu être enregistrée dans le fichier ")
                                            + QDir::toNativeSeparators(m_alert.filePath()) + QStringLiteral("."),
                                        Dialogs::Icon::Warning);
        return;
    }
    // accept() hides the window with the Accepted result, which ends exec().
    accept();
}

} // namespace kerbo
