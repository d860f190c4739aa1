/*
 * Builds a Workspace over a freshly seeded working folder, with the fake clock fixed at 1 June
 * 2008 9:00 and the fixture's own ChoosingDesktop passed in place of the fake desktop. Tests write
 * claims into the rembours3 table with addClaim and read the stored keys back with keys. The
 * remaining accessors name the archive workbook, its copy and the raw ledger file inside the
 * folder, so a test can check what an archive run changed on disk.
 */
#pragma once
// A working folder with the delivered data, its tables open, claims to add to the ledger, and a
// desktop double whose answer to "open this file" a test chooses.
#include "TempWorkDir.h"
#include "app/Startup.h"
#include "common/Doubles.h"
#include "refunds/SpreadsheetArchive.h"
#include "store/Table.h"
#include "workspace/Workspace.h"

#include <memory>
#include <optional>

namespace kerbo::test {

class ChoosingDesktop : public FakeDesktop {
public:
    bool openFile(const QString &path) override
    {
        // The base handling still runs for every request; only the returned answer is replaced by
        // `opens`.
        FakeDesktop::openFile(path);
        return opens;
    }
    // Defaults to true, so a test that never touches it sees every file open.
    bool opens = true;
};

struct ArchiveFixture {
    ArchiveFixture()
    {
        dir.seedDelivered();
        fakes.clock.set(QDateTime(QDate(2008, 6, 1), QTime(9, 0)));
        // The desktop passed here is the fixture's ChoosingDesktop, not the one in fakes, so a
        // change to `opens` reaches the workspace.
        ws = std::make_unique<Workspace>(
            dir.path(), Services{fakes.dialogs, fakes.clock, fakes.clipboard, desktop, fakes.printer, fakes.sound});
        prepareWorkspace(*ws);
    }

    // One claim in Rembours3, keyed `key`; an empty date or amount stays null.
    void addClaim(const QString &key, const QString &produit, const QDate &envoi, const QString &accountName,
                  std::optional<double> prevu, const QDate &rembours, std::optional<double> reel,
                  const QString &type = QStringLiteral("ODR"))
    {
        Table &t = ws->rembours3();
        t.append();
        t.setValue(QStringLiteral("NomRembours"), key);
        t.setValue(QStringLiteral("NomProduit"), produit);
        t.setValue(QStringLiteral("TyOffre"), type);
        // An invalid date or an empty optional skips setValue, leaving the field null instead of
        // storing a zero.
        if (envoi.isValid()) t.setValue(QStringLiteral("DateEnvoi"), envoi);
        t.setValue(QStringLiteral("Nom"), accountName);
        if (prevu) t.setValue(QStringLiteral("MontantPrevu"), *prevu);
        if (rembours.isValid()) t.setValue(QStringLiteral("DateRembours"), rembours);
        if (reel) t.setValue(QStringLiteral("MontantReel"), *reel);
        // Nothing reaches the table until post writes the appended row.
        t.post();
    }

    QStringList keys()
    {
        QStringList out;
        Table &t = ws->rembours3();
        // Refreshed first so the list reflects the stored rows rather than an earlier view of the
        // table.
        t.refresh();
        for (t.first(); !t.eof(); t.next()) out << t.text(QStringLiteral("NomRembours"));
        return out;
    }

    QString archives() const { return dir.file(QStringLiteral("archives.xls")); }
    QString copie() const { return dir.file(QStringLiteral("copie archives.xls")); }
    QByteArray ledgerBytes() const { return dir.read(QStringLiteral("tables/rembours3.db")); }

    TempWorkDir dir;
    // Declared after dir because members are built in declaration order and this initialiser reads
    // dir's path.
    FakeServices fakes{dir.file(QStringLiteral("pdf"))};
    ChoosingDesktop desktop;
    std::unique_ptr<Workspace> ws;
};

} // namespace kerbo::test
