#include "TempWorkDir.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace kerbo::test {

void TempWorkDir::write(const QString &relative, const QByteArray &bytes) const
{
    const QString p = file(relative);
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile f(p);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

QByteArray TempWorkDir::read(const QString &relative) const
{
    QFile f(file(relative));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void TempWorkDir::seedDelivered() const
{
    const QString from = qEnvironmentVariable("KERBO_DELIVERED_DATA", QStringLiteral(KERBO_BUILD_DATA_DIR));
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString rel = QDir(from).relativeFilePath(src);
        if (rel.startsWith(QLatin1Char('.'))) continue;
        QDir().mkpath(QFileInfo(file(rel)).absolutePath());
        QFile::copy(src, file(rel));
    }
}

} // namespace kerbo::test
