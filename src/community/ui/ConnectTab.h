#pragma once
// The "Connect" tab: the sub-tabs "Connexion" (your identity), "Message" (the chat), "Email"
// (the mail) and "Raccourcis" (forum and partner forms), and beside them the connected users,
// the state line and the connection buttons.
//
// The "Message" and "Email" pages are empty pages with a layout: the chat and the mail put their
// panels there (messagePage(), emailPage()) and hear which user was chosen through the signals.
#include "community/Presence.h"

#include <QWidget>

class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace kerbo {

class ChatPanel;
class Community;
class IdentityPanel;
class IdentityPrompts;
class MailPanel;
class ShortcutPanel;
class Workspace;

class ConnectTab : public QWidget {
    Q_OBJECT
public:
    ConnectTab(Workspace &ws, Community &community, QWidget *parent = nullptr);

    enum class Page { Connection, Message, Email, Shortcuts };
    QTabWidget *pages() const { return m_pages; }
    QWidget *page(Page which) const;
    QWidget *messagePage() const { return page(Page::Message); }
    QWidget *emailPage() const { return page(Page::Email); }
    Page currentPage() const;

    IdentityPanel *identityPanel() const { return m_identity; }
    IdentityPrompts *prompts() const { return m_prompts; }
    ShortcutPanel *shortcuts() const { return m_shortcuts; }
    ChatPanel *chatPanel() const { return m_chat; }
    MailPanel *mailPanel() const { return m_mail; }
    QListWidget *usersList() const { return m_users; }
    QLineEdit *stateLine() const { return m_state; }
    QPushButton *connectButton() const { return m_connect; }
    QPushButton *disconnectButton() const { return m_disconnect; }
    QPushButton *reconnectButton() const { return m_reconnect; }

    // At start, once the window is shown: the identity in its boxes, and the prompts over
    // `window` when the pseudo or the department is missing.
    void startup(QWidget *window);

    // "Connexion" and "Re-connexion": what the identity boxes show is what the server gets.
    void connectToServer();

signals:
    // A connected user was chosen in the list, whatever the page.
    void userSelected(const kerbo::ConnectedUser &user);
    // ... while the "Message" page is shown: the chat connects to this user.
    void chatRecipientChosen(const kerbo::ConnectedUser &user);
    // ... while the "Email" page is shown: the mail is addressed to this user.
    void mailRecipientChosen(const kerbo::ConnectedUser &user);

private:
    QWidget *buildSide();
    IdentityPrompts &prompts(QWidget *host);
    void showUsers();
    void showState(const QString &state);
    void chooseUser(int row);

    Workspace &m_ws;
    Community &m_community;
    QTabWidget *m_pages = nullptr;
    IdentityPanel *m_identity = nullptr;
    IdentityPrompts *m_prompts = nullptr;
    ShortcutPanel *m_shortcuts = nullptr;
    ChatPanel *m_chat = nullptr;
    MailPanel *m_mail = nullptr;
    QListWidget *m_users = nullptr;
    QLineEdit *m_state = nullptr;
    QPushButton *m_connect = nullptr;
    QPushButton *m_disconnect = nullptr;
    QPushButton *m_reconnect = nullptr;
};

} // namespace kerbo
