// Time to import 1,000 maker's sheets with kerbo-import, against the floor of inserting the very
// same rows (read back from the imported table) with the sqlite3 shell in one transaction, the
// lower bound of any store. The command writes its sheets in groups (200 sheets or 250 ms); the
// shell's one-transaction-per-row time is shown too, what a store making each sheet safe on its
// own, as the program's capture does, cannot go below.
#include "SheetTexts.h"
#include "SqliteShell.h"
#include "app/Startup.h"
#include "workspace/Workspace.h"
#include "capture/BulkImport.h"
#include "common/Doubles.h"
#include "common/Locale.h"
#include "community/Identif.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace kerbo;
using bench::sqlite3;

namespace {

constexpr int kSheets = 1000;

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    useFrenchLocale();
    QTemporaryDir root;
    const QString sheets = root.filePath(QStringLiteral("fiches"));
    QDir().mkpath(sheets);
    QStringList files;
    for (int i = 0; i < kSheets; ++i) {
        files << QDir(sheets).filePath(QStringLiteral("fiche%1.txt").arg(i, 4, 10, QLatin1Char('0')));
        writeFile(files.last(), bench::makerSheet(i).toUtf8());
    }

    // Each measure is taken three times, into fresh folders, and the best time kept: the disk's
    // flush times vary a lot from one run to the next.
    constexpr int kRounds = 3;
    qint64 logicMs = -1, commandMs = -1, preparedMs = -1, autocommitMs = -1, transactionMs = -1;
    auto best = [](qint64 &slot, qint64 ms) { slot = slot < 0 ? ms : std::min(slot, ms); };
    QString imported;
    for (int round = 0; round < kRounds; ++round) {
        // 1. The logic alone, in this process, into a prepared working folder.
        const QString inProcess = root.filePath(QStringLiteral("logique%1").arg(round));
        QDir().mkpath(inProcess);
        {
            FakeServices fakes;
            Workspace ws(inProcess, fakes.services());
            prepareWorkspace(ws, storeEverySheetIdentif);
            QElapsedTimer t;
            t.start();
            BulkImport import(ws, {}, [](const QString &file, const ImportOutcome &o) {
                if (!o.saved) std::fprintf(stderr, "%s refusée : %s\n", qPrintable(file), qPrintable(o.refusal));
            });
            for (const QString &file : files) import.add(file);
            import.finish();
            best(logicMs, t.elapsed());
        }
        imported = QDir(inProcess).filePath(QStringLiteral("tables/produits.db"));

        // 2. The command, as a user runs it: into an empty working folder (its tables are made
        //    first), and into a working folder whose tables are there, empty, as the floor's is.
        for (const bool prepared : {false, true}) {
            const QString command = root.filePath(QStringLiteral("commande%1%2").arg(round).arg(prepared ? "p" : "v"));
            QDir().mkpath(command);
            if (prepared) {
                FakeServices fakes;
                Workspace ws(command, fakes.services());
                prepareWorkspace(ws, storeEverySheetIdentif);
            }
            QProcess p;
            p.setWorkingDirectory(command);
            QElapsedTimer t;
            t.start();
            p.start(QStringLiteral(KERBO_IMPORT_PATH), files);
            p.waitForFinished(-1);
            best(prepared ? preparedMs : commandMs, t.elapsed());
            if (p.exitCode() != 0) std::fprintf(stderr, "kerbo-import: status %d\n", p.exitCode());
            const int saved = int(p.readAllStandardOutput().count(" : enregistrée : "));
            if (saved != kSheets) std::fprintf(stderr, "kerbo-import: %d sheets saved\n", saved);
        }

        // 3. The floor: the same rows, as the import stored them, inserted by the sqlite3 shell
        //    into an empty table of the same schema.
        const QByteArray schema = sqlite3(imported, {QStringLiteral(".schema Produits")});
        const QByteArray inserts = sqlite3(imported, {QStringLiteral(".mode insert Produits"), QStringLiteral("SELECT * FROM Produits;")});
        const QString floor1 = root.filePath(QStringLiteral("floor%1a.db").arg(round));
        const QString floor2 = root.filePath(QStringLiteral("floor%1b.db").arg(round));
        sqlite3(floor1, {}, schema);
        sqlite3(floor2, {}, schema);
        qint64 ms = 0;
        sqlite3(floor1, {}, inserts, &ms);
        best(autocommitMs, ms);
        sqlite3(floor2, {}, "BEGIN;\n" + inserts + "COMMIT;\n", &ms);
        best(transactionMs, ms);
    }
    const QByteArray count = sqlite3(imported, {QStringLiteral("SELECT count(*) FROM Produits;")}).trimmed();

    std::printf("%d maker's sheets (%s rows imported), best of %d rounds\n", kSheets, count.constData(), kRounds);
    std::printf("%-62s %8lld ms\n", "kerbo-import, empty working folder (start, tables made, import)", commandMs);
    std::printf("%-62s %8lld ms\n", "kerbo-import, working folder with its tables (start, import)", preparedMs);
    std::printf("%-62s %8lld ms\n", "import logic in process (BulkImport)", logicMs);
    std::printf("%-62s %8lld ms\n", "floor: sqlite3 shell, one transaction per row", autocommitMs);
    std::printf("%-62s %8lld ms\n", "floor: sqlite3 shell, one transaction for all", transactionMs);
    const auto times = [](qint64 a, qint64 b) { return b > 0 ? double(a) / double(b) : 0.0; };
    std::printf("empty folder / floor (one transaction for all): %.2f\n", times(commandMs, transactionMs));
    std::printf("command / floor (one transaction per row): %.2f\n", times(preparedMs, autocommitMs));
    const double ratio = times(preparedMs, transactionMs);
    std::printf("command / floor (one transaction for all): %.2f  (aim: 3 or less) %s\n", ratio, ratio <= 3 ? "ok" : "ABOVE");
    return ratio <= 3 ? 0 : 1;
}
