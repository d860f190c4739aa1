#pragma once
// A temporary working folder for one test, with helpers to seed it.
#include <QDir>
#include <QTemporaryDir>

namespace kerbo::test {
class TempWorkDir {
public:
    TempWorkDir() { m_dir.setAutoRemove(true); }
    QString path() const { return m_dir.path(); }
    QString file(const QString &relative) const { return QDir(m_dir.path()).filePath(relative); }
    void mkdir(const QString &relative) const { QDir(m_dir.path()).mkpath(relative); }
    void write(const QString &relative, const QByteArray &bytes) const;
    QByteArray read(const QString &relative) const;
    // Copies the delivered data (params/, sor/, courriers/) like a new installation.
    void seedDelivered() const;
    // Copies only the delivered GMI tables (sor/sor1.dbf to sor4.dbf), which the program needs
    // to start.
    void seedGmiTables() const;

private:
    QTemporaryDir m_dir;
};
} // namespace kerbo::test
