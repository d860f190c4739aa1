#pragma once
// Sends one mail with libcurl's SMTP client, in a thread of its own so that the window stays
// alive and "Annuler" can stop it. STARTTLS is used whenever the server offers it (the login then
// travels encrypted) and the server's certificate is always checked; port 465 speaks TLS from the
// first byte.
#include "MailMessage.h"

#include <QDateTime>
#include <QObject>
#include <QThread>
#include <atomic>
#include <memory>

namespace kerbo {

struct MailResult {
    enum class Outcome { Sent, ConnectionFailed, SendFailed, Cancelled };
    Outcome outcome = Outcome::Sent;
    QString detail; // the client's own words on a failure, for the status line
};

class MailSender : public QObject {
    Q_OBJECT
public:
    explicit MailSender(QObject *parent = nullptr);
    // Stops a sending still running and waits for its thread.
    ~MailSender() override;

    bool busy() const { return m_thread != nullptr; }
    // Starts sending; `finished` follows from the event loop. The draft has passed the form's
    // checks and its attachment exists (an absolute path). Ignored while busy.
    void send(const MailDraft &draft, const SmtpAccount &account, const QDateTime &when);
    // Asks the running sending to stop; it ends with Cancelled unless it had already ended.
    void cancel() { m_cancel = true; }

signals:
    void finished(const kerbo::MailResult &result);

private:
    std::unique_ptr<QThread> m_thread;
    std::atomic_bool m_cancel{false};
};

// The whole exchange, run in the calling thread; `cancelled` is looked at while it waits.
MailResult sendMail(const MailDraft &draft, const SmtpAccount &account, const QDateTime &when,
                    const std::atomic_bool &cancelled);

} // namespace kerbo

Q_DECLARE_METATYPE(kerbo::MailResult)
