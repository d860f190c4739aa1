/*
 * Builds the chat page's widgets and keeps them in step with a Chat. The send button follows
 * canSend, the label follows the recipient, the history box follows the history, and "Vider les
 * messages" goes straight to Chat::clearHistory. Sending, by the button or by Enter through the
 * event filter, hands the input text to Chat::send.
 */
#include "ChatPanel.h"

#include "community/Chat.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace kerbo {

ChatPanel::ChatPanel(Chat &chat, QWidget *parent) : QWidget(parent), m_chat(chat)
{
    setObjectName(QStringLiteral("PanelMessage"));
    m_recipient = new QLabel(chat.recipient(), this);
    m_recipient->setObjectName(QStringLiteral("LabelDestinataire"));
    m_recipient->setTextFormat(Qt::PlainText); // a pseudo comes from the server
    auto *prompt = new QLabel(QStringLiteral("Message à envoyer au destinataire :"), this);
    m_input = new QLineEdit(this);
    m_input->setObjectName(QStringLiteral("EditMessage"));
    prompt->setBuddy(m_input);
    m_input->setAccessibleName(QStringLiteral("Message à envoyer au destinataire"));
    m_input->installEventFilter(this);
    m_send = new QPushButton(QStringLiteral("Envoyer"), this);
    m_send->setObjectName(QStringLiteral("BoutonEnvoyer"));
    m_send->setEnabled(chat.canSend());
    m_history = new QPlainTextEdit(this);
    m_history->setObjectName(QStringLiteral("MemoMessages"));
    m_history->setReadOnly(true);
    m_history->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_history->setAccessibleName(QStringLiteral("Messages"));
    auto *clear = new QPushButton(QStringLiteral("Vider les messages"), this);
    clear->setObjectName(QStringLiteral("BoutonViderMessages"));

    auto *grid = new QGridLayout(this);
    grid->addWidget(m_recipient, 0, 0, 1, 2);
    grid->addWidget(prompt, 1, 0, 1, 2);
    grid->addWidget(m_input, 2, 0);
    grid->addWidget(m_send, 2, 1);
    grid->addWidget(m_history, 3, 0, 1, 2);
    grid->addWidget(clear, 4, 1);
    setTabOrder(m_input, m_send);
    setTabOrder(m_send, m_history);
    setTabOrder(m_history, clear);

    connect(m_send, &QPushButton::clicked, this, &ChatPanel::send);
    connect(clear, &QPushButton::clicked, &chat, &Chat::clearHistory);
    connect(&chat, &Chat::canSendChanged, m_send, &QPushButton::setEnabled);
    connect(&chat, &Chat::recipientChanged, m_recipient, &QLabel::setText);
    connect(&chat, &Chat::historyChanged, this, &ChatPanel::showHistory);
    // Fills the box with the history the chat already holds; later changes arrive through
    // historyChanged.
    showHistory();
}

void ChatPanel::chooseRecipient(const QString &pseudo, const QString &address)
{
    m_chat.chooseRecipient(pseudo, address);
    // Focus goes to the input after the recipient is set, so the user can type at once.
    m_input->setFocus();
}

// Enter sends only while "Envoyer" is enabled, and then goes no further.
bool ChatPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_input && event->type() == QEvent::KeyPress && m_send->isEnabled()) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            send();
            return true;
        }
    }
    // Other keys, and Enter while sending is off, fall through to QWidget's handling and reach the
    // input as usual.
    return QWidget::eventFilter(watched, event);
}

void ChatPanel::send()
{
    // A message that could not go out stays in the input, to be sent again.
    if (m_chat.send(m_input->text())) m_input->clear();
}

void ChatPanel::showHistory()
{
    // The whole box is rewritten on each change, one history entry per line. It is plain text, so
    // no entry is read as markup, and the order is the one Chat::history gives.
    m_history->setPlainText(m_chat.history().join(QLatin1Char('\n')));
}

} // namespace kerbo
