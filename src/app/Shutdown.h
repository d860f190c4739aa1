#pragma once
// The end of a run: the backup question and the exit backup, or the clean-up close after an
// update was launched.
#include "workspace/Workspace.h"
#include "store/Backup.h"

#include <functional>

namespace kerbo {

struct ExitHooks {
    std::function<void()> disconnect;    // leave the community service
    Progress progress;                   // progress window of the backup
    std::function<void()> closeWorkbook; // save and close the refund workbook, if one is open
};

// Copies the tables and the refund workbooks into <BackupDir>/sauvetables; a failure is told
// (the previous backup stays).
void backUpTables(Workspace &ws, const Progress &progress);

enum class ExitKind {
    Ordinary, // the backup is asked about, or made without asking
    Quiet,    // the updater was launched: the clean-up close, nothing asked
};

// The whole exit sequence, whatever closed the window.
void shutDown(Workspace &ws, const ExitHooks &hooks, ExitKind kind = ExitKind::Ordinary);

// After the updater was launched: every step on its own, a failing one never stops the next.
void cleanupClose(Workspace &ws, const ExitHooks &hooks);

} // namespace kerbo
