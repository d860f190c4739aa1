/*
 * Fills and reads a test's temporary folder. write and read resolve a relative path inside it. The
 * seeding methods copy from KERBO_DELIVERED_DATA, or from the build's data folder when that
 * variable is unset.
 */
#include "TempWorkDir.h"
#include "app/Installation.h"

#include <QFile>
#include <QFileInfo>

namespace kerbo::test {

void TempWorkDir::write(const QString &relative, const QByteArray &bytes) const
{
    const QString p = file(relative);
    // Missing parent folders are created first, so "a/b/c.txt" can be written into a fresh folder.
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile f(p);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

QByteArray TempWorkDir::read(const QString &relative) const
{
    QFile f(file(relative));
    // A file that cannot be opened reads as an empty array, the same as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void TempWorkDir::seedDelivered() const
{
    // The program's own seeding, as `kerbo --dossier` does it.
    seedWorkFolder(path(), qEnvironmentVariable("KERBO_DELIVERED_DATA", QStringLiteral(KERBO_BUILD_DATA_DIR)));
}

void TempWorkDir::seedGmiTables() const
{
    const QDir from(qEnvironmentVariable("KERBO_DELIVERED_DATA", QStringLiteral(KERBO_BUILD_DATA_DIR)) + QStringLiteral("/sor"));
    mkdir(QStringLiteral("sor"));
    for (const QString &name : from.entryList({QStringLiteral("*.dbf")}, QDir::Files))
        QFile::copy(from.filePath(name), file(QStringLiteral("sor/") + name));
}

} // namespace kerbo::test
