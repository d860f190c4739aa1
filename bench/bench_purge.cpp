// Time to purge 1,000 expired sheets among 2,000, each with its picture, against the floor of
// the sqlite3 shell making the same row moves on copies of the same table files in one
// transaction: expired sheets into the archives, the last one into the undo buffer, its picture
// into the picture buffer, then the pictures and the sheets deleted.
#include "SqliteShell.h"
#include "app/Startup.h"
#include "common/Doubles.h"
#include "common/Locale.h"
#include "sheets/SheetLifecycle.h"
#include "workspace/Workspace.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace kerbo;

namespace {

constexpr int kSheets = 2000; // every other one expired
const QDate kToday(2026, 12, 13); // the FakeClock's day
const QStringList kTableFiles{QStringLiteral("produits.db"), QStringLiteral("archives.db"), QStringLiteral("produits2.db"),
                              QStringLiteral("visuels.db"), QStringLiteral("visuels2.db")};

QString sheetName(int i) { return QStringLiteral("Produit de test numéro %1").arg(i, 4, 10, QLatin1Char('0')); }
bool expired(int i) { return i % 2 == 0; }

// A product picture of a few kilobytes, different for every sheet.
QImage picture(int i)
{
    QImage img(120, 120, QImage::Format_RGB32);
    img.fill(QColor::fromHsv(i * 37 % 360, 160, 230));
    QPainter p(&img);
    p.drawText(img.rect(), Qt::AlignCenter, QString::number(i));
    for (int k = 0; k < 12; ++k) p.drawLine((i * 7 + k * 13) % 120, 0, (k * 29) % 120, 119);
    return img;
}

// A working folder holding the 2,000 sheets and their pictures, every table closed.
void fillFolder(const QString &dir)
{
    QDir().mkpath(dir);
    FakeServices fakes;
    Workspace ws(dir, fakes.services());
    prepareWorkspace(ws);
    Table &produits = ws.produits();
    Table &visuels = ws.visuels();
    produits.beginTransaction();
    visuels.beginTransaction();
    for (int i = 0; i < kSheets; ++i) {
        produits.append();
        produits.setValue(QStringLiteral("NomProduit"), sheetName(i));
        produits.setValue(QStringLiteral("TyOffre"), QStringLiteral("ODR"));
        produits.setValue(QStringLiteral("Rayon"), QStringLiteral("Rayon épicerie"));
        produits.setValue(QStringLiteral("Enseigne"), QStringLiteral("Carrefour, Leclerc, Auchan, Intermarché"));
        produits.setValue(QStringLiteral("PrixEuro"), 2.5 + i % 40);
        produits.setValue(QStringLiteral("NumProduit"), QString::number(i + 1));
        produits.setValue(QStringLiteral("DateLimite"), expired(i) ? kToday.addDays(-1 - i % 60) : kToday.addDays(i % 60));
        produits.post();
        visuels.append();
        visuels.setValue(QStringLiteral("NomProduit"), sheetName(i));
        visuels.setValue(QStringLiteral("NumProduit"), QString::number(i + 1));
        visuels.setPicture(QStringLiteral("VisuelProduit"), picture(i));
        visuels.post();
    }
    produits.commitTransaction();
    visuels.commitTransaction();
}

void copyTables(const QString &from, const QString &to)
{
    QDir().mkpath(QDir(to).filePath(QStringLiteral("tables")));
    const QDir src(QDir(from).filePath(QStringLiteral("tables")));
    for (const QString &name : src.entryList(QDir::Files))
        QFile::copy(src.filePath(name), QDir(to).filePath(QStringLiteral("tables/") + name));
}

QByteArray sqlite3(const QString &db, const QByteArray &input, qint64 *ms = nullptr)
{
    return bench::sqlite3(db, {}, input, ms);
}

// The same moves as the purge, in one transaction: what any store has to do at least.
QByteArray floorScript(const QByteArray &bufferColumns)
{
    const QByteArray today = kToday.toString(Qt::ISODate).toLatin1();
    return "ATTACH 'archives.db' AS a; ATTACH 'produits2.db' AS p2; ATTACH 'visuels.db' AS v; ATTACH 'visuels2.db' AS v2;\n"
           "BEGIN;\n"
           "CREATE TEMP TABLE gone AS SELECT NomProduit FROM main.Produits WHERE DateLimite IS NOT NULL AND DateLimite <> '' "
           "AND DateLimite < '" + today + "' ORDER BY NomProduit;\n"
           "INSERT OR REPLACE INTO a.Archives SELECT * FROM main.Produits WHERE NomProduit IN (SELECT NomProduit FROM temp.gone);\n"
           "DELETE FROM p2.produits2;\n"
           "INSERT INTO p2.produits2 SELECT " + bufferColumns + " FROM main.Produits WHERE NomProduit = (SELECT max(NomProduit) FROM temp.gone);\n"
           "DELETE FROM v2.visuels2;\n"
           "INSERT INTO v2.visuels2 SELECT * FROM v.visuels WHERE NomProduit = (SELECT max(NomProduit) FROM temp.gone);\n"
           "DELETE FROM v.visuels WHERE NomProduit IN (SELECT NomProduit FROM temp.gone);\n"
           "DELETE FROM main.Produits WHERE NomProduit IN (SELECT NomProduit FROM temp.gone);\n"
           "COMMIT;\n";
}

QByteArray counts(const QString &tables)
{
    return sqlite3(QDir(tables).filePath(QStringLiteral("produits.db")),
                   "ATTACH 'archives.db' AS a; ATTACH 'visuels.db' AS v; ATTACH 'produits2.db' AS p2; ATTACH 'visuels2.db' AS v2;\n"
                   "SELECT (SELECT count(*) FROM main.Produits) || ' fiches, ' || (SELECT count(*) FROM v.visuels) "
                   "|| ' visuels, ' || (SELECT count(*) FROM a.Archives) || ' archivées, ' || "
                   "(SELECT count(*) FROM p2.produits2) || '+' || (SELECT count(*) FROM v2.visuels2) || ' en tampon';\n")
        .trimmed();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    useFrenchLocale();
    QTemporaryDir root;
    const QString pristine = root.filePath(QStringLiteral("modele"));
    fillFolder(pristine);
    // The undo buffer has no Identif column: the shell copies the columns it has.
    const QByteArray bufferColumns =
        sqlite3(QDir(pristine).filePath(QStringLiteral("tables/produits2.db")),
                "SELECT group_concat(name, ', ') FROM pragma_table_info('produits2');\n")
            .trimmed();

    // Each measure is taken three times on fresh copies and the best time kept: the disk's
    // flush times vary a lot from one run to the next.
    constexpr int kRounds = 3;
    qint64 purgeMs = -1, floorMs = -1;
    auto best = [](qint64 &slot, qint64 ms) { slot = slot < 0 ? ms : std::min(slot, ms); };
    int purged = 0;
    QByteArray kerboCounts, floorCounts;
    for (int round = 0; round < kRounds; ++round) {
        const QString kerbo = root.filePath(QStringLiteral("kerbo%1").arg(round));
        const QString shell = root.filePath(QStringLiteral("shell%1").arg(round));
        copyTables(pristine, kerbo);
        copyTables(pristine, shell);
        {
            FakeServices fakes;
            Workspace ws(kerbo, fakes.services());
            prepareWorkspace(ws);
            QElapsedTimer t;
            t.start();
            purged = purgeExpiredSheets(ws);
            best(purgeMs, t.elapsed());
        }
        kerboCounts = counts(QDir(kerbo).filePath(QStringLiteral("tables")));

        qint64 ms = 0;
        sqlite3(QDir(shell).filePath(QStringLiteral("tables/produits.db")), floorScript(bufferColumns), &ms);
        best(floorMs, ms);
        floorCounts = counts(QDir(shell).filePath(QStringLiteral("tables")));
    }

    std::printf("%d sheets with a picture each, %d expired; best of %d rounds\n", kSheets, kSheets / 2, kRounds);
    std::printf("%-58s %8lld ms  (%d purged; %s)\n", "purgeExpiredSheets", purgeMs, purged, kerboCounts.constData());
    std::printf("%-58s %8lld ms  (%s)\n", "floor: sqlite3 shell, same moves, one transaction", floorMs, floorCounts.constData());
    const double ratio = floorMs > 0 ? double(purgeMs) / double(floorMs) : 0;
    const bool ok = purged == kSheets / 2 && ratio <= 5;
    std::printf("purge / floor: %.2f  (aim: 5 or less) %s\n", ratio, ok ? "ok" : "ABOVE");
    return ok ? 0 : 1;
}
