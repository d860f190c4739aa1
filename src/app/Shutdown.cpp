#include "Shutdown.h"

#include "common/Titles.h"
#include "refunds/CalendarExport.h"
#include "refunds/SpreadsheetArchive.h"

#include <QDir>
#include <QFile>

namespace kerbo {

namespace {
void closeAll(Workspace &ws)
{
    for (Table *t : ws.tables()) {
        try {
            t->post();
            t->close();
        } catch (const StoreError &) {
            t->cancel();
            t->close();
        }
    }
}

template <typename F> void isolated(F &&step)
{
    try {
        step();
    } catch (const std::exception &) {
        // each step of the clean-up close stands alone: the next one still runs
    }
}
} // namespace

void backUpTables(Workspace &ws, const Progress &progress)
{
    // The refund workbooks go with the tables, so that "Restaurer" has something to bring back.
    QList<BackupExtra> workbooks;
    for (const WorkbookFile which : {WorkbookFile::Archives, WorkbookFile::Copy})
        workbooks.append({workbookPath(ws, which), workbookBackupName(which)});
    const QString error = backUpTables(ws.path(QStringLiteral("tables")), ws.backup.dir, progress, workbooks);
    if (!error.isEmpty()) ws.services().dialogs.message(title::Warning, error, Dialogs::Icon::Warning);
}

void shutDown(Workspace &ws, const ExitHooks &hooks, ExitKind kind)
{
    if (hooks.disconnect) isolated(hooks.disconnect);
    if (kind == ExitKind::Quiet) {
        cleanupClose(ws, hooks);
        return;
    }
    bool backup = ws.backup.exitMode == 1;
    if (!backup)
        backup = ws.services().dialogs.question(QStringLiteral("Fermeture de Kerbo"), QStringLiteral("Voulez-vous sauvegarder ?"));
    closeAll(ws); // files at rest before they are copied or swapped
    if (backup) backUpTables(ws, hooks.progress);
    else rollBackTables(ws.workDir());
    // The calendar is written from the tables as they stay, once the backup is safe.
    if (calendarAtExit(ws.settings())) isolated([&] { exportCalendarAtExit(ws); });
}

void cleanupClose(Workspace &ws, const ExitHooks &hooks)
{
    Table &listTable = ws.tableListe();
    isolated([&] { listTable.close(); });
    isolated([&] { listTable.drop(); });
    for (const char *leftover : {"tableliste.xg5", "tableliste.yg5"})
        QFile::remove(ws.path(QString::fromLatin1(leftover)));
    isolated([&] {
        // Saves the sheet being edited; on an empty table editing would store a blank sheet.
        if (ws.produits().isOpen() && !ws.produits().isEmpty()) {
            ws.produits().edit();
            ws.produits().post();
        }
    });
    for (Table *t : {&ws.produits(), &ws.produits2(), &ws.archives()}) isolated([&] { t->close(); });
    isolated([&] { ws.produits2().empty(); });
    for (Table *t : ws.tables()) isolated([&] { t->close(); });
    if (hooks.closeWorkbook) isolated(hooks.closeWorkbook);
    isolated([&] {
        const QString dir = QDir(ws.backup.dir).filePath(QStringLiteral("sauvetables"));
        QDir().mkpath(dir);
        replaceFile(ws.path(QStringLiteral("tables/memoire.db")), QDir(dir).filePath(QStringLiteral("memoire.db")));
    });
}

} // namespace kerbo
