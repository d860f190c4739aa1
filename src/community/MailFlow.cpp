/*
 * Drives the mail page. send checks the draft and the attachment, marks the flow busy, reads the
 * password asynchronously and hands the mail to MailSender. Every end, whether it comes from the
 * sender's finished signal or from an early cancel, goes through finish, which clears busy,
 * reports the outcome and emits sendingEnded. send, cancel and the password callback share
 * m_sending and m_waitingForPassword, so an answer that no longer belongs to a live sending is
 * dropped.
 */
#include "MailFlow.h"

#include "common/Titles.h"
#include "workspace/Workspace.h"

#include <QDir>
#include <QFileInfo>

namespace kerbo {

MailFlow::MailFlow(Workspace &ws, QObject *parent)
    : QObject(parent), m_ws(ws), m_password(ws.workDir()), m_sender()
{
    connect(&m_sender, &MailSender::finished, this, &MailFlow::finish);
}

QString MailFlow::login() const { return m_ws.community.login; }
QString MailFlow::server() const { return m_ws.community.smtp; }

QString MailFlow::attachmentPath(const QString &typed) const
{
    // A typed relative path means a file of the working folder, like every path of the program.
    return QDir::cleanPath(m_ws.path(QDir::fromNativeSeparators(typed)));
}

QString MailFlow::trustedCertificates() const
{
    // Only the first line of the file counts; a relative name resolves under the working folder.
    const QString file = SettingsFiles::line(m_ws.settings().readOrLeave(caFile), 0).trimmed();
    return file.isEmpty() ? QString() : m_ws.path(file);
}

void MailFlow::setBusy(bool busy)
{
    if (m_busy == busy) return;
    m_busy = busy;
    emit busyChanged(busy);
}

bool MailFlow::send(const MailDraft &draft)
{
    // A second click during a sending is refused without a message.
    if (m_busy) return false;
    Dialogs &dialogs = m_ws.services().dialogs;
    const QStringList problems = mailDraftProblems(draft);
    // Every problem is shown before refusing, so two bad addresses give two boxes.
    for (const QString &problem : problems) dialogs.message(title::Warning, problem, Dialogs::Icon::Warning);
    if (!problems.isEmpty()) return false;

    // The copy carries the resolved path; the warning still shows what was typed.
    MailDraft mail = draft;
    if (!mail.attachment.isEmpty()) {
        mail.attachment = attachmentPath(draft.attachment);
        if (!QFileInfo(mail.attachment).isFile()) {
            dialogs.message(title::Warning, mailtext::MissingAttachment + draft.attachment, Dialogs::Icon::Warning);
            return false;
        }
    }

    setBusy(true);
    emit statusChanged(mailtext::Connecting);
    const QDateTime when = m_ws.services().clock.now();
    // The password is read for this mail only and forgotten with it. A keyring may take its time
    // (it may ask to be unlocked): a sending abandoned meanwhile ignores its late answer.
    const int sending = ++m_sending;
    m_waitingForPassword = true;
    m_password.read([this, mail, when, sending](const QString &password) {
        // A cancel clears m_waitingForPassword and a newer send bumps m_sending; either way the
        // late password is dropped and nothing is sent.
        if (sending != m_sending || !m_waitingForPassword) return;
        m_waitingForPassword = false;
        m_sender.send(mail, SmtpAccount{server(), login(), password, trustedCertificates()}, when);
    });
    return true;
}

void MailFlow::cancel()
{
    if (!m_busy) return;
    if (m_waitingForPassword) {
        m_waitingForPassword = false;
        // The sender has not started yet, so the flow ends itself with Cancelled.
        finish({MailResult::Outcome::Cancelled, {}});
        return;
    }
    // Busy stays set until finish runs.
    m_sender.cancel();
}

void MailFlow::finish(const MailResult &result)
{
    setBusy(false);
    Dialogs &dialogs = m_ws.services().dialogs;
    using Outcome = MailResult::Outcome;
    // The client's own words go to the status line only: the box says what to do.
    const QString detail = result.detail.isEmpty() ? QString() : QStringLiteral(" (") + result.detail + QLatin1Char(')');
    switch (result.outcome) {
    case Outcome::Sent:
        emit statusChanged(mailtext::Sent);
        dialogs.message(title::Message, mailtext::Sent);
        break;
    case Outcome::ConnectionFailed:
        emit statusChanged(mailtext::ConnectionFailed + detail);
        dialogs.message(title::Warning, mailtext::ConnectionFailed, Dialogs::Icon::Warning);
        break;
    case Outcome::SendFailed:
        emit statusChanged(mailtext::SendFailed + result.detail);
        dialogs.message(title::Warning, mailtext::SendFailed + result.detail, Dialogs::Icon::Warning);
        break;
    case Outcome::Cancelled:
        emit statusChanged(mailtext::Cancelled);
        break;
    }
    emit sendingEnded(result.outcome);
}

void MailFlow::readPassword(MailPassword::ReadDone done) { m_password.read(std::move(done)); }

bool MailFlow::storeSettings(const QString &server, const QString &login, const std::optional<QString> &password,
                             std::function<void()> done)
{
    // This is checked before any write, so a refused password leaves all three settings unchanged.
    if (password && !mailpassword::isStorable(*password)) {
        m_ws.services().dialogs.message(title::Warning, mailtext::BadPassword, Dialogs::Icon::Warning);
        return false;
    }
    SettingsFiles &settings = m_ws.settings();
    // A file that cannot be written keeps its value, without a word; the reload below shows it.
    settings.write(serverFile, {server});
    settings.write(loginFile, {login});
    m_ws.community.smtp = SettingsFiles::line(settings.readOrLeave(serverFile), 0);
    m_ws.community.login = SettingsFiles::line(settings.readOrLeave(loginFile), 0);
    if (!password) {
        // Queued so that done runs after this call returns, as it does after the asynchronous
        // password store.
        if (done) QMetaObject::invokeMethod(this, std::move(done), Qt::QueuedConnection);
        return true;
    }
    // done runs whether or not the store succeeded.
    m_password.store(*password, [done = std::move(done)](bool) {
        if (done) done();
    });
    return true;
}

} // namespace kerbo
