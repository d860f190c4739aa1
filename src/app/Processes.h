#pragma once
#include <QString>

namespace kerbo {
// Ends the first running process of this user whose executable name equals `executableName`
// (ignoring case; a trailing ".exe" on either side is ignored). True when one was found.
// Another user's processes are never touched.
bool killProcess(const QString &executableName);
} // namespace kerbo
