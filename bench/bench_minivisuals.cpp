// Time to reload the pool of mini visuals ("Charger tous les visuels") from a store of 1,000
// pictures, against the floor of the sqlite3 shell making the same copy on copies of the same
// table files: the pool emptied, then `INSERT … SELECT` of every store row, in one transaction.
#include "SqliteShell.h"
#include "app/Startup.h"
#include "common/Doubles.h"
#include "common/Locale.h"
#include "lists/MiniVisuals.h"
#include "workspace/Workspace.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace kerbo;

namespace {

constexpr int kPictures = 1000;
constexpr int kStalePool = 300; // rows the pool holds before the reload

QString productName(int i) { return QStringLiteral("Produit de test numéro %1").arg(i, 4, 10, QLatin1Char('0')); }

// A product picture of a few kilobytes, different for every product.
QImage picture(int i)
{
    QImage img(120, 120, QImage::Format_RGB32);
    img.fill(QColor::fromHsv(i * 37 % 360, 160, 230));
    QPainter p(&img);
    p.drawText(img.rect(), Qt::AlignCenter, QString::number(i));
    for (int k = 0; k < 12; ++k) p.drawLine((i * 7 + k * 13) % 120, 0, (k * 29) % 120, 119);
    return img;
}

// A working folder whose store holds the 1,000 pictures and whose pool holds older rows.
void fillFolder(const QString &dir)
{
    QDir().mkpath(dir);
    FakeServices fakes;
    Workspace ws(dir, fakes.services());
    prepareWorkspace(ws);
    for (Table *t : {&ws.visuels(), &ws.visuels3()}) {
        t->beginTransaction();
        const int count = t == &ws.visuels() ? kPictures : kStalePool;
        for (int i = 0; i < count; ++i) {
            t->append();
            t->setValue(QStringLiteral("NomProduit"), productName(t == &ws.visuels() ? i : kPictures + i));
            t->setValue(QStringLiteral("NumProduit"), QString::number(i + 1));
            t->setPicture(QStringLiteral("VisuelProduit"), picture(i));
            t->post();
        }
        t->commitTransaction();
    }
}

void copyTables(const QString &from, const QString &to)
{
    QDir().mkpath(QDir(to).filePath(QStringLiteral("tables")));
    const QDir src(QDir(from).filePath(QStringLiteral("tables")));
    for (const QString &name : src.entryList(QDir::Files))
        QFile::copy(src.filePath(name), QDir(to).filePath(QStringLiteral("tables/") + name));
}

const QByteArray kFloorScript = "ATTACH 'visuels.db' AS v;\n"
                                "BEGIN;\n"
                                "DELETE FROM main.visuels3;\n"
                                "INSERT INTO main.visuels3 SELECT * FROM v.visuels;\n"
                                "COMMIT;\n";

// Rows of the pool, and how many of them hold the store's picture byte for byte.
QByteArray poolCheck(const QString &tables)
{
    return bench::sqlite3(QDir(tables).filePath(QStringLiteral("visuels3.db")), {},
                          "ATTACH 'visuels.db' AS v;\n"
                          "SELECT (SELECT count(*) FROM main.visuels3) || ' dans le pool, ' || "
                          "(SELECT count(*) FROM main.visuels3 p JOIN v.visuels s ON s.NomProduit = p.NomProduit "
                          "AND s.NumProduit = p.NumProduit AND s.VisuelProduit = p.VisuelProduit) || ' identiques';\n")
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
    const qint64 storeBytes = QFileInfo(QDir(pristine).filePath(QStringLiteral("tables/visuels.db"))).size();

    // Both sides take turns on fresh copies, five times each, and the best time is kept: the
    // disk's flush times vary a lot from one run to the next.
    constexpr int kRounds = 5;
    qint64 reloadMs = -1, floorMs = -1;
    auto best = [](qint64 &slot, qint64 ms) { slot = slot < 0 ? ms : std::min(slot, ms); };
    QByteArray kerboCheck, floorCheck;
    for (int round = 0; round < kRounds; ++round) {
        const QString kerbo = root.filePath(QStringLiteral("kerbo%1").arg(round));
        const QString shell = root.filePath(QStringLiteral("shell%1").arg(round));
        copyTables(pristine, kerbo);
        copyTables(pristine, shell);
        {
            FakeServices fakes;
            Workspace ws(kerbo, fakes.services());
            prepareWorkspace(ws);
            MiniVisuals visuals(ws);
            QElapsedTimer t;
            t.start();
            visuals.reloadPool();
            best(reloadMs, t.elapsed());
        }
        kerboCheck = poolCheck(QDir(kerbo).filePath(QStringLiteral("tables")));

        qint64 ms = 0;
        bench::sqlite3(QDir(shell).filePath(QStringLiteral("tables/visuels3.db")), {}, kFloorScript, &ms);
        best(floorMs, ms);
        floorCheck = poolCheck(QDir(shell).filePath(QStringLiteral("tables")));
    }

    std::printf("%d pictures in the store (%lld kB), %d stale rows in the pool; best of %d rounds\n", kPictures,
                storeBytes / 1024, kStalePool, kRounds);
    std::printf("%-58s %8lld ms  (%s)\n", "MiniVisuals::reloadPool", reloadMs, kerboCheck.constData());
    std::printf("%-58s %8lld ms  (%s)\n", "floor: sqlite3 shell, INSERT ... SELECT, one transaction", floorMs,
                floorCheck.constData());
    const double ratio = floorMs > 0 ? double(reloadMs) / double(floorMs) : 0;
    const QByteArray expected = QByteArray::number(kPictures) + " dans le pool, " + QByteArray::number(kPictures) + " identiques";
    const bool same = kerboCheck == expected && floorCheck == expected;
    const bool ok = same && ratio <= 3;
    std::printf("reload / floor: %.2f  (aim: 3 or less) %s\n", ratio, ok ? "ok" : (same ? "ABOVE" : "WRONG ROWS"));
    return ok ? 0 : 1;
}
