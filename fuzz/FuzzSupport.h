#pragma once
// What every fuzz target shares: one Qt application for the whole run (text codecs, the
// temporary folder), a working folder of its own, and a check that fails loudly.
#include <QByteArray>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace kerbo::fuzz {

// One application for the whole run. A GUI one without display: storing a sheet draws its
// barcode and reading a letter lays out text, both of which need fonts.
inline QGuiApplication &application()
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
