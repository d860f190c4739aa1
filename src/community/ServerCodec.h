#pragma once
// The wire format of the community server, shared by the program and the reference server
// (tools/kerbo-server) so that both speak exactly the same bytes.
//
// Requests are form posts whose body is written by hand: fields in order, "name=value" joined by
// "&", every value in Windows-1252 with each byte other than an ASCII letter or digit written
// "%XX". Replies are Windows-1252 text; the payload sits between two marks B7 A4 B7, begins with
// 95 20 (a bullet and a blank) when the request succeeded, and its lines are joined by "<br>".
// Needs Qt Core only.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace kerbo::server {

using FormFields = QList<QPair<QString, QString>>;

// A body longer than this is never sent.
inline constexpr qsizetype kMaxBodyBytes = 7999999;

// One value: Windows-1252 bytes, all but ASCII letters and digits as "%XX" (upper-case hex).
QByteArray encodeFormValue(const QString &value);
// The whole body: names and values trimmed, fields with an empty name skipped.
QByteArray encodeFormBody(const FormFields &fields);
// Reads a body back (either spelling of a blank, "%20" or "+", is accepted); a malformed escape
// is kept as it stands. Field order and repeated names are kept.
FormFields decodeFormBody(const QByteArray &body);
// The first value of a field, empty when it is missing.
QString formValue(const FormFields &fields, const QString &name);

// A framed reply: the marks around the lines joined by "<br>", the bullet first on success.
QByteArray frameReply(const QStringList &lines, bool success);

// What a reply means once its HTTP status is known to be fine: the reply text and the error
// text. A marked success gives the text without its bullet and no error; anything else is a
// failure whose error text, and reply text, is what the payload said ("Aucune donnée
// réceptionnée." when it said nothing).
struct ReplyText {
    QString text;
    QString error;
    bool succeeded() const { return error.isEmpty(); }
};
ReplyText readReplyBody(const QByteArray &body);
// The same with the status: 404 says the server was not found (with the address asked), any
// other status of 400 or more that the request was dropped, an empty body that nothing came.
ReplyText readReply(int httpStatus, const QByteArray &body, const QString &url);

// The texts a failed exchange leaves.
QString notFoundError(const QString &url);
inline const QString kAbandoned = QStringLiteral("Requête abandonnée.");
inline const QString kNothingReceived = QStringLiteral("Aucune donnée réceptionnée.");
inline const QString kTimeOut = QStringLiteral("TimeOut.");
inline const QString kTooLong = QStringLiteral("Erreur : Requête trop longue (8Mo max).");

// Payload clean-up: a tag runs from "<" to the next ">"; <BR>, <BR/> and <BR /> (any case)
// become CR LF, every other tag disappears; entities stay as they are.
QString stripTags(const QString &payload);

} // namespace kerbo::server
