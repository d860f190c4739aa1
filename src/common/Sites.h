#pragma once
// The web sites the program knows by default: its own site (which also publishes the maker's
// offer sheets and the help pages), the two partner rebate sites whose pages it can read, and
// the offers portal. Pages are recognised by a word of their address (a substring test on the
// whole address). Users change the links and buttons through their settings; tests point the
// Workspace's copy at a server on loopback.
#include <QString>

namespace kerbo::sites {
inline const QString productName = QStringLiteral("Kerbo");
inline const QString productUrl = QStringLiteral("https://www.kerbo-odr.fr/");
// The maker's offer sheets: recognised by this word, pictures under this host.
inline const QString makerWord = QStringLiteral("kerbo-odr");
inline const QString makerHost = QStringLiteral("http://www.kerbo-odr.fr");
inline const QString principalName = QStringLiteral("Vintolia");
inline const QString principalWord = QStringLiteral("vintolia");
inline const QString principalHost = QStringLiteral("http://www.vintolia.fr");
inline const QString principalUrl = QStringLiteral("https://www.vintolia.fr/");
inline const QString secondaryName = QStringLiteral("Quarmels");
inline const QString secondaryWord = QStringLiteral("quarmel");
inline const QString secondaryHost = QStringLiteral("www.quarmel.fr");
inline const QString secondaryUrl = QStringLiteral("https://www.quarmel.fr/");
// The offers portal, its Belgian host, and the address of its offers pages on either.
inline const QString portalHost = QStringLiteral("www.portail-remise.fr");
inline const QString portalBelgianHost = QStringLiteral("belgique.portail-remise.fr");
inline const QString portalOdr = QStringLiteral("portail-remise.fr/odr");
// The postal service's tracking page, where the user pastes a sent letter's number.
inline const QString postalTracking = QStringLiteral("https://www.laposte.fr/csuivi/");
// Help pages: base address, to which the page paths are appended as they stand.
inline const QString helpBase = QStringLiteral("https://www.kerbo-odr.fr/aide/");
// The partners' pages where a user proposes an offer.
inline const QString principalForm = QStringLiteral("https://www.vintolia.fr/formulaire.html");
inline const QString secondaryForm = QStringLiteral("https://www.quarmel.fr/ajoutodr.shtml");
// Where a new version of the program is offered; the program only opens this page, it never
// downloads or starts anything itself.
inline const QString downloadPage = QStringLiteral("https://www.kerbo-odr.fr/telechargement.html");
// The community server (presence list, versions, shared product names). The default is a name
// reserved for examples, which resolves nowhere: nobody's pseudo, e-mail or address reaches a
// host we do not run until params/Serveur.txt names a server (see the README and kerbo-server).
inline const QString communityServer = QStringLiteral("communaute.kerbo.example");
// The application's identification text, sent with every exchange that carries `ident`; the
// reference server expects the same by default.
inline const QString communityIdent = QStringLiteral("KerboConnect2101");
// Peers listen for chat messages on this port.
inline constexpr int chatPort = 25;
} // namespace kerbo::sites
