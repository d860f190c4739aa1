/*
 * Builds the "Connect" tab: four sub-pages, each an empty widget with a vertical layout that
 * receives a panel, plus a side column with the connected users, the state line and the buttons.
 * Presence signals refill the user list and switch the buttons. Picking a user emits userSelected
 * and, depending on the page shown, a signal that the chat or mail panel acts on. The identity
 * prompts are made on first need and kept.
 */
#include "ConnectTab.h"

#include "ChatPanel.h"
#include "IdentityPanel.h"
#include "MailPanel.h"
#include "ShortcutPanel.h"
#include "community/Chat.h"
#include "community/Community.h"
#include "community/Identity.h"
#include "workspace/Workspace.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kerbo {

ConnectTab::ConnectTab(Workspace &ws, Community &community, QWidget *parent)
    : QWidget(parent), m_ws(ws), m_community(community)
{
    setObjectName(QStringLiteral("ConnectTab"));
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl2"));
    // The order here must match the Page enum, since page() uses the enum value as the tab index.
    const struct {
        const char *title, *name;
    } pages[] = {{"Connexion", "TabSheetConnexion"}, {"Message", "TabSheetMessage"}, {"Email", "TabSheetEmail"},
                 {"Raccourcis", "TabSheetRaccourcis"}};
    for (const auto &p : pages) {
        auto *page = new QWidget;
        page->setObjectName(QString::fromLatin1(p.name));
        new QVBoxLayout(page);
        m_pages->addTab(page, QString::fromUtf8(p.title));
    }
    m_identity = new IdentityPanel(ws);
    page(Page::Connection)->layout()->addWidget(m_identity);
    static_cast<QVBoxLayout *>(page(Page::Connection)->layout())->addStretch();
    m_shortcuts = new ShortcutPanel(ws, ShortcutPanel::connectTabNames());
    page(Page::Shortcuts)->layout()->addWidget(m_shortcuts);
    // Panels are made without a parent and take the page as parent when its layout adds them.
    m_chat = new ChatPanel(community.chat());
    page(Page::Message)->layout()->addWidget(m_chat);
    m_mail = new MailPanel(ws);
    page(Page::Email)->layout()->addWidget(m_mail);
    // A user picked in the list is the chat's recipient or the mail's, as the page shown says.
    connect(this, &ConnectTab::chatRecipientChosen, m_chat,
            [this](const ConnectedUser &user) { m_chat->chooseRecipient(user.pseudo, user.address); });
    // Each of these links has its panel as context, so the link ends when the panel is destroyed.
    connect(this, &ConnectTab::mailRecipientChosen, m_mail,
            [this](const ConnectedUser &user) { m_mail->addressTo(user.email); });

    auto *layout = new QHBoxLayout(this);
    // The pages and the side column share the width two to one.
    layout->addWidget(m_pages, 2);
    layout->addWidget(buildSide(), 1);

    Presence &presence = community.presence();
    connect(&presence, &Presence::changed, this, &ConnectTab::showUsers);
    connect(&presence, &Presence::stateChanged, this, &ConnectTab::showState);
    connect(&presence, &Presence::departmentWanted, this, [this] { prompts(window()).askDepartment(); });
    // Shows the present state and users at once; later ones come through the signals.
    showState(presence.state());
    showUsers();
}

QWidget *ConnectTab::buildSide()
{
    auto *side = new QWidget(this);
    auto *column = new QVBoxLayout(side);
    column->setContentsMargins(0, 0, 0, 0);
    auto *usersLabel = new QLabel(QStringLiteral("Connectés :"), side);
    m_users = new QListWidget(side);
    m_users->setObjectName(QStringLiteral("ListBoxConnectes"));
    usersLabel->setBuddy(m_users);
    m_users->setAccessibleName(QStringLiteral("Connectés")); // a list does not take its label's name
    auto *stateLabel = new QLabel(QStringLiteral("État de la connexion :"), side);
    m_state = new QLineEdit(side);
    m_state->setObjectName(QStringLiteral("EditEtatConnexion"));
    m_state->setReadOnly(true);
    stateLabel->setBuddy(m_state);
    auto button = [side](const QString &caption, const QString &objectName) {
        auto *b = new QPushButton(caption, side);
        b->setObjectName(objectName);
        return b;
    };
    m_connect = button(QStringLiteral("Connexion"), QStringLiteral("RbButton49"));
    m_disconnect = button(QStringLiteral("Déconnexion"), QStringLiteral("BoutonDeconnexion"));
    m_reconnect = button(QStringLiteral("Re-connexion"), QStringLiteral("BoutonReconnexion"));
    column->addWidget(usersLabel);
    column->addWidget(m_users, 1);
    column->addWidget(stateLabel);
    column->addWidget(m_state);
    column->addWidget(m_connect);
    column->addWidget(m_disconnect);
    column->addWidget(m_reconnect);
    connect(m_connect, &QPushButton::clicked, this, &ConnectTab::connectToServer);
    // "Re-connexion" runs the same path as "Connexion". Only the state decides which of
    // "Connexion" and "Déconnexion" is visible.
    connect(m_reconnect, &QPushButton::clicked, this, &ConnectTab::connectToServer);
    connect(m_disconnect, &QPushButton::clicked, &m_community.presence(), &Presence::disconnectFromServer);
    // A click chooses, even the user already chosen (one chosen recipient carries one message);
    // the keyboard chooses by moving.
    connect(m_users, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { chooseUser(m_users->row(item)); });
    connect(m_users, &QListWidget::currentRowChanged, this, [this](int row) {
        // A click moves the current row while the button is still down. That move is ignored so
        // the click is handled once, by itemClicked.
        if (QGuiApplication::mouseButtons() == Qt::NoButton) chooseUser(row);
    });
    return side;
}

QWidget *ConnectTab::page(Page which) const
{
    return m_pages->widget(int(which));
}

ConnectTab::Page ConnectTab::currentPage() const
{
    return Page(m_pages->currentIndex());
}

IdentityPrompts &ConnectTab::prompts(QWidget *host)
{
    // The host given first becomes the parent for good. Later calls return the same prompts
    // whatever host they pass.
    if (!m_prompts) m_prompts = new IdentityPrompts(m_ws, *m_identity, host);
    return *m_prompts;
}

void ConnectTab::startup(QWidget *window)
{
    // startIdentity runs first so the boxes and the prompts see what it found.
    const MissingIdentity needed = startIdentity(m_ws);
    m_identity->showIdentity();
    IdentityPrompts &panels = prompts(window);
    if (needed.pseudo) panels.askPseudo();
    if (needed.department) panels.askDepartment();
}

void ConnectTab::connectToServer()
{
    // The typed text is taken first, so the connect sends what the boxes show. The department box
    // is then rewritten from the workspace as it stands after the connect.
    m_identity->takeTyped();
    m_community.presence().connectToServer();
    m_identity->departmentBox()->setText(m_ws.community.dept);
}

void ConnectTab::showUsers()
{
    // Rows are added in the order of users(), which chooseUser relies on to map a row back to a
    // user.
    const QSignalBlocker quiet(m_users); // refilling is no choice of the user's
    m_users->clear();
    for (const ConnectedUser &user : m_community.presence().users()) m_users->addItem(user.line());
}

void ConnectTab::showState(const QString &state)
{
    m_state->setText(state);
    const bool disconnected = state == Presence::kDisconnected;
    m_connect->setVisible(disconnected);
    m_disconnect->setVisible(!disconnected);
}

void ConnectTab::chooseUser(int row)
{
    const QList<ConnectedUser> users = m_community.presence().users();
    // A row outside the current list, such as -1 for no current row, chooses nothing.
    if (row < 0 || row >= users.size()) return;
    const ConnectedUser &user = users[row];
    emit userSelected(user);
    // On "Connexion" or "Raccourcis", only userSelected goes out.
    if (currentPage() == Page::Message) emit chatRecipientChosen(user);
    else if (currentPage() == Page::Email) emit mailRecipientChosen(user);
}

} // namespace kerbo
