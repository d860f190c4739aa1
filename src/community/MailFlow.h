#pragma once
// The actions of the "Email" page: sending the form's mail and keeping the connection settings
// (server in Smtp.txt, login in Login.txt, password in the keyring or Mdp.txt). The page's widgets
// only forward their clicks here and show what comes back.
#include "MailMessage.h"
#include "MailPassword.h"
#include "MailSender.h"

#include <QObject>
#include <functional>
#include <optional>

namespace kerbo {

class Workspace;

class MailFlow : public QObject {
    Q_OBJECT
public:
    static inline const QString loginFile = QStringLiteral("params/Login.txt");
    static inline const QString serverFile = QStringLiteral("params/Smtp.txt");
    // Optional, read or leave: a file of certificates trusted besides the system's, for a server
    // whose certificate a private authority signed.
    static inline const QString caFile = QStringLiteral("params/SmtpCA.txt");

    explicit MailFlow(Workspace &ws, QObject *parent = nullptr);

    // "Envoyer": checks the addresses (both messages when both are wrong), the subject and the
    // attachment, then sends off the interface thread. False when the form was refused.
    bool send(const MailDraft &draft);
    // "Annuler": stops the sending under way.
    void cancel();
    bool busy() const { return m_busy; }

    // The stored login and server, as loaded at start and after each validation.
    QString login() const;
    QString server() const;
    // The stored password, for the settings panel's field (from the event loop).
    void readPassword(MailPassword::ReadDone done);
    // Validate picture of the settings panel: stores the three, then reloads the login and the
    // server from their files. No password (the field was not touched, and may not even be
    // filled yet) keeps the stored one. `done` runs once the password is stored. False: the
    // password holds a control character, refused with a message, nothing stored.
    bool storeSettings(const QString &server, const QString &login, const std::optional<QString> &password,
                       std::function<void()> done = {});

    MailPassword &password() { return m_password; }

signals:
    void statusChanged(const QString &text);
    void busyChanged(bool busy);
    // After each sending, whatever its end.
    void sendingEnded(kerbo::MailResult::Outcome outcome);

private:
    void setBusy(bool busy);
    void finish(const MailResult &result);
    QString attachmentPath(const QString &typed) const;
    QString trustedCertificates() const;

    Workspace &m_ws;
    MailPassword m_password;
    MailSender m_sender;
    bool m_busy = false;
    bool m_waitingForPassword = false;
    int m_sending = 0; // numbers each sending, so that a late password answer finds its own
};

} // namespace kerbo
