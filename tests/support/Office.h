#pragma once
// LibreOffice as an independent reader of the rich-text files we write (letters, refund
// archives). It takes seconds to start, so each test converts all its files in one run, and
// every run of a test program shares one user profile (made on its first run).
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace kerbo::test {

inline QString officeProfileUrl()
{
    static QTemporaryDir profile;
    return QStringLiteral("file://") + profile.path();
}

// Converts `files` (RTF) into UTF-8 text with LF line ends, the U+2006 LibreOffice puts in runs
// of blanks removed; base name -> text. `error` says why something is missing.
inline QHash<QString, QString> officeTexts(const QStringList &files, const QString &outDir, QString *error)
{
    QHash<QString, QString> out;
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty()) {
        *error = QStringLiteral("soffice is missing: run scripts/install-deps.sh");
        return out;
    }
    QDir().mkpath(outDir);
    QProcess p;
    p.start(QStringLiteral("soffice"), QStringList{QStringLiteral("--headless"),
                                                   QStringLiteral("-env:UserInstallation=") + officeProfileUrl(),
                                                   QStringLiteral("--convert-to"),
                                                   QStringLiteral("txt:Text (encoded):UTF8,LF,,,"),
                                                   QStringLiteral("--outdir"), outDir} +
                                           files);
    if (!p.waitForFinished(180000) || p.exitCode() != 0) {
        *error = QStringLiteral("soffice failed: ") + QString::fromLocal8Bit(p.readAllStandardError());
        return out;
    }
    for (const QString &f : files) {
        const QString base = QFileInfo(f).completeBaseName();
        QFile text(QDir(outDir).filePath(base + QStringLiteral(".txt")));
        if (!text.open(QIODevice::ReadOnly)) {
            *error += QStringLiteral(" LibreOffice wrote no text for ") + base;
            continue;
        }
        QString t = QString::fromUtf8(text.readAll());
        if (t.startsWith(QChar(0xFEFF))) t.remove(0, 1);
        t.remove(QChar(0x2006));
        out.insert(base, t);
    }
    return out;
}

} // namespace kerbo::test
