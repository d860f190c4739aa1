/*
 * Maps the font names that layouts use onto Liberation families registered from .ttf files.
 * layoutFontFamily matches a name against kTwins, loads the files once through loadTwin and caches
 * the result, an empty family included. layoutFont then builds a pixel-sized, unhinted font from
 * that family.
 */
#include "Fonts.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHash>
#include <QStandardPaths>

namespace kerbo {

namespace {

struct Twin {
    const char *layoutName;
    const char *fileStem; // LiberationSans -> LiberationSans-Regular.ttf, -Bold.ttf ...
};

constexpr Twin kTwins[] = {
    {"Arial", "LiberationSans"},
    {"Times New Roman", "LiberationSerif"},
    {"Courier New", "LiberationMono"},
};

QStringList fontFolders()
{
    QStringList folders;
    // Debian's fonts-liberation, then the usual per-user and system font folders.
    folders << QStringLiteral("/usr/share/fonts/truetype/liberation")
            << QStringLiteral("/usr/share/fonts/truetype/liberation2")
            << QStringLiteral("/usr/local/share/fonts");
    folders << QStandardPaths::standardLocations(QStandardPaths::FontsLocation);
    return folders;
}

// Loads the four styles of one twin; returns its family, empty when no file was found.
QString loadTwin(const QString &stem)
{
    static const char *const styles[] = {"Regular", "Bold", "Italic", "BoldItalic"};
    QString family;
    const QStringList folders = fontFolders();
    for (const char *style : styles) {
        const QString file = QStringLiteral("%1-%2.ttf").arg(stem, QLatin1String(style));
        for (const QString &folder : folders) {
            const QString path = QDir(folder).filePath(file);
            if (!QFileInfo(path).isFile()) continue;
            const int id = QFontDatabase::addApplicationFont(path);
            // The family is read from the first style that loads; later styles are only
            // registered.
            if (id >= 0 && family.isEmpty()) {
                const QStringList families = QFontDatabase::applicationFontFamilies(id);
                if (!families.isEmpty()) family = families.first();
            }
            // Only the first folder holding this style's file is used, even when adding it fails.
            break;
        }
    }
    return family;
}

} // namespace

QString layoutFontFamily(const QString &layoutName)
{
    static QHash<QString, QString> loaded; // layout name (lower case) -> family
    // Case and surrounding spaces are ignored, so " arial " finds the Arial twin; when nothing
    // loads, the name is returned as given.
    const QString key = layoutName.trimmed().toLower();
    const auto found = loaded.constFind(key);
    if (found != loaded.constEnd()) return found.value().isEmpty() ? layoutName : found.value();
    QString family;
    for (const Twin &t : kTwins)
        if (key == QString::fromLatin1(t.layoutName).toLower()) family = loadTwin(QString::fromLatin1(t.fileStem));
    // An empty family is cached too, so an unknown name or a missing twin is never searched for
    // again.
    loaded.insert(key, family);
    return family.isEmpty() ? layoutName : family;
}

QFont layoutFont(const QString &layoutName, int pixelSize, bool bold, bool italic)
{
    QFont font(layoutFontFamily(layoutName));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setItalic(italic);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

} // namespace kerbo
