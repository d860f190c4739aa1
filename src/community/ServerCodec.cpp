/*
 * Translates between form fields and request bytes, and between reply bytes and a text plus an
 * error. Values are written as Windows-1252 bytes with a "%XX" escape. Replies are cut out between
 * the marks, decoded, stripped of tags and judged by a leading bullet. readReply screens the HTTP
 * status and passes only a usable body on to readReplyBody.
 */
#include "ServerCodec.h"

#include "common/Cp1252.h"

namespace kerbo::server {

namespace {
const QByteArray kMark("\xB7\xA4\xB7", 3);
constexpr char16_t kBullet = 0x2022; // byte 95 in Windows-1252

bool plainByte(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

QString decodeFormPart(const QByteArray &part)
{
    QByteArray bytes;
    bytes.reserve(part.size());
    for (qsizetype i = 0; i < part.size(); ++i) {
        const char c = part[i];
        // Bytes are rebuilt before the Windows-1252 decode, so "a%2Bb+c%4" gives "a+b c%4": "%2B"
        // is one byte, "+" is a blank, and a "%" without two hex digits after it stays as it is.
        if (c == '+') {
            bytes += ' ';
        } else if (c == '%' && i + 2 < part.size() && hexValue(part[i + 1]) >= 0 && hexValue(part[i + 2]) >= 0) {
            bytes += char(hexValue(part[i + 1]) * 16 + hexValue(part[i + 2]));
            i += 2;
        } else {
            bytes += c;
        }
    }
    return cp1252::decode(bytes);
}
} // namespace

QByteArray encodeFormValue(const QString &value)
{
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray bytes = cp1252::encode(value);
    QByteArray out;
    // Each byte needs at most three characters. For example, "é à" (E9 20 E0) goes out as
    // "%E9%20%E0".
    out.reserve(bytes.size() * 3);
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (plainByte(c)) {
            out += ch;
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    return out;
}

QByteArray encodeFormBody(const FormFields &fields)
{
    QByteArray body;
    for (const auto &[name, value] : fields) {
        const QString n = name.trimmed();
        if (n.isEmpty()) continue;
        if (!body.isEmpty()) body += '&';
        // Names are the program's own ASCII words; written as they are.
        body += cp1252::encode(n);
        body += '=';
        body += encodeFormValue(value.trimmed());
    }
    return body;
}

FormFields decodeFormBody(const QByteArray &body)
{
    FormFields fields;
    if (body.isEmpty()) return fields;
    // Empty pieces, such as the middle of "a=1&&b", are dropped. A piece without "=" gets an empty
    // value, and only the first "=" splits, so "a=b=c" gives the value "b=c".
    for (const QByteArray &pair : body.split('&')) {
        if (pair.isEmpty()) continue;
        const qsizetype eq = pair.indexOf('=');
        if (eq < 0) fields.append({decodeFormPart(pair), QString()});
        else fields.append({decodeFormPart(pair.left(eq)), decodeFormPart(pair.mid(eq + 1))});
    }
    return fields;
}

QString formValue(const FormFields &fields, const QString &name)
{
    // The comparison is exact and case-sensitive, and the first of repeated names wins.
    for (const auto &[n, v] : fields)
        if (n == name) return v;
    return {};
}

QByteArray frameReply(const QStringList &lines, bool success)
{
    QByteArray out = kMark;
    // This is the success bullet that readReplyBody looks for.
    if (success) out += "\x95 ";
    out += cp1252::encode(lines.join(QStringLiteral("<br>")));
    out += kMark;
    return out;
}

QString stripTags(const QString &payload)
{
    QString out;
    out.reserve(payload.size());
    qsizetype i = 0;
    while (i < payload.size()) {
        // "a<b>x</b><br/>y" gives "ax", CR LF, "y". "<BR >" with a trailing blank matches none of
        // the three spellings, so it vanishes.
        const qsizetype open = payload.indexOf(QLatin1Char('<'), i);
        if (open < 0) break;
        const qsizetype close = payload.indexOf(QLatin1Char('>'), open + 1);
        // A "<" that no ">" closes is text, like everything after it.
        if (close < 0) break;
        out += QStringView(payload).mid(i, open - i);
        const QString name = payload.mid(open + 1, close - open - 1).toUpper();
        if (name == QLatin1String("BR") || name == QLatin1String("BR/") || name == QLatin1String("BR /"))
            out += QLatin1String("\r\n");
        i = close + 1;
    }
    out += QStringView(payload).mid(i);
    return out;
}

ReplyText readReplyBody(const QByteArray &body)
{
    QByteArray payload = body;
    const qsizetype first = body.indexOf(kMark);
    if (first >= 0) {
        const qsizetype start = first + kMark.size();
        const qsizetype second = body.indexOf(kMark, start);
        payload = second < 0 ? body.mid(start) : body.mid(start, second - start);
    }
    // Tags are removed before the bullet test, so a "<b>" ahead of the bullet still counts as a
    // success.
    const QString result = stripTags(cp1252::decode(payload));
    if (result.size() >= 2 && result[0].unicode() == kBullet && result[1] == QLatin1Char(' '))
        return {result.mid(2), QString()};
    // Nothing but marks or tags: a failure must still say something.
    if (result.isEmpty()) return {QString(), kNothingReceived};
    // A failure puts the payload in both fields.
    return {result, result};
}

QString notFoundError(const QString &url)
{
    return QStringLiteral("Serveur introuvable :\r") + url;
}

ReplyText readReply(int httpStatus, const QByteArray &body, const QString &url)
{
    // 404 is tested before the general case, so only it names the address. Statuses below 400 go
    // on to the body.
    if (httpStatus == 404) return {QString(), notFoundError(url)};
    if (httpStatus >= 400) return {QString(), kAbandoned};
    if (body.isEmpty()) return {QString(), kNothingReceived};
    return readReplyBody(body);
}

} // namespace kerbo::server
