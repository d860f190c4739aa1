/*
 * Builds the mail page and hands every action to a MailFlow it creates as its own child. Envoyer
 * sends a MailDraft taken from the form, Annuler cancels, and the settings panel reads and stores
 * the connection settings. MailFlow's statusChanged fills the status label, and busyChanged
 * switches Envoyer, Annuler and the cursor. The settings panel opens on entering the page when no
 * login is stored, or from "Paramètres". The stored password arrives later from the keyring, and
 * the panel closes only once storeSettings accepts it. Each help button shows its text in a
 * message box, and its context menu emits helpExplanationRequested.
 */
#include "MailPanel.h"

#include "common/Titles.h"
#include "community/MailFlow.h"
#include "workspace/Workspace.h"

#include <QDir>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace kerbo {

namespace {

// Creates a line edit with the given objectName and parent.
QLineEdit *lineEdit(const char *objectName, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(objectName));
    return edit;
}

// A form row whose label names its box for screen readers. A box sharing its row with a button
// sits a level below the label, where readers do not look for a buddy: it is named outright.
void addRow(QFormLayout *form, const QString &label, QWidget *field, QWidget *buddy = nullptr)
{
    auto *text = new QLabel(label);
    text->setBuddy(buddy ? buddy : field);
    if (buddy) buddy->setAccessibleName(label);
    form->addRow(text, field);
}

} // namespace

// m_flow is created in the initializer list with this panel as parent, so the panel deletes it.
// m_ws is declared before m_flow, so it is already bound when MailFlow receives ws.
MailPanel::MailPanel(Workspace &ws, QWidget *parent) : QWidget(parent), m_ws(ws), m_flow(new MailFlow(ws, this))
{
    setObjectName(QStringLiteral("MailPanel"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(buildForm());
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("StatusBarEmail"));
    // Plain text, so a status message coming from the flow is never read as rich-text markup.
    m_status->setTextFormat(Qt::PlainText);
    m_status->setFrameShape(QFrame::StyledPanel);
    layout->addWidget(m_status);
    // buildSettingsPanel assigns m_settings itself before creating the help buttons, because
    // helpButton parents each button to m_settings.
    m_settings = buildSettingsPanel();

    connect(m_flow, &MailFlow::statusChanged, m_status, &QLabel::setText);
    // The flow's busy state is the only thing that toggles Envoyer and Annuler after construction.
    connect(m_flow, &MailFlow::busyChanged, this, &MailPanel::showBusy);
}

MailPanel::~MailPanel() = default;

QWidget *MailPanel::buildForm()
{
    auto *form = new QWidget(this);
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *addresses = new QGroupBox(QStringLiteral("Adresses"), form);
    addresses->setObjectName(QStringLiteral("PanelAdresses"));
    auto *addressForm = new QFormLayout(addresses);
    m_sender = lineEdit("EditExpediteur", addresses);
    m_recipient = lineEdit("EditDestinataire", addresses);
    addRow(addressForm, QStringLiteral("Expéditeur :"), m_sender);
    addRow(addressForm, QStringLiteral("Destinataire :"), m_recipient);
    layout->addWidget(addresses);

    auto *attachment = new QGroupBox(QStringLiteral("Pièce-jointe"), form);
    attachment->setObjectName(QStringLiteral("PanelPieceJointe"));
    auto *attachmentForm = new QFormLayout(attachment);
    auto *fileRow = new QWidget(attachment);
    auto *fileLayout = new QHBoxLayout(fileRow);
    fileLayout->setContentsMargins(0, 0, 0, 0);
    m_attachment = lineEdit("EditFichier", fileRow);
    auto *browse = new QPushButton(QStringLiteral("Parcourir ..."), fileRow);
    browse->setObjectName(QStringLiteral("BoutonParcourir"));
    fileLayout->addWidget(m_attachment);
    fileLayout->addWidget(browse);
    // The edit, not the row widget, is the buddy, so the edit also gets the label as its
    // accessible name.
    addRow(attachmentForm, QStringLiteral("Fichier :"), fileRow, m_attachment);
    layout->addWidget(attachment);

    auto *message = new QGroupBox(QStringLiteral("Message"), form);
    message->setObjectName(QStringLiteral("PanelMessage"));
    auto *messageLayout = new QVBoxLayout(message);
    auto *subjectForm = new QFormLayout;
    m_subject = lineEdit("EditSujet", message);
    addRow(subjectForm, QStringLiteral("Sujet :"), m_subject);
    messageLayout->addLayout(subjectForm);
    m_body = new QPlainTextEdit(message);
    m_body->setObjectName(QStringLiteral("MemoMessage"));
    // The body has no form label of its own, so it is named after its group's title, "Message".
    m_body->setAccessibleName(message->title());
    // Tab moves the focus on to the next control instead of typing a tab character into the
    // message.
    m_body->setTabChangesFocus(true);
    messageLayout->addWidget(m_body);
    // The stretch factor of 1 gives the message group all the extra height of the page.
    layout->addWidget(message, 1);

    auto *buttons = new QHBoxLayout;
    m_send = new QPushButton(QStringLiteral("Envoyer"), form);
    m_send->setObjectName(QStringLiteral("BoutonEnvoyer"));
    m_send->setToolTip(QStringLiteral("Envoyer le mail"));
    m_cancel = new QPushButton(QStringLiteral("Annuler"), form);
    m_cancel->setObjectName(QStringLiteral("BoutonAnnuler"));
    m_cancel->setToolTip(QStringLiteral("Abandon du mail"));
    m_cancel->setEnabled(false); // nothing to abandon until a mail is on its way
    auto *settings = new QPushButton(QStringLiteral("Paramètres"), form);
    settings->setObjectName(QStringLiteral("BoutonParametres"));
    settings->setToolTip(QStringLiteral("Edite les paramètes de connexion"));
    buttons->addWidget(m_send);
    buttons->addWidget(m_cancel);
    buttons->addStretch();
    buttons->addWidget(settings);
    layout->addLayout(buttons);

    connect(browse, &QPushButton::clicked, this, &MailPanel::browse);
    connect(m_send, &QPushButton::clicked, this, &MailPanel::send);
    // Annuler goes straight to the flow. It is enabled only while showBusy reports a mail on its
    // way.
    connect(m_cancel, &QPushButton::clicked, m_flow, &MailFlow::cancel);
    connect(settings, &QPushButton::clicked, this, &MailPanel::showSettings);
    return form;
}

QToolButton *MailPanel::helpButton(const char *objectName, const QString &name, const QString &text)
{
    // The button's parent is m_settings until buildSettingsPanel moves it into its row widget.
    auto *button = new QToolButton(m_settings);
    button->setObjectName(QLatin1String(objectName));
    button->setText(QStringLiteral("?"));
    button->setToolTip(name);
    button->setAccessibleName(name);
    // The help text is copied into the lambda, so it lives as long as the connection.
    connect(button, &QToolButton::clicked, this,
            [this, text] { m_ws.services().dialogs.message(title::Message, text); });
    // Its menu explains help mode, at the button's own place.
    auto *menu = new QMenu(button);
    menu->setObjectName(QLatin1String(objectName) + QStringLiteral("Menu"));
    QAction *explain = menu->addAction(QStringLiteral("Fonctionnement de l'aide"));
    connect(explain, &QAction::triggered, this, [this, button] {
        // The point is the button's bottom-left corner in top-level window coordinates. A button
        // at (40, 10) in the window and 22 high gives (40, 32).
        emit helpExplanationRequested(button->mapTo(window(), QPoint(0, button->height())));
    });
    button->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position requested is in the button's coordinates, so it is mapped to the screen before
    // the menu pops up. The menu is the receiver, so the connection ends when the menu is deleted.
    connect(button, &QWidget::customContextMenuRequested, menu,
            [menu, button](const QPoint &at) { menu->popup(button->mapToGlobal(at)); });
    return button;
}

QFrame *MailPanel::buildSettingsPanel()
{
    m_settings = new QFrame(this);
    m_settings->setObjectName(QStringLiteral("PanelParametresConnexion"));
    m_settings->setFrameShape(QFrame::Panel);
    m_settings->setFrameShadow(QFrame::Raised);
    m_settings->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(m_settings);
    auto *caption = new QLabel(QStringLiteral("Paramètres de connexion :"), m_settings);
    layout->addWidget(caption);
    auto *form = new QFormLayout;
    m_server = lineEdit("EditServeurSmtp", m_settings);
    m_login = lineEdit("EditLogin", m_settings);
    m_password = lineEdit("EditMotDePasse", m_settings);
    m_password->setEchoMode(QLineEdit::Password);
    const struct {
        QString label;
        QLineEdit *field;
        QToolButton *help;
    } rows[] = {
        {QStringLiteral("Serveur SMTP :"), m_server,
         helpButton("BoutonAideServeurSmtp", QStringLiteral("Aide serveur SMTP"), helpServerText)},
        {QStringLiteral("Login :"), m_login, helpButton("BoutonAideLogin", QStringLiteral("Aide login"), helpLoginText)},
        {QStringLiteral("Mot de passe :"), m_password,
         helpButton("BoutonAideMotDePasse", QStringLiteral("Aide mot de passe"), helpPasswordText)},
    };
    // Each field and its help button are moved into a row widget. The field is passed as buddy, so
    // it takes the row's label as its accessible name.
    for (const auto &row : rows) {
        auto *line = new QWidget(m_settings);
        auto *lineLayout = new QHBoxLayout(line);
        lineLayout->setContentsMargins(0, 0, 0, 0);
        row.field->setParent(line);
        row.help->setParent(line);
        lineLayout->addWidget(row.field);
        lineLayout->addWidget(row.help);
        addRow(form, row.label, line, row.field);
    }
    layout->addLayout(form);
    auto *validate = new QToolButton(m_settings);
    validate->setObjectName(QStringLiteral("ImageValiderParametres"));
    validate->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    validate->setToolTip(QStringLiteral("Valider les paramètres de connexion"));
    // An icon-only button has no text, so its tooltip also serves as its accessible name.
    validate->setAccessibleName(validate->toolTip());
    layout->addWidget(validate, 0, Qt::AlignRight);
    connect(validate, &QToolButton::clicked, this, &MailPanel::validateSettings);
    // Stays hidden until showSettings places and shows it.
    m_settings->hide();
    return m_settings;
}

void MailPanel::showEvent(QShowEvent *event)
{
    // The base class runs first. A spontaneous show, such as a window restored by the system, does
    // not run enterPage.
    QWidget::showEvent(event);
    // A window coming back from the task bar is not the page being opened.
    if (!event->spontaneous()) enterPage();
}

void MailPanel::enterPage()
{
    // An empty login stored in the flow opens the settings. Otherwise any open settings panel is
    // closed, which also empties the password field.
    if (m_flow->login().isEmpty()) showSettings();
    else hideSettings();
}

void MailPanel::showSettings()
{
    if (m_settings->isVisible()) { // what is being typed there stays
        m_settings->raise();
        m_server->setFocus();
        return;
    }
    // Only the server and the login are loaded from the flow. The password field is filled later,
    // if at all, by the keyring callback.
    m_server->setText(m_flow->server());
    m_login->setText(m_flow->login());
    m_settings->adjustSize();
    // x is fixed at settingsLeft (120). The panel keeps the y it had when last shown if that is
    // above 0, otherwise it goes 8 pixels from the top.
    m_settings->move(settingsLeft, m_settings->y() > 0 ? m_settings->y() : 8);
    m_settings->raise();
    m_password->clear();
    // Resetting the modified flag is what lets the callback and validateSettings tell a typed
    // password from one filled in by the keyring.
    m_password->setModified(false);
    // The field may have been typed in, or the panel closed, before the keyring answers.
    m_flow->readPassword([this](const QString &password) {
        // The keyring's answer is used only while the panel is open and the field is still empty
        // and untouched.
        if (m_settings->isVisible() && m_password->text().isEmpty() && !m_password->isModified())
            m_password->setText(password);
    });
    // The panel is shown and focused on the server field whether or not the keyring has answered
    // yet.
    m_settings->show();
    m_server->setFocus();
}

void MailPanel::hideSettings()
{
    m_settings->hide();
    // The password stays in the keyring, not in a hidden field.
    m_password->clear();
    m_password->setModified(false);
}

void MailPanel::validateSettings()
{
    // An untouched password field stores nothing: the stored password stays, even when the
    // keyring has not yet answered to fill the field.
    const std::optional<QString> password =
        m_password->isModified() ? std::optional<QString>(m_password->text()) : std::nullopt;
    // On refusal the panel stays open with the focus on the password. The server and login texts
    // are passed as typed.
    if (!m_flow->storeSettings(m_server->text(), m_login->text(), password)) {
        m_password->setFocus();
        return;
    }
    hideSettings();
    // The fields are reloaded from the flow, so they show the server and login the flow now holds.
    m_server->setText(m_flow->server());
    m_login->setText(m_flow->login());
}

void MailPanel::browse()
{
    // Asks for an RTF file, starting in the workspace's "courriers" folder.
    const QString path = m_ws.services().dialogs.openFile(QStringLiteral("Ouvrir"), m_ws.path(QStringLiteral("courriers")),
                                                          QStringLiteral("Fichiers RTF (*.rtf)"));
    // An empty path means the dialog was cancelled, and the attachment box is left as it was. The
    // chosen path is shown with the platform's own separators.
    if (!path.isEmpty()) m_attachment->setText(QDir::toNativeSeparators(path));
}

void MailPanel::send()
{
    // Only the attachment path is trimmed; the other fields go to the flow exactly as typed.
    m_flow->send(MailDraft{m_sender->text(), m_recipient->text(), m_subject->text(), m_body->toPlainText(),
                           m_attachment->text().trimmed()});
}

void MailPanel::showBusy(bool busy)
{
    m_send->setEnabled(!busy);
    m_cancel->setEnabled(busy);
    // The busy cursor applies to this page and its children only.
    if (busy) setCursor(Qt::BusyCursor);
    else unsetCursor();
}

void MailPanel::addressTo(const QString &recipientAddress)
{
    // The sender is the user's own e-mail from the community identity, as last taken into the
    // Workspace.
    m_sender->setText(m_ws.community.email);
    m_recipient->setText(recipientAddress);
    m_subject->setFocus();
}

} // namespace kerbo
