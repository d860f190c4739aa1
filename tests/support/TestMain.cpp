#include "TestMain.h"

#include <QApplication>
#include <QTest>
#include <cstring>

namespace kerbo::test {
std::vector<std::pair<const char *, Factory>> &registry()
{
    static std::vector<std::pair<const char *, Factory>> r;
    return r;
}
} // namespace kerbo::test

// Usage: test_<folder> [ClassName] [Qt Test options...]
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    // The embedded browser shares the window's OpenGL contexts; it must be said before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    const char *only = nullptr;
    std::vector<char *> args{argv[0]};
    for (int i = 1; i < argc; ++i) {
        bool isClass = false;
        for (auto &[name, f] : kerbo::test::registry())
            if (std::strcmp(name, argv[i]) == 0) isClass = true;
        if (isClass) only = argv[i];
        else args.push_back(argv[i]);
    }
    int failures = 0;
    for (auto &[name, factory] : kerbo::test::registry()) {
        if (only && std::strcmp(only, name) != 0) continue;
        QObject *t = factory();
        failures += QTest::qExec(t, int(args.size()), args.data());
        delete t;
    }
    return failures == 0 ? 0 : 1;
}
