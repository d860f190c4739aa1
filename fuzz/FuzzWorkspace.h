#pragma once
// A working folder prepared as the program prepares it at start, for the targets that capture
// into the tables; kept small so that every run costs about the same.
#include "FuzzSupport.h"
#include "app/Startup.h"
#include "common/Doubles.h"
#include "store/Table.h"
#include "workspace/Workspace.h"

#include <QDir>

namespace kerbo::fuzz {

struct FuzzFolder {
    FuzzFolder() : ws(workDir(), fakes.services())
    {
        QDir(workDir()).mkpath(QStringLiteral("params"));
        prepareWorkspace(ws);
    }
    // Empties the sheet tables every 200 runs.
    void keepSmall()
    {
        if (++m_runs % 200 != 0) return;
        for (Table *t : {&ws.produits(), &ws.archives(), &ws.memoire()}) t->empty();
        ws.produits().refresh();
    }
    FakeServices fakes;
    Workspace ws;

private:
    int m_runs = 0;
};

} // namespace kerbo::fuzz
