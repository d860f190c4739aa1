// "Créer liste" of 1,000 sheets, against the floor of the sqlite3 shell copying the same rows
// into the same working list with one INSERT ... SELECT, in the same run; then the report of
// those 1,000 mini-sheets (143 pages) rendered to PDF.
#include "SqliteShell.h"
#include "app/Startup.h"
#include "common/Doubles.h"
#include "common/Locale.h"
#include "lists/MiniSheetReport.h"
#include "lists/MiniSheets.h"
#include "sheets/Ean13.h"
#include "workspace/Workspace.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace kerbo;

namespace {

constexpr int kSheets = 1000;
constexpr int kRounds = 5;

// Padded to four digits, so name order matches index order: 0009 sorts before 0010. The floor's
// ORDER BY NomProduit therefore copies rows in index order.
QString sheetName(int i) { return QStringLiteral("Produit de test numéro %1").arg(i, 4, 10, QLatin1Char('0')); }

// Returns an EAN-13 in groups of 1, 3, 3, 3 and 3 digits. Twelve digits come from the index, then
// a check digit is computed with weights 1 and 3 alternating. For i = 0 the weighted sum is 37 and
// the check digit (10 - 7) % 10 = 3, giving 3 017 620 000 003.
QString code(int i)
{
    const QString twelve = QStringLiteral("301762%1").arg(i, 6, 10, QLatin1Char('0'));
    int sum = 0;
    // unicode() - '0' turns each character into its digit value.
    for (int k = 0; k < 12; ++k) sum += (twelve.at(k).unicode() - '0') * (k % 2 ? 3 : 1);
    const QString d = twelve + QString::number((10 - sum % 10) % 10);
    return d.left(1) + QLatin1Char(' ') + d.mid(1, 3) + QLatin1Char(' ') + d.mid(4, 3) + QLatin1Char(' ') + d.mid(7, 3) +
           QLatin1Char(' ') + d.mid(10, 3);
}

// 1,000 sheets as capture leaves them, each with its barcode picture.
void fillFolder(Workspace &ws)
{
    Table &p = ws.produits();
    // All 1,000 rows go in one transaction, committed once after the loop.
    p.beginTransaction();
    for (int i = 0; i < kSheets; ++i) {
        p.append();
        p.setValue(QStringLiteral("NomProduit"), sheetName(i));
        p.setValue(QStringLiteral("TyOffre"), QStringLiteral("ODR"));
        p.setValue(QStringLiteral("Cree"), QStringLiteral("Fiche créé le : 05/01/2027"));
        p.setValue(QStringLiteral("Preuve"), QStringLiteral("Attention ! Preuve d'achat spécifique nécessaire."));
        p.setValue(QStringLiteral("Offre1"), QStringLiteral("1er achat remboursé"));
        p.setValue(QStringLiteral("Offre2"), QStringLiteral("Conditions de l'offre"));
        p.setValue(QStringLiteral("Piece1"), QStringLiteral("Code-barre original"));
        p.setValue(QStringLiteral("Piece2"), QStringLiteral("Ticket de caisse"));
        p.setValue(QStringLiteral("Timbre"), QStringLiteral("Timbre remboursé sur demande"));
        p.setValue(QStringLiteral("Rayon"), QStringLiteral("Rayon épicerie"));
        // Closing dates run from 2027-01-01 to 299 days later, wrapping every 300 sheets.
        p.setValue(QStringLiteral("DateLimite"), QDate(2027, 1, 1).addDays(i % 300));
        p.setValue(QStringLiteral("PrixEuro"), 1.5 + i % 40);
        p.setValue(QStringLiteral("PrixFranc"), QStringLiteral("9,84"));
        p.setValue(QStringLiteral("Adresse1"), QStringLiteral("Opération Soleil"));
        p.setValue(QStringLiteral("Adresse2"), QStringLiteral("CS 12345"));
        p.setValue(QStringLiteral("Gencod1"), code(i));
        p.setValue(QStringLiteral("GencodDefaut"), code(i));
        p.setValue(QStringLiteral("Remarques"), QStringLiteral("Valable une fois par foyer, dans la limite des stocks."));
        p.setValue(QStringLiteral("Enseigne"), QStringLiteral("Carrefour, Leclerc, Auchan, Intermarché"));
        p.setValue(QStringLiteral("Interet"), 10);
        p.setValue(QStringLiteral("Reste"), 2);
        p.setValue(QStringLiteral("NumProduit"), QString::number(i + 1));
        storeBarcodePicture(p);
        p.post();
    }
    p.commitTransaction();
}

QByteArray floorScript(const QByteArray &columns)
{
    // produits.db is attached by a relative name; this works because sqlite3() starts the shell in
    // the database's own folder, which holds the copied produits.db. The same column list is used
    // on both sides, so every tableliste column must exist under that name in Produits. Every
    // sheet here has Offre1 set to 1er achat remboursé, so all 1,000 rows pass the filter.
    return "ATTACH 'produits.db' AS p;\n"
           "BEGIN;\n"
           "DELETE FROM main.tableliste;\n"
           "INSERT INTO main.tableliste (" + columns + ") SELECT " + columns +
           " FROM p.Produits WHERE Offre1 IS NULL OR Offre1 <> 'Offre bon plan' ORDER BY NomProduit;\n"
           "COMMIT;\n";
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    useFrenchLocale();
    // --keep <file.pdf>: the report is kept there, to be looked at.
    const QStringList args = app.arguments();
    // indexOf gives -1 when the option is absent, and index 0 is the program itself, hence the > 0
    // test. If --keep is the last argument, value() returns an empty string and nothing is kept.
    const int keepAt = int(args.indexOf(QStringLiteral("--keep")));
    const QString keep = keepAt > 0 ? args.value(keepAt + 1) : QString();

    QTemporaryDir root;
    FakeServices fakes(root.filePath(QStringLiteral("pdf")));
    Workspace ws(root.filePath(QStringLiteral("kerbo")), fakes.services());
    QDir().mkpath(ws.workDir());
    prepareWorkspace(ws);
    fillFolder(ws);
    MiniSheetLists lists(ws);
    lists.loadCandidates();
    lists.createList(); // the working list's file made once, as a second "Créer liste" finds it

    const QString shellDir = root.filePath(QStringLiteral("shell"));
    QDir().mkpath(shellDir);
    // The copies are taken after the first createList, so the shell's tableliste.db already holds
    // the table with that run's rows.
    QFile::copy(ws.path(QStringLiteral("tables/produits.db")), QDir(shellDir).filePath(QStringLiteral("produits.db")));
    QFile::copy(ws.path(QStringLiteral("tables/tableliste.db")), QDir(shellDir).filePath(QStringLiteral("tableliste.db")));
    const QString shellList = QDir(shellDir).filePath(QStringLiteral("tableliste.db"));
    // Builds tableliste's quoted, comma-separated column list, in the form "A", "B". trimmed()
    // drops the shell's trailing newline.
    const QByteArray columns =
        bench::sqlite3(shellList, {}, "SELECT group_concat('\"' || name || '\"', ', ') FROM pragma_table_info('tableliste');\n")
            .trimmed();

    // Taking turns, so that both meet the same load of the machine; the best time is kept.
    qint64 createMs = -1, floorMs = -1;
    auto best = [](qint64 &slot, qint64 ms) { slot = slot < 0 ? ms : std::min(slot, ms); };
    // Each round times createList, then the shell script, one after the other.
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer t;
        t.start();
        lists.createList();
        best(createMs, t.elapsed());
        qint64 ms = 0;
        bench::sqlite3(shellList, {}, floorScript(columns), &ms);
        best(floorMs, ms);
    }
    // Both counts are read after the last round. trimmed() strips the shell's newline so that
    // toInt() can parse its output.
    const int listed = lists.workingList().recordCount();
    const QByteArray shellRows = bench::sqlite3(shellList, {}, "SELECT count(*) FROM tableliste;\n").trimmed();

    QElapsedTimer t;
    t.start();
    // Renders the list with the fake clock's time and the fake printer. The PDF path is the
    // printer's last output, so this call must have produced one.
    previewMiniSheets(lists.workingList(), fakes.clock.now(), fakes.printer);
    const qint64 reportMs = t.elapsed();
    const QString pdf = fakes.printer.outputs.last();
    if (!keep.isEmpty()) {
        // QFile::copy does not overwrite an existing file, hence the remove first.
        QFile::remove(keep);
        QFile::copy(pdf, keep);
    }

    std::printf("%d sheets, each with its barcode picture; best of %d rounds\n", kSheets, kRounds);
    std::printf("%-58s %8lld ms  (%d rows)\n", "Créer liste (MiniSheetLists::createList)", createMs, listed);
    std::printf("%-58s %8lld ms  (%s rows)\n", "floor: sqlite3 shell, INSERT ... SELECT, one transaction", floorMs,
                shellRows.constData());
    std::printf("%-58s %8lld ms  (%d pages, %lld KB)\n", "report of the list rendered to PDF", reportMs,
                miniSheetPageCount(listed), QFileInfo(pdf).size() / 1024);
    const double ratio = floorMs > 0 ? double(createMs) / double(floorMs) : 0;
    // Passing needs 1,000 rows on both sides as well as a ratio of at most 3. The exit status is 0
    // or 1 accordingly.
    const bool ok = listed == kSheets && shellRows.toInt() == kSheets && ratio <= 3;
    std::printf("Créer liste / floor: %.2f  (aim: 3 or less) %s\n", ratio, ok ? "ok" : "ABOVE");
    return ok ? 0 : 1;
}
