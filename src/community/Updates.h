#pragma once
// Newer versions: the server says which version is the latest; when it is newer than this one
// the user is offered the update. Installing it only tells the server, opens the download page
// in the user's browser and closes the program quietly: nothing is downloaded or started here.
#include <QObject>
#include <QString>

namespace kerbo {

class ServerLink;
class Workspace;

class Updates : public QObject {
    Q_OBJECT
public:
    Updates(Workspace &ws, ServerLink &server, QObject *parent = nullptr);

    // This program's version as the server compares it.
    static inline const QString kProgramVersion = QStringLiteral("210104");
    static inline const QString kQuestion = QStringLiteral("Une nouvelle version de Kerbo est disponible, voulez-vous l'installer ?");
    static inline const QString kQuestionTitle = QStringLiteral("Message Kerbo");

    // The server's answer ("0" until one came; the error text when the exchange failed).
    QString serverVersion() const { return m_serverVersion; }
    // Both versions read as whole numbers and this one is older.
    bool newerVersionOffered() const;

    // When an offer site is opened: asks the server, then offers the update when there is one.
    void checkVersion();
    // The question; Yes installs.
    void offerUpdate();
    // "Installer mise à jour", or Yes: tells the server this host's address, opens the download
    // page, then asks for the quiet close.
    void install();

    // An update was installed: the program is about to close.
    bool closing() const { return m_closing; }

    // The host's IPv4 address as dotted text: the last one listed for its own name.
    static QString localAddress();

signals:
    void serverVersionChanged(const QString &version);
    void quietCloseRequested();

private:
    Workspace &m_ws;
    ServerLink &m_server;
    QString m_serverVersion = QStringLiteral("0");
    bool m_closing = false;
};

} // namespace kerbo
