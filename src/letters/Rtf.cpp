#include "Rtf.h"

#include <QTextDocument>

namespace kerbo::rtf {
QByteArray write(const QTextDocument &) { return {}; }
bool read(const QByteArray &, QTextDocument &) { return false; }
bool save(const QString &, const QTextDocument &, QString *) { return false; }
bool load(const QString &, QTextDocument &, QString *) { return false; }
} // namespace kerbo::rtf
