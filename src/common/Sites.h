#pragma once
// The web sites the program knows by default: its own site and the two partner rebate sites
// whose pages it can read. Users change the links and buttons through their settings.
#include <QString>

namespace kerbo::sites {
inline const QString productName = QStringLiteral("Kerbo");
inline const QString productUrl = QStringLiteral("https://www.kerbo-odr.fr/");
inline const QString principalName = QStringLiteral("Vintolia");
inline const QString principalUrl = QStringLiteral("https://www.vintolia.fr/");
inline const QString secondaryName = QStringLiteral("Quarmels");
inline const QString secondaryUrl = QStringLiteral("https://www.quarmel.fr/");
} // namespace kerbo::sites
