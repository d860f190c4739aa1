/*
 * Builds a Workspace on a newly seeded folder with the fake clock fixed at 14 May 2008 9:00 and
 * prepares its tables, then gives tests ways to add claims and accounts, read a column as the
 * table shows it, and query the stored file through the sqlite3 shell. Claim carries one row's
 * values; sampleClaims supplies six of them and add turns each into a Rembours3 row whose key is
 * derived from its product and account name. Comparing column with sql lets a test check the
 * table's view against what was actually written to disk.
 */
#pragma once
// A new working folder with the claims table open and a few claims, for the ledger's tests.
#include "TempWorkDir.h"
#include "app/Startup.h"
#include "common/Doubles.h"
#include "store/Table.h"
#include "workspace/Workspace.h"

#include <QProcess>
#include <memory>
#include <optional>

namespace kerbo::test {

// One claim's values; an invalid date or empty optional means the field is left null when added.
struct Claim {
    QString produit, type, accountName;
    QDate envoi;
    std::optional<double> prevu;
    QDate rembours;
    std::optional<double> reel;
};

// Six claims of two accounts: four refunded, one of them with a quote in its account name.
inline QList<Claim> sampleClaims()
{
    return {
        {QStringLiteral("Yaourt nature x8"), QStringLiteral("ODR"), QStringLiteral("MARTIN Anne"), QDate(2008, 3, 5), 2.5,
         QDate(2008, 4, 2), 2.5},
        {QStringLiteral("Café moulu 250 g"), QStringLiteral("SOR"), QStringLiteral("MARTIN Anne"), QDate(2008, 3, 5),
         10.25, QDate(), std::nullopt},
        {QStringLiteral("Lessive liquide 2 L"), QStringLiteral("ODR"), QStringLiteral("D'ARTAGNAN jean"),
         QDate(2008, 3, 7), 10.5, QDate(2008, 4, 11), 10.5},
        {QStringLiteral("Rasoir 3 lames"), QStringLiteral("PAR"), QStringLiteral("MARTIN Anne"), QDate(2008, 2, 20), 15,
         QDate(2008, 4, 2), 7.5},
        {QStringLiteral("Biscuits chocolat"), QStringLiteral("ODR"), QStringLiteral("D'ARTAGNAN jean"), QDate(2008, 1, 15),
         4.75, QDate(), std::nullopt},
        {QStringLiteral("Zeste citron"), QStringLiteral("SOR"), QStringLiteral("MARTIN Anne"), QDate(2008, 1, 2), 20,
         QDate(2008, 2, 1), 19.99},
    };
}

// Each test builds its own fixture, so every test starts from a fresh seeded folder and its own
// clock.
struct LedgerFixture {
    LedgerFixture()
    {
        dir.seedDelivered();
        fakes.clock.set(QDateTime(QDate(2008, 5, 14), QTime(9, 0)));
        ws = std::make_unique<Workspace>(dir.path(), fakes.services());
        prepareWorkspace(*ws);
    }

    Table &claims() { return ws->rembours3(); }

    void add(const Claim &c)
    {
        Table &t = claims();
        t.append();
        // The key is the product cut to 25 characters, a space, and the account's first two
        // letters: "Lessive liquide 2 L" for "D'ARTAGNAN jean" gives "Lessive liquide 2 L D'". Two
        // claims with the same product and the same two leading letters get the same key.
        t.setValue(QStringLiteral("NomRembours"), c.produit.left(25) + QLatin1Char(' ') + c.accountName.left(2));
        t.setValue(QStringLiteral("NomProduit"), c.produit);
        t.setValue(QStringLiteral("TyOffre"), c.type);
        t.setValue(QStringLiteral("Nom"), c.accountName);
        // DateEnvoi is set even when invalid, unlike the optional fields below.
        t.setValue(QStringLiteral("DateEnvoi"), c.envoi);
        if (c.prevu) t.setValue(QStringLiteral("MontantPrevu"), *c.prevu);
        if (c.rembours.isValid()) t.setValue(QStringLiteral("DateRembours"), c.rembours);
        if (c.reel) t.setValue(QStringLiteral("MontantReel"), *c.reel);
        t.post();
    }
    void addSample()
    {
        for (const Claim &c : sampleClaims()) add(c);
    }
    void addAccount(const QString &accountName)
    {
        Table &t = ws->comptes();
        t.append();
        // The next number is the row count plus one, so accounts added in turn get 1, 2, 3, and so
        // on.
        t.setValue(QStringLiteral("Numero"), t.recordCount() + 1);
        t.setValue(QStringLiteral("Nom"), accountName);
        t.post();
    }

    // The values of one field down the rows in view, as the table shows them.
    QStringList column(const QString &field)
    {
        Table &t = claims();
        QStringList out;
        // The current row is remembered because walking with first/next moves the table's cursor.
        const int keep = t.recNo();
        for (t.first(); !t.eof(); t.next()) out << t.text(field);
        // A negative record number (no current row) leaves the cursor at the end instead of
        // restoring it.
        if (keep >= 0) t.moveTo(keep);
        return out;
    }

    // Rows of the claims file as the sqlite3 shell reads them.
    QList<QStringList> sql(const QString &query) const
    {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {dir.file(QStringLiteral("tables/rembours3.db")), query});
        // If sqlite3 fails to start or runs past 30 seconds, whatever output was read is parsed,
        // so the result may be empty.
        p.waitForFinished(30000);
        QList<QStringList> rows;
        // The shell's default output puts one row per line and separates columns with '|'; blank
        // lines are dropped.
        for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            rows << line.split(QLatin1Char('|'));
        return rows;
    }

    TempWorkDir dir;
    FakeServices fakes{dir.file(QStringLiteral("pdf"))};
    std::unique_ptr<Workspace> ws;
};

} // namespace kerbo::test
