#pragma once
// Titles of the message boxes, as the user reads them.
#include <QString>

namespace kerbo::title {

inline const QString Warning = QStringLiteral("Attention !");
// A few messages carry the title without its blank, or without the exclamation mark.
inline const QString WarningUnspaced = QStringLiteral("Attention!");
inline const QString WarningPlain = QStringLiteral("Attention");
inline const QString Done = QStringLiteral("Terminé !");
inline const QString Message = QStringLiteral("Message");

} // namespace kerbo::title
