// Time to archive 1,000 refunded claims into an archive workbook of 20,000 rows ("Archiver
// rembours"), against the floor of one read and one write of that workbook in the same run.
#include "app/Startup.h"
#include "common/Doubles.h"
#include "refunds/SpreadsheetArchive.h"
#include "store/Table.h"
#include "workspace/Workspace.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <optional>
#include <cstdio>

using namespace kerbo;

namespace {

constexpr int kRows = 20000;
constexpr int kClaims = 1000;
constexpr int kRuns = 5;

// Cycles through 2000 consecutive days starting 2020-01-01. For example, i = 2000 gives 2020-01-01
// again, and i = 30 gives 2020-01-31.
QDate dayOf(int i) { return QDate(2020, 1, 1).addDays(i % 2000); }

// The archive as years of use leave it: the template's three rows, then 20,000 claims.
Workbook filledArchive()
{
    Workbook book = blankWorkbook(WorkbookFile::Archives);
    WorkbookSheet &s = book.sheets[0];
    // Data rows start at index 3, below the template's three rows. The last claim therefore lands
    // on row 20002.
    for (int i = 0; i < kRows; ++i) {
        const int row = 3 + i;
        s.setText(row, 0, i % 3 ? QStringLiteral("ODR") : QStringLiteral("SOR"));
        s.setText(row, 1, QStringLiteral("Produit remboursé numéro %1, crème à l'œuf").arg(i));
        s.setDate(row, 2, dayOf(i));
        s.setText(row, 3, i % 2 ? QStringLiteral("MARTIN Anne") : QStringLiteral("MARTINEZ Paul"));
        // The amount runs from 1.00 to 9.99 and then wraps. For example, i = 899 gives 1 + 8.99 =
        // 9.99, and i = 900 gives 1.00.
        s.setNumber(row, 4, 1 + (i % 900) / 100.0, workbook::kEuroFormat);
        s.setDate(row, 5, dayOf(i + 30));
        s.setNumber(row, 6, 1 + (i % 900) / 100.0, workbook::kEuroFormat);
    }
    return book;
}

void copyFolder(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString dst = QDir(to).filePath(QDir(from).relativeFilePath(src));
        QDir().mkpath(QFileInfo(dst).absolutePath());
        QFile::copy(src, dst);
    }
}

double ms(qint64 ns) { return ns / 1e6; }

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir root;
    const QString master = root.filePath(QStringLiteral("master"));
    QString error;
    {
        QDir().mkpath(master + QStringLiteral("/courriers"));
        FakeServices fakes;
        Workspace ws(master, fakes.services());
        prepareWorkspace(ws);
        // Writes a blank archive workbook under courriers and the filled one at the path
        // workbookPath returns. If either write fails, error holds the reason and the program
        // exits with 1.
        if (!workbook::write(blankWorkbook(WorkbookFile::Archives), ws.path(QStringLiteral("courriers/archives.xls")), &error) ||
            !workbook::write(filledArchive(), workbookPath(ws, WorkbookFile::Archives), &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        // Each claim gets a DateRembours and a MontantReel, all inside one transaction. runOnce
        // later expects all 1000 of them to be archived.
        Table &t = ws.rembours3();
        t.beginTransaction();
        for (int i = 0; i < kClaims; ++i) {
            t.append();
            t.setValue(QStringLiteral("NomRembours"), QStringLiteral("Produit %1 MA").arg(i, 4, 10, QLatin1Char('0')));
            t.setValue(QStringLiteral("NomProduit"), QStringLiteral("Produit remboursé %1").arg(i));
            t.setValue(QStringLiteral("TyOffre"), QStringLiteral("ODR"));
            t.setValue(QStringLiteral("DateEnvoi"), dayOf(i));
            t.setValue(QStringLiteral("Nom"), QStringLiteral("MARTIN Anne"));
            t.setValue(QStringLiteral("MontantPrevu"), 2.5);
            t.setValue(QStringLiteral("DateRembours"), dayOf(i + 20));
            t.setValue(QStringLiteral("MontantReel"), 2.5);
            t.post();
        }
        t.commitTransaction();
        // Closes every table before the folder is copied for each run.
        for (Table *table : ws.tables()) table->close();
    }
    const QString workbookFile = QDir(master).filePath(QStringLiteral("archives.xls"));
    const qint64 size = QFileInfo(workbookFile).size();

    // The floor: what any run must do at least, read the workbook and write it back. Floor and
    // run take turns, so that both meet the same load of the machine; the best of each is kept.
    qint64 readNs = 0, writeNs = 0, floor = -1, archive = -1;
    int archived = 0;
    int run = 0;
    // Times one read of the workbook and one write of it to copie.xls. The read/write split is
    // kept only for the fastest total so far; readNs of 0 marks the first call.
    auto floorOnce = [&]() -> qint64 {
        QElapsedTimer t;
        t.start();
        const std::optional<Workbook> book = workbook::read(workbookFile, &error);
        const qint64 read = t.nsecsElapsed();
        if (!book || !workbook::write(*book, root.filePath(QStringLiteral("copie.xls")), &error)) return -1;
        const qint64 all = t.nsecsElapsed();
        if (readNs == 0 || all < readNs + writeNs) {
            readNs = read;
            writeNs = all - read;
        }
        return all;
    };
    // Copies the master into a new folder run0, run1, … so every run starts with the same 1000
    // claims. Only archiveToWorkbook is timed. A run counts as failed unless it archives exactly
    // kClaims claims and leaves rembours3 empty.
    auto runOnce = [&]() -> qint64 {
        const QString dir = root.filePath(QStringLiteral("run%1").arg(run++));
        copyFolder(master, dir);
        FakeServices fakes;
        Workspace ws(dir, fakes.services());
        prepareWorkspace(ws);
        QElapsedTimer t;
        t.start();
        archived = archiveToWorkbook(ws, WorkbookRun::ArchiveRefunded);
        const qint64 ns = t.nsecsElapsed();
        if (archived != kClaims || ws.rembours3().recordCount() != 0) return -1;
        return ns;
    };
    // Floor and run alternate within each round. A single failure sets both to -1 and stops the
    // loop.
    for (int r = 0; r < kRuns; ++r) {
        const qint64 f = floorOnce(), a = runOnce();
        if (f < 0 || a < 0) {
            floor = archive = -1;
            break;
        }
        floor = floor < 0 ? f : std::min(floor, f);
        archive = archive < 0 ? a : std::min(archive, a);
    }
    if (floor < 0 || archive < 0) {
        std::fprintf(stderr, "bench_workbook: %s (archived %d)\n", qPrintable(error), archived);
        return 1;
    }
    const double ratio = double(archive) / double(floor);
    // The printed row count adds the template's three rows to kRows.
    std::printf("workbook of %d rows, %.1f MB; %d claims archived\n", kRows + 3, size / 1e6, kClaims);
    std::printf("floor: read %.0f ms + write %.0f ms = %.0f ms\n", ms(readNs), ms(writeNs), ms(floor));
    std::printf("archive run: %.0f ms, %.2f x floor (aim: 1.5)\n", ms(archive), ratio);
    // Succeeds when the archive run takes at most 1.5 times the read-plus-write floor. For
    // example, a 600 ms floor allows 900 ms.
    return ratio <= 1.5 ? 0 : 1;
}
