#pragma once
// The "Message" page of the "Connect" tab: the recipient's pseudo, the message input with
// "Envoyer", the history of messages received (newest on top) and "Vider les messages". It binds
// to a Chat; the tab that hosts it passes on the selection of a connected user.
#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kerbo {

class Chat;

class ChatPanel : public QWidget {
    Q_OBJECT
public:
    explicit ChatPanel(Chat &chat, QWidget *parent = nullptr);

    // A connected user was selected while this page is shown: connects to them and puts the
    // focus in the message input.
    void chooseRecipient(const QString &pseudo, const QString &address);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void send();
    void showHistory();

    Chat &m_chat;
    QLabel *m_recipient;
    QLineEdit *m_input;
    QPushButton *m_send;
    QPlainTextEdit *m_history;
};

} // namespace kerbo
