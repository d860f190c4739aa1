#pragma once
// The program's main window on a new working folder, started as the program starts it.
#include "TempWorkDir.h"
#include "app/ui/MainWindow.h"
#include "common/Doubles.h"

#include <QTest>
#include <functional>
#include <memory>

namespace kerbo::test {

struct ProgramFixture {
    TempWorkDir dir;
    FakeServices fakes;
    std::unique_ptr<Workspace> ws;
    std::unique_ptr<MainWindow> window;
    bool started = false;
    // `save` is params/save.txt (0: ask about the backup at exit); `prepare` runs on the
    // Workspace before the window exists. The GMI tables the program needs are there.
    explicit ProgramFixture(const QByteArray &save = "0\r\n", const std::function<void(Workspace &)> &prepare = {})
    {
        dir.mkdir(QStringLiteral("params"));
        dir.write(QStringLiteral("params/save.txt"), save);
        dir.seedGmiTables();
        ws = std::make_unique<Workspace>(dir.path(), fakes.services());
        if (prepare) prepare(*ws);
        window = std::make_unique<MainWindow>(*ws);
        started = window->startUp();
    }
    template <typename T = QWidget> T *find(const char *name)
    {
        T *w = window->findChild<T *>(QString::fromLatin1(name));
        if (!w) qWarning("no control %s", name);
        return w;
    }
};

} // namespace kerbo::test
