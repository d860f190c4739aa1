/*
 * Builds and checks the parts of an outgoing mail: the form checks, the envelope address, the SMTP
 * URL from the typed server, the header encodings, the date, the header list and the body. Header
 * text stays raw when it is short printable ASCII; otherwise it becomes RFC 2047 encoded words.
 * File names fall back to RFC 2231 percent encoding. The functions keep no state; only the
 * Message-ID is random.
 */
#include "MailMessage.h"

#include <QHostAddress>
#include <QLocale>
#include <QUrl>
#include <QUuid>

namespace kerbo {

namespace {

// Tab, CR and LF count as control characters, which keeps line breaks out of addresses and
// subjects.
bool isControl(QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; }

bool hasControl(const QString &text)
{
    for (QChar c : text)
        if (isControl(c)) return true;
    return false;
}

bool isPrintableAscii(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E) return false;
    return true;
}

// Host names as resolvers know them: letters, digits, "-" and "_" in dot-separated labels.
bool isHostName(const QString &host)
{
    // Limits of 253 for the whole name and 63 per label; "a..b" and a lone "." fail,
    // "mail.example.com." passes.
    if (host.isEmpty() || host.size() > 253) return false;
    const QStringList labels = host.split(QLatin1Char('.'));
    for (qsizetype i = 0; i < labels.size(); ++i) {
        const QString &label = labels[i];
        if (label.isEmpty()) {
            if (i == labels.size() - 1 && i > 0) continue; // a final dot names the root
            return false;
        }
        if (label.size() > 63) return false;
        for (QChar c : label) {
            const char16_t u = c.unicode();
            const bool ok = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')
                || u == u'-' || u == u'_';
            if (!ok) return false;
        }
    }
    return true;
}

std::optional<int> portNumber(const QString &text)
{
    // Digits only, up to five, in 1 to 65535: "025" gives 25, while "0" and "70000" are refused.
    if (text.isEmpty() || text.size() > 5) return std::nullopt;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    const int port = text.toInt();
    if (port < 1 || port > 65535) return std::nullopt;
    return port;
}

// RFC 2047 words of at most 75 characters: 45 bytes of UTF-8 give 60 of base64. A chunk never
// ends inside a character.
QByteArray encodedWords(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    QList<QByteArray> words;
    qsizetype start = 0;
    while (start < utf8.size()) {
        qsizetype end = qMin(start + 45, utf8.size());
        while (end < utf8.size() && end > start + 1 && (uchar(utf8[end]) & 0xC0) == 0x80) --end;
        words << "=?UTF-8?B?" + utf8.mid(start, end - start).toBase64() + "?=";
        start = end;
    }
    // Words are joined with CRLF and a space, folding the header across lines.
    return words.join("\r\n ");
}

// attr-char of RFC 2231 (and 5987): what may stand unescaped in an extended parameter.
bool isAttrChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
        || QByteArrayView("!#$&+-.^_`|~").contains(c);
}

} // namespace

bool isValidMailAddress(const QString &address)
{
    return address.contains(QLatin1Char('@')) && address.contains(QLatin1Char('.')) && address.size() > 6
        && !hasControl(address);
}

bool isValidMailSubject(const QString &subject) { return !hasControl(subject); }

QStringList mailDraftProblems(const MailDraft &draft)
{
    QStringList problems;
    if (!isValidMailAddress(draft.sender)) problems << mailtext::BadSender;
    if (!isValidMailAddress(draft.recipient)) problems << mailtext::BadRecipient;
    if (!isValidMailSubject(draft.subject)) problems << mailtext::BadSubject;
    return problems;
}

QString envelopeAddress(const QString &address)
{
    const QString a = address.trimmed();
    const qsizetype open = a.lastIndexOf(QLatin1Char('<'));
    if (open >= 0 && a.endsWith(QLatin1Char('>'))) return a.mid(open + 1, a.size() - open - 2).trimmed();
    return a;
}

std::optional<QString> smtpUrl(const QString &server)
{
    const QString s = server.trimmed();
    QString host;
    QString portText;
    if (s.startsWith(QLatin1Char('['))) {
        const qsizetype close = s.indexOf(QLatin1Char(']'));
        if (close < 0) return std::nullopt;
        const QString inner = s.mid(1, close - 1);
        // Inside brackets, only a literal IPv6 address without a zone index is accepted.
        if (QHostAddress(inner).protocol() != QAbstractSocket::IPv6Protocol || inner.contains(QLatin1Char('%')))
            return std::nullopt;
        host = QLatin1Char('[') + inner + QLatin1Char(']');
        const QString rest = s.mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(QLatin1Char(':'))) return std::nullopt;
            portText = rest.mid(1);
            if (portText.isEmpty()) return std::nullopt;
        }
    } else {
        const qsizetype colon = s.indexOf(QLatin1Char(':'));
        // The first colon splits host and port, so "a:b:c" leaves "b:c" as the port and is
        // refused.
        host = colon < 0 ? s : s.left(colon);
        if (colon >= 0) {
            portText = s.mid(colon + 1);
            if (portText.isEmpty()) return std::nullopt;
        }
        // An accented host name travels in its ASCII form.
        if (!isPrintableAscii(host)) host = QString::fromLatin1(QUrl::toAce(host));
        if (!isHostName(host)) return std::nullopt;
    }
    int port = 25;
    if (!portText.isEmpty()) {
        const auto p = portNumber(portText);
        if (!p) return std::nullopt;
        port = *p;
    }
    const QString scheme = port == 465 ? QStringLiteral("smtps") : QStringLiteral("smtp");
    return scheme + QStringLiteral("://") + host + QLatin1Char(':') + QString::number(port);
}

QByteArray headerText(const QString &text)
{
    // "=?" would be read as the start of an encoded word: such a text is encoded itself.
    if (text.size() <= 70 && isPrintableAscii(text) && !text.contains(QLatin1String("=?"))) return text.toLatin1();
    return encodedWords(text);
}

QByteArray headerAddress(const QString &address)
{
    const QString a = address.trimmed();
    const qsizetype open = a.lastIndexOf(QLatin1Char('<'));
    if (open > 0 && a.endsWith(QLatin1Char('>'))) {
        QString name = a.left(open).trimmed();
        if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
            name = name.mid(1, name.size() - 2);
        QByteArray shown;
        if (isPrintableAscii(name) && name.size() <= 60 && !name.contains(QLatin1String("=?"))) {
            QString quoted = name;
            quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
            shown = '"' + quoted.toLatin1() + '"';
        } else {
            shown = encodedWords(name);
        }
        return shown + " <" + envelopeAddress(a).toUtf8() + '>';
    }
    return a.toUtf8();
}

QByteArray mailDate(const QDateTime &when)
{
    // Minutes east of UTC: +120 gives "+0200", -90 gives "-0130".
    const int offset = when.offsetFromUtc() / 60;
    const int magnitude = qAbs(offset);
    const QString zone = QStringLiteral("%1%2%3")
                             .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                             .arg(magnitude / 60, 2, 10, QLatin1Char('0'))
                             .arg(magnitude % 60, 2, 10, QLatin1Char('0'));
    // The C locale keeps day and month names in English whatever the user's language.
    return (QLocale::c().toString(when, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss")) + QLatin1Char(' ') + zone).toLatin1();
}

QByteArray attachmentDisposition(const QString &fileName)
{
    // Otherwise filename* carries the UTF-8 bytes, with non-attr-chars as %XX: "é.txt" gives
    // "%C3%A9.txt".
    if (isPrintableAscii(fileName) && !fileName.contains(QLatin1Char('"')) && !fileName.contains(QLatin1Char('\\')))
        return "attachment; filename=\"" + fileName.toLatin1() + '"';
    QByteArray encoded;
    for (char c : fileName.toUtf8()) {
        if (isAttrChar(c)) encoded += c;
        else encoded += '%' + QByteArray::number(uchar(c), 16).toUpper().rightJustified(2, '0');
    }
    return "attachment; filename*=UTF-8''" + encoded;
}

QList<QByteArray> mailHeaders(const MailDraft &draft, const QDateTime &when)
{
    // The sender's domain names the message, as mail programs do.
    QString domain = envelopeAddress(draft.sender).section(QLatin1Char('@'), -1);
    // An unusable domain falls back to a reserved .invalid name, so the Message-ID keeps its form.
    if (!isHostName(domain)) domain = QStringLiteral("kerbo.invalid");
    const QByteArray messageId =
        '<' + QUuid::createUuid().toByteArray(QUuid::WithoutBraces) + '@' + domain.toLatin1() + '>';
    return {
        "Date: " + mailDate(when),
        "From: " + headerAddress(draft.sender),
        "Reply-To: " + headerAddress(draft.sender),
        "To: " + headerAddress(draft.recipient),
        "Subject: " + headerText(draft.subject),
        "Message-ID: " + messageId,
        "X-Priority: 3",
    };
}

QByteArray mailBody(const QString &body)
{
    QString text = body;
    // CRLF is collapsed before a lone CR, so "a\r\nb" ends as one CRLF, not CR CR LF.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text.toUtf8();
}

} // namespace kerbo
