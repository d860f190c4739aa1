/*
 * Sends one mail over SMTP with libcurl and reports how it ended. sendMail builds one easy handle
 * from the server text, the TLS and timeout options, the login, the envelope addresses, the header
 * lines from mailHeaders and a MIME body, runs it, and turns curl's code into an Outcome. A
 * progress callback records the bytes uploaded and reads the shared cancel flag. MailSender runs
 * sendMail on a QThread it owns. The thread posts the result back to the object's thread, which
 * joins and drops the thread before emitting finished. While m_thread is set, send does nothing,
 * and the destructor raises the flag and waits.
 */
#include "MailSender.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <curl/curl.h>
#include <memory>

namespace kerbo {

namespace {

// curl_global_init is run once, from the interface thread, before any sending thread exists.
void initialiseCurl()
{
    // The static local runs the lambda only on the first call; its result is not looked at again.
    static const bool done = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    (void)done;
}

// Lives on sendMail's stack for the whole transfer; curl hands its address back to onProgress on
// each call.
struct Progress {
    const std::atomic_bool *cancelled;
    curl_off_t uploaded = 0;
};

// Curl calls this repeatedly during the transfer; returning nonzero makes curl stop with
// CURLE_ABORTED_BY_CALLBACK.
int onProgress(void *data, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploaded)
{
    auto *progress = static_cast<Progress *>(data);
    progress->uploaded = uploaded;
    return progress->cancelled->load() ? 1 : 0;
}

// Failures before the server took the message's first byte: the server could not be reached,
// refused the login, or could not be trusted.
bool beforeTheMessage(CURLcode code, curl_off_t uploaded)
{
    switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_LOGIN_DENIED:
    case CURLE_AUTH_ERROR:
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
        return true;
    // These can happen on either side of the data, so the upload count decides: a timeout with 0
    // bytes sent is ConnectionFailed, one after 2000 bytes is SendFailed.
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
        return uploaded == 0;
    default:
        return false;
    }
}

// Each overload matches one curl pointer type, so CurlOwned<T> picks the right free function at
// compile time.
struct CurlDeleter {
    void operator()(CURL *c) const { curl_easy_cleanup(c); }
    void operator()(curl_mime *m) const { curl_mime_free(m); }
    void operator()(curl_slist *l) const { curl_slist_free_all(l); }
};
template <typename T> using CurlOwned = std::unique_ptr<T, CurlDeleter>;

curl_slist *append(curl_slist *list, const QByteArray &line) { return curl_slist_append(list, line.constData()); }

} // namespace

MailResult sendMail(const MailDraft &draft, const SmtpAccount &account, const QDateTime &when,
                    const std::atomic_bool &cancelled)
{
    using Outcome = MailResult::Outcome;
    const auto url = smtpUrl(account.server);
    // A server text that is not a plain host and port stops here, before any curl handle exists.
    if (!url) return {Outcome::ConnectionFailed, QStringLiteral("Serveur SMTP non valide : ") + account.server};

    CurlOwned<CURL> curl(curl_easy_init());
    if (!curl) return {Outcome::ConnectionFailed, QStringLiteral("curl_easy_init")};
    CURL *c = curl.get();
    // Curl writes its detailed message here; it must outlive curl_easy_perform, which it does as a
    // local of this function.
    char error[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    // Curl copies string options, so the temporary QByteArray may die at the end of the statement.
    curl_easy_setopt(c, CURLOPT_URL, url->toUtf8().constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // STARTTLS when the server offers it; without it the exchange goes on in clear.
    curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!account.caFile.isEmpty()) curl_easy_setopt(c, CURLOPT_CAINFO, QFile::encodeName(account.caFile).constData());
    // Keeps curl from using signals for its timeouts, which matters in a thread other than the
    // main one.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, 60L);
    // Under 1 byte per second for 60 seconds aborts the transfer.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
    if (!account.login.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, account.login.toUtf8().constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, account.password.toUtf8().constData());
    }

    const QByteArray from = '<' + envelopeAddress(draft.sender).toUtf8() + '>';
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.constData());
    // The single recipient; the list is freed by CurlOwned after the transfer.
    CurlOwned<curl_slist> recipients(append(nullptr, '<' + envelopeAddress(draft.recipient).toUtf8() + '>'));
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, recipients.get());

    curl_slist *headerList = nullptr;
    for (const QByteArray &line : mailHeaders(draft, when)) headerList = append(headerList, line);
    CurlOwned<curl_slist> headers(headerList);
    // For SMTP, curl takes the message's top header lines from this option.
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());

    // Declared after curl, so it is freed before the handle it was made from.
    CurlOwned<curl_mime> mime(curl_mime_init(c));
    curl_mimepart *text = curl_mime_addpart(mime.get());
    const QByteArray body = mailBody(draft.body);
    curl_mime_data(text, body.constData(), size_t(body.size()));
    curl_mime_type(text, "text/plain; charset=UTF-8");
    curl_mime_encoder(text, "quoted-printable");
    if (!draft.attachment.isEmpty()) {
        const QFileInfo file(draft.attachment);
        curl_mimepart *part = curl_mime_addpart(mime.get());
        if (curl_mime_filedata(part, QFile::encodeName(file.absoluteFilePath()).constData()) != CURLE_OK)
            return {Outcome::SendFailed, QStringLiteral("curl_mime_filedata")};
        // The type comes from the file name alone (MatchExtension); the file's content is not
        // read.
        const QString type = QMimeDatabase().mimeTypeForFile(file, QMimeDatabase::MatchExtension).name();
        curl_mime_type(part, type.toLatin1().constData());
        curl_mime_encoder(part, "base64");
        // Our own disposition: curl's would put an accented name in raw bytes.
        curl_slist *disposition = append(nullptr, "Content-Disposition: " + attachmentDisposition(file.fileName()));
        // The last argument 1 hands the list to the part, which frees it with the MIME tree.
        curl_mime_headers(part, disposition, 1);
    }
    curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());

    Progress progress{&cancelled};
    // Progress calls are off by default; without this line the cancel flag would never be read.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &progress);

    const CURLcode code = curl_easy_perform(c);
    if (code == CURLE_OK) return {Outcome::Sent, {}};
    // curl's own buffer is preferred when it wrote anything; otherwise the generic text of the
    // code is used.
    const QString detail = QString::fromUtf8(*error ? error : curl_easy_strerror(code));
    // A cancel request makes any failure Cancelled, even when curl reported another code.
    if (code == CURLE_ABORTED_BY_CALLBACK || cancelled) return {Outcome::Cancelled, detail};
    return {beforeTheMessage(code, progress.uploaded) ? Outcome::ConnectionFailed : Outcome::SendFailed, detail};
}

MailSender::MailSender(QObject *parent) : QObject(parent)
{
    // Needed so that finished can carry a MailResult through a queued connection.
    qRegisterMetaType<kerbo::MailResult>();
}

MailSender::~MailSender()
{
    if (!m_thread) return;
    m_cancel = true;
    m_thread->wait();
}

void MailSender::send(const MailDraft &draft, const SmtpAccount &account, const QDateTime &when)
{
    // Only one sending at a time; a second call while busy is dropped without notice.
    if (m_thread) return;
    // Runs on the calling thread, before the sending thread is created.
    initialiseCurl();
    m_cancel = false;
    // The draft, account and time are copied into the lambda; only m_cancel is shared with this
    // object.
    m_thread.reset(QThread::create([this, draft, account, when] {
        const MailResult result = sendMail(draft, account, when, m_cancel);
        // Back on the interface thread; dropped if this object is gone by then.
        QMetaObject::invokeMethod(
            this,
            [this, result] {
                // The posted lambda may run before the thread has fully returned; wait joins it so
                // that reset never deletes a running QThread.
                if (m_thread) m_thread->wait();
                m_thread.reset();
                emit finished(result);
            },
            Qt::QueuedConnection);
    }));
    m_thread->start();
}

} // namespace kerbo
