#pragma once
// One e-mail as the "Email" page composes it: the checks the form runs before anything leaves,
// where the user's server is reached, and the header lines of the message (subject in RFC 2047
// words, attachment name in RFC 2231 form), so that any mail program reads back what was typed.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace kerbo {

// What the form holds when "Envoyer" is pressed.
struct MailDraft {
    QString sender;     // "Expéditeur :", also the reply-to address
    QString recipient;  // "Destinataire :"
    QString subject;    // "Sujet :"
    QString body;       // the message lines, joined by line feeds
    QString attachment; // "Fichier :", empty for none
};

// The user's server and account, read from the settings when a mail leaves.
struct SmtpAccount {
    QString server;   // "hôte" or "hôte:port"
    QString login;    // empty: no authentication
    QString password; // in clear, only for the time of one sending
    QString caFile;   // certificates to trust besides the system's, empty for the system's only
};

namespace mailtext {
inline const QString BadSender = QStringLiteral("L'adresse email de l'expéditeur n'est pas valide.");
inline const QString BadRecipient = QStringLiteral("L'adresse email du destinataire n'est pas valide.");
inline const QString BadSubject = QStringLiteral("Le sujet doit tenir sur une seule ligne.");
inline const QString MissingAttachment = QStringLiteral("Le fichier joint est introuvable : ");
inline const QString Connecting = QStringLiteral("Connection au serveur ...");
inline const QString ConnectionFailed = QStringLiteral("La connexion a échoué, vérifiez vos paramètres");
inline const QString SendFailed = QStringLiteral("L'envoi du message a échoué : ");
inline const QString Sent = QStringLiteral("Message envoyé !");
inline const QString Cancelled = QStringLiteral("Envoi du message abandonné.");
inline const QString BadPassword = QStringLiteral("Le mot de passe ne doit pas contenir de caractère de contrôle.");
} // namespace mailtext

// An address the form accepts: it holds "@" and ".", is longer than 6 characters, and is one
// line (a line break or other control character would let it write a command or header of its
// own).
bool isValidMailAddress(const QString &address);
// A subject is one line: no control character.
bool isValidMailSubject(const QString &subject);
// The messages of the address and subject checks, in the order they are shown: sender, then
// recipient (both always checked), then subject. Empty when the draft may leave.
QStringList mailDraftProblems(const MailDraft &draft);

// The address the server is given in the envelope: the part between "<" and ">" when the field
// holds "Nom <adresse>", else the whole field, trimmed.
QString envelopeAddress(const QString &address);

// The server's address for the mail client: "smtp://hôte:25", "smtp://hôte:port" when a port
// is given, "smtps://hôte:465" for 465 (TLS from the first byte). Nothing when the text is not
// a host name, an IPv4 address or a bracketed IPv6 address with an optional port 1 to 65535:
// the text never reaches the client as anything but a host.
std::optional<QString> smtpUrl(const QString &server);

// A header value: as typed when it is short printable ASCII, else RFC 2047 UTF-8 words folded
// onto continuation lines.
QByteArray headerText(const QString &text);
// An address header value: a display name before "<" is encoded as headerText; the address
// itself is kept.
QByteArray headerAddress(const QString &address);
// RFC 2822 date and time with the zone offset ("13 Dec 2026 10:00:00 +0100").
QByteArray mailDate(const QDateTime &when);
// The attachment's Content-Disposition value: its name as a quoted string when it is plain
// ASCII, else in the RFC 2231 form filename*=UTF-8''…
QByteArray attachmentDisposition(const QString &fileName);
// The top header lines: Date, From, Reply-To, To, Subject, Message-ID (new each time),
// X-Priority (normal).
QList<QByteArray> mailHeaders(const MailDraft &draft, const QDateTime &when);
// The body in UTF-8 with CRLF line ends.
QByteArray mailBody(const QString &body);

} // namespace kerbo
