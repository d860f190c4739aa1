// Time for the "En retard" filter on 100,000 claims (the claims the ledger's view shows), against
// the floor of the sqlite3 shell counting the same rows. The whole "Filtrer" action (the view and
// its two totals) and the count of the tab's caption are shown beside it.
#include "ClaimsFolder.h"
#include "SqliteShell.h"
#include "common/Locale.h"
#include "refunds/Ledger.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace kerbo;

namespace {
constexpr int kClaims = 100000;
constexpr int kRounds = 5;

void keepBest(qint64 &slot, qint64 ms) { slot = slot < 0 ? ms : std::min(slot, ms); }
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    useFrenchLocale();
    QTemporaryDir root;
    const QString dir = root.filePath(QStringLiteral("dossier"));
    bench::fillClaimsFolder(dir, 0, kClaims);

    FakeServices fakes;
    Workspace ws(dir, fakes.services());
    prepareWorkspace(ws);
    Ledger ledger(ws);
    ledger.overdue().readDelay();

    const QByteArray cutoff = overdueCutoff(bench::kBenchToday, ledger.overdue().delayDays()).toString(Qt::ISODate).toLatin1();
    const QByteArray count = "SELECT COUNT(*) FROM Rembours3 WHERE DateRembours IS NULL AND "
                             "ifnull(DateRelance, DateEnvoi) < '" + cutoff + "';\n";
    const QString db = QDir(dir).filePath(QStringLiteral("tables/rembours3.db"));

    qint64 filterMs = -1, actionMs = -1, countMs = -1, floorMs = -1;
    int shown = 0, counted = 0;
    QByteArray floorCount;
    Table &claims = ledger.table();
    for (int round = 0; round < kRounds; ++round) {
        // The filter alone: the claims the view shows, read from nothing, as the shell counts them.
        claims.setFilter(QString());
        QElapsedTimer t;
        t.start();
        claims.setFilter(overdueFilter(ledger.overdue().cutoff(), true));
        claims.setFiltered(true);
        shown = claims.recordCount();
        keepBest(filterMs, t.elapsed());

        // The whole action of "Filtrer" with "En retard": the view and its two totals.
        LedgerCriteria none;
        ledger.applyFilter(none);
        t.restart();
        LedgerCriteria late;
        late.overdueOnly = true;
        ledger.applyFilter(late);
        if (claims.recordCount() != shown) shown = -1;
        keepBest(actionMs, t.elapsed());

        t.restart();
        ledger.overdue().recount();
        counted = ledger.overdue().count();
        keepBest(countMs, t.elapsed());

        qint64 ms = 0;
        floorCount = bench::sqlite3(db, {}, count, &ms).trimmed();
        keepBest(floorMs, ms);
    }

    std::printf("%d claims, %s late (the sqlite3 shell's count); best of %d rounds\n", kClaims, floorCount.constData(), kRounds);
    std::printf("%-58s %8lld ms  (%d claims in view)\n", "En retard: the claims in view", filterMs, shown);
    std::printf("%-58s %8lld ms  (total expected %s)\n", "\"Filtrer\" with En retard: the view and its totals", actionMs,
                qPrintable(ledger.expectedTotalText()));
    std::printf("%-58s %8lld ms  (%d)\n", "the tab's count", countMs, counted);
    std::printf("%-58s %8lld ms\n", "floor: sqlite3 shell, SELECT COUNT(*) of the same rows", floorMs);
    const double ratio = floorMs > 0 ? double(filterMs) / double(floorMs) : 0;
    const bool same = QByteArray::number(shown) == floorCount && counted == shown;
    const bool ok = same && ratio <= 2;
    std::printf("filter / floor: %.2f  (aim: 2 or less) %s%s\n", ratio, ok ? "ok" : "ABOVE",
                same ? "" : "  (the counts differ)");
    return ok ? 0 : 1;
}
