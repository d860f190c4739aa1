#pragma once
// The one-value-per-line settings files under params/ (and tagalerte.txt in the working
// folder): Windows-1252, CRLF, names matched without regard to case, whole-file writes that
// replace the file atomically and fail silently.
#include <QString>
#include <QStringList>
#include <optional>

namespace kerbo {

class SettingsFiles {
public:
    explicit SettingsFiles(QString workDir) : m_workDir(std::move(workDir)) {}

    // Resolves "params/Cases.txt" against the working folder, matching each part without regard
    // to case; a part that does not exist keeps the spelling given.
    QString resolve(const QString &relative) const;

    // Lines of the file, or nothing when it is missing or unreadable.
    std::optional<QStringList> read(const QString &relative) const;
    // Read with default: a missing file is written with the defaults, which are then returned.
    // In a file that exists a missing line reads as empty.
    QStringList readWithDefault(const QString &relative, const QStringList &defaults) const;
    // Read or leave: a missing file gives empty lines and is not written.
    QStringList readOrLeave(const QString &relative, int lines = 1) const;
    // Line n (from 0) of a file that exists, empty when the line is missing.
    static QString line(const QStringList &lines, int n) { return n < lines.size() ? lines[n] : QString(); }
    // Number line: a missing or non-numeric line reads as 0.
    static int number(const QStringList &lines, int n, bool *ok = nullptr);

    // Replaces the whole file (never creates the params folder); false on failure, which
    // callers ignore.
    bool write(const QString &relative, const QStringList &lines) const;

private:
    QString m_workDir;
};

} // namespace kerbo
