/*
 * Turns Qt socket errors into Windows Sockets numbers and builds the text of the connection error
 * box from an operation, a number and the recipient's pseudo. errorCode gives the number.
 * errorText prefixes a word for the operation and appends the description looked up for that
 * number. A failed connection, and the number 10061 whatever the operation, are told with the
 * recipient sentence instead.
 */
#include "ChatErrors.h"

#include <QHash>

namespace kerbo::chat {
namespace {

// Serves both a Connect operation of any number and the refused-connection number 10061.
QString refusedBy(const QString &recipient)
{
    return QStringLiteral("La connexion avec ") + recipient + QStringLiteral(" a échoué.");
}

// 10061 is tested before the table so that a refused connection names the recipient. Any number
// absent from the table, including the 0 that errorCode gives for an unmapped error, yields
// "Unknown socket error.".
QString description(int code, const QString &recipient)
{
    if (code == 10061) return refusedBy(recipient);
    // A function-local static, so the table is built once, on the first call, and C++ makes that
    // initialisation thread-safe.
    static const QHash<int, const char *> texts = {
        {10004, "Interrupted function call."},
        {10013, "Permission Refusée."},
        {10014, "Mauvaise adresse."},
        {10022, "Arguments Invalides."},
        {10024, "Trop de fichiers ouverts."},
        {10035, "Resource temporarily unavailable."},
        {10036, "Operation en cours."},
        {10037, "Operation déjà en cours."},
        {10038, "Socket operation on non-socket."},
        {10039, "Destination address required."},
        {10040, "Message trop long."},
        {10041, "Protocol wrong type for socket."},
        {10042, "Bad protocol option."},
        {10043, "Protocol not supported."},
        {10044, "Socket type not supported."},
        {10045, "Operation not supported."},
        {10046, "Protocol family not supported."},
        {10047, "Address family not supported by protocol family."},
        {10048, "Address already in use."},
        {10049, "Cannot assign requested address."},
        {10050, "Network is down."},
        {10051, "Network is unreachable."},
        {10052, "Network dropped connection on reset."},
        {10053, "Software caused connection abort."},
        {10054, "Connection reset by peer."},
        {10055, "No buffer space available."},
        {10056, "Socket is already connected."},
        {10057, "Socket is not connected."},
        {10058, "Cannot send after socket shutdown."},
        {10060, "Connection timed out."},
        {10064, "Host is down."},
        {10065, "No route to host."},
        {10067, "Too many processes."},
        {10091, "Network subsystem is unavailable."},
        {10092, "WINSOCK.DLL version out of range."},
        {10093, "Successful WSAStartup not yet performed."},
        {10094, "Graceful shutdown in progress."},
        {11001, "Host not found."},
        {11002, "Non-authoritative host not found."},
        {11003, "This is a non-recoverable error."},
        {11004, "Valid name, no data record of requested type."},
    };
    const auto it = texts.constFind(code);
    // The texts are decoded as UTF-8 because some contain accented letters.
    return QString::fromUtf8(it == texts.cend() ? "Unknown socket error." : it.value());
}

} // namespace

// Several Qt errors share one number, for instance the refused and proxy-refused errors both give
// 10061. Every enum value not listed falls to the default and gives 0.
int errorCode(QAbstractSocket::SocketError error)
{
    using E = QAbstractSocket::SocketError;
    switch (error) {
    case E::ConnectionRefusedError:
    case E::ProxyConnectionRefusedError: return 10061;
    case E::RemoteHostClosedError: return 10054;
    case E::ProxyConnectionClosedError: return 10053;
    case E::HostNotFoundError:
    case E::ProxyNotFoundError: return 11001;
    case E::SocketAccessError: return 10013;
    case E::SocketResourceError: return 10055;
    case E::SocketTimeoutError:
    case E::ProxyConnectionTimeoutError: return 10060;
    case E::DatagramTooLargeError: return 10040;
    case E::NetworkError: return 10050;
    case E::AddressInUseError: return 10048;
    case E::SocketAddressNotAvailableError: return 10049;
    case E::UnsupportedSocketOperationError: return 10045;
    case E::UnfinishedSocketOperationError: return 10036;
    case E::TemporaryError: return 10035;
    case E::OperationError: return 10057;
    default: return 0;
    }
}

// Example: Send with 10057 makes t "Socket Error n°10057 : Socket is not connected." and returns
// "Writing Socket Error n°10057 : Socket is not connected.".
QString errorText(Operation operation, int code, const QString &recipient)
{
    // For Connect the code is ignored and only the recipient sentence is returned.
    if (operation == Operation::Connect) return refusedBy(recipient);
    const QString t = QStringLiteral("Socket Error n°") + QString::number(code) + QStringLiteral(" : ") + description(code, recipient);
    switch (operation) {
    case Operation::Send: return QStringLiteral("Writing ") + t;
    case Operation::Receive: return QStringLiteral("Reading ") + t;
    case Operation::Disconnect: return QStringLiteral("Disconnecting ") + t;
    case Operation::Accept: return QStringLiteral("Accepting ") + t;
    // Connect is already handled above, so only Other reaches the "Unknown " prefix.
    case Operation::Connect:
    case Operation::Other: break;
    }
    return QStringLiteral("Unknown ") + t;
}

} // namespace kerbo::chat
