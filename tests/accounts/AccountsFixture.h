#pragma once
// A working folder with the delivered data and the two account tables open.
#include "TempWorkDir.h"
#include "workspace/Workspace.h"
#include "common/Doubles.h"

#include <memory>

namespace kerbo::test {
struct AccountsFixture {
    AccountsFixture()
    {
        dir.seedDelivered();
        dir.mkdir(QStringLiteral("tables"));
        ws = std::make_unique<Workspace>(dir.path(), fakes.services());
        for (Table *t : {&ws->comptes(), &ws->comptesOcas()}) {
            t->create();
            t->open();
        }
    }
    TempWorkDir dir;
    FakeServices fakes{dir.file(QStringLiteral("pdf"))};
    std::unique_ptr<Workspace> ws;
};
} // namespace kerbo::test
