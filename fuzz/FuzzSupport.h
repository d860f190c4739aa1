#pragma once
// What every fuzz target shares: one Qt core application for the whole run (text codecs, the
// temporary folder), a working folder of its own, and a check that fails loudly.
#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace kerbo::fuzz {

inline QCoreApplication &application()
{
    static int argc = 1;
    static char name[] = "kerbo-fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *app = new QCoreApplication(argc, argv);
    return *app;
}

// For the readers that lay out text (fonts need the GUI application); no display is used.
inline QGuiApplication &guiApplication()
{
    static int argc = 1;
    static char name[] = "kerbo-fuzz";
    static char *argv[] = {name, nullptr};
    static QGuiApplication *app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    return *app;
}

// A folder that lives for the whole run; the targets that need files write below it.
inline const QString &workDir()
{
    static QTemporaryDir *dir = [] {
        application();
        auto *d = new QTemporaryDir;
        if (!d->isValid()) std::abort();
        return d;
    }();
    static const QString path = dir->path();
    return path;
}

inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// A property the reader must keep whatever the input: reported, then the run stops on it.
inline void require(bool condition, const char *what)
{
    if (condition) return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

} // namespace kerbo::fuzz
