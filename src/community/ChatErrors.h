#pragma once
// The texts of the "Erreur de connexion" box: socket errors are told with the Windows Sockets
// numbers the users' help and habits know, whatever the platform.
#include <QAbstractSocket>
#include <QString>

namespace kerbo::chat {

inline const QString ErrorTitle = QStringLiteral("Erreur de connexion");

// The socket operation during which an error came.
enum class Operation { Send, Receive, Connect, Disconnect, Accept, Other };

// Windows Sockets number of a Qt socket error; 0 for an error that has none.
int errorCode(QAbstractSocket::SocketError error);
// "Socket Error n°…" text, or for a failed connection the recipient's message.
QString errorText(Operation operation, int code, const QString &recipient);

} // namespace kerbo::chat
