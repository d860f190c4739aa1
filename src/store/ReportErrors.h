#pragma once
// The one way an action started by the user meets a table-engine error: the error ends the
// action and its message is shown. Where a step's failure is harmless, that step catches
// StoreError itself and says why.
#include "common/Seams.h"
#include "store/StoreError.h"

#include <utility>

namespace kerbo {

// Runs `action`; true when it ran to its end, false when a StoreError ended it (already shown).
template <typename F> bool runReportingErrors(Dialogs &dialogs, F &&action)
{
    try {
        std::forward<F>(action)();
        return true;
    } catch (const StoreError &e) {
        dialogs.error(e.message());
        return false;
    }
}

} // namespace kerbo
