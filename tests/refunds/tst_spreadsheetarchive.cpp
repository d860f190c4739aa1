// The spreadsheet runs over the ledger: rows written where and how the archive workbooks hold
// them (read back by xlrd and LibreOffice), what stays untouched, what a failed run leaves.
#include "ArchiveFixture.h"
#include "RawSql.h"
#include "TestMain.h"
#include "WorkbookJudges.h"
#include "app/Shutdown.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QTest>
#include <csignal>
#include <sys/resource.h>

using namespace kerbo;
using kerbo::test::ArchiveFixture;

namespace {

const QDate kMarch5(2008, 3, 5), kApril1(2008, 4, 1), kApril2(2008, 4, 2);
const QString kAnne = QStringLiteral("MARTIN Anne"), kPaul = QStringLiteral("MARTINEZ Paul");

// Reads the workbook through xlrd. When no sheet comes back, it logs the reader's error and
// returns a default sheet, so the checks that follow fail instead of crashing.
test::XlrdSheet firstSheet(const QString &path)
{
    QString error;
    const QList<test::XlrdSheet> sheets = test::xlrdRead(path, &error);
    if (sheets.isEmpty()) qWarning() << error;
    return sheets.value(0);
}

// Columns A to G of one row as "type|product|date|account|amount|date|amount".
QString rowText(const test::XlrdSheet &s, int row)
{
    QStringList cells;
    for (int c = 0; c < 7; ++c) {
        const test::XlrdCell cell = s.at(row, c);
        if (cell.type == 3) cells << cell.date;
        else if (cell.type == 2) cells << QString::number(cell.value.toDouble());
        else cells << cell.value.toString();
    }
    return cells.join(QLatin1Char('|'));
}

// Rows 1 to 3 as the template has them.
void checkTemplateRows(const test::XlrdSheet &s, const test::XlrdSheet &blank)
{
    // Rows 1 to 3, columns A to H, must match the blank template in type and value, so a run never
    // touches the heading rows.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 8; ++c) {
            QCOMPARE(s.at(r, c).type, blank.at(r, c).type);
            QCOMPARE(s.at(r, c).value, blank.at(r, c).value);
        }
}

// Ignores SIGXFSZ and limits the size of files this process may write, for one scope.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    rlimit m_saved{};
    void (*m_handler)(int) = nullptr;
};

} // namespace

class TestSpreadsheetArchive : public QObject {
    Q_OBJECT
private slots:
    void refundedClaimsGoOnTopFromRowFour()
    {
        ArchiveFixture f;
        // Claim A is refunded with the default type. Claim B is refunded, has no amount claimed,
        // and is of type SOR. Claim C is refunded and of type PAR. Claim D has no refund date and
        // no refund amount, so it is not refunded.
        f.addClaim(QStringLiteral("A café MA"), QStringLiteral("Café moulu"), kMarch5, kAnne, 2.5, kApril1, 2.5);
        f.addClaim(QStringLiteral("B lait MA"), QStringLiteral("Lait à l'œuf ’bio’ 1 €"), kMarch5, kAnne, std::nullopt, kApril2, 1.0,
                   QStringLiteral("SOR"));
        f.addClaim(QStringLiteral("C thé MP"), QStringLiteral("Thé vert"), kMarch5, kPaul, 4.99, kApril2, 4.5, QStringLiteral("PAR"));
        f.addClaim(QStringLiteral("D riz MP"), QStringLiteral("Riz"), kMarch5, kPaul, 3.0, QDate(), std::nullopt);
        // The run returns the number of rows written: three. The unrefunded claim is not archived.
        QCOMPARE(archiveToWorkbook(*f.ws, WorkbookRun::ArchiveRefunded), 3);
        QCOMPARE(f.fakes.dialogs.last().title, QStringLiteral("Archivage terminé !"));
        QCOMPARE(f.fakes.dialogs.last().text, QStringLiteral("3 fiches ont été archivées."));
        // keys() lists the claim keys left in the ledger: only the unrefunded one stays.
        QCOMPARE(f.keys(), QStringList{QStringLiteral("D riz MP")});

        // The empty template in courriers is the reference for the heading rows.
        const test::XlrdSheet blank = firstSheet(f.dir.file(QStringLiteral("courriers/archives.xls")));
        test::XlrdSheet s = firstSheet(f.archives());
        checkTemplateRows(s, blank);
        // Each claim is inserted at row 4, pushing the earlier ones down, so the last one written
        // is on top. Here that puts C, B, A in that order.
        QCOMPARE(rowText(s, 3), QStringLiteral("PAR|Thé vert|2008-03-05|MARTINEZ Paul|4.99|2008-04-02|4.5"));
        QCOMPARE(rowText(s, 4), QStringLiteral("SOR|Lait à l'œuf ’bio’ 1 €|2008-03-05|MARTIN Anne||2008-04-02|1"));
        QCOMPARE(rowText(s, 5), QStringLiteral("ODR|Café moulu|2008-03-05|MARTIN Anne|2.5|2008-04-01|2.5"));
        // Three heading rows plus three claims.
        QCOMPARE(s.rows, 6);
        // Date columns hold real dates and amount columns real numbers, each with the workbook
        // module's date or euro format.
        for (int c : {2, 5}) QCOMPARE(s.at(3, c).type, 3);
        for (int c : {4, 6}) {
            QCOMPARE(s.at(3, c).type, 2);
            QCOMPARE(s.at(3, c).format, workbook::kEuroFormat);
        }
        QCOMPARE(s.at(3, 2).format, workbook::kDateFormat);

        // A second run adds above the first one's rows.
        f.addClaim(QStringLiteral("E pain MA"), QStringLiteral("Pain"), kApril1, kAnne, 1.2, kApril2, 1.2);
        f.addClaim(QStringLiteral("F sel MA"), QStringLiteral("Sel"), kApril1, kAnne, 0.8, kApril2, 0.8);
        QCOMPARE(archiveToWorkbook(*f.ws, WorkbookRun::ArchiveRefunded), 2);
        QCOMPARE(f.fakes.dialogs.last().text, QStringLiteral("2 fiches ont été archivées."));
        s = firstSheet(f.archives());
        checkTemplateRows(s, blank);
        // The two new claims take rows 4 and 5. The first run's rows move down by two, so Lait is
        // at index 6 and Café moulu at index 7.
        QVERIFY(rowText(s, 3).startsWith(QStringLiteral("ODR|Sel|")));
        QVERIFY(rowText(s, 4).startsWith(QStringLiteral("ODR|Pain|")));
        QVERIFY(rowText(s, 5).startsWith(QStringLiteral("PAR|Thé vert|")));
        QVERIFY(rowText(s, 7).startsWith(QStringLiteral("ODR|Café moulu|")));
        QCOMPARE(s.rows, 8);
    }

    // The claims in view: the ledger's filter and order decide; the last visited is on top.
    void copyFollowsTheView()
    {
        ArchiveFixture f;
        f.addClaim(QStringLiteral("A MA"), QStringLiteral("Dix"), kMarch5, kAnne, 10, kApril1, 10);
        f.addClaim(QStringLiteral("B MA"), QStringLiteral("Trente"), kMarch5, kAnne, 30, kApril1, 30);
        f.addClaim(QStringLiteral("C MA"), QStringLiteral("Vingt"), kMarch5, kAnne, 20, kApril1, 20);
        f.addClaim(QStringLiteral("D MP"), QStringLiteral("Paul"), kMarch5, kPaul, 50, kApril1, 50);
        // The table is closed to change its index and filter, then reopened. The filter keeps the
        // three claims of the first account, and the fourth stays out of view.
        Table &t = f.ws->rembours3();
        t.close();
        t.setIndexName(QStringLiteral("idxMontantReel"));
        t.setFilter(QStringLiteral("Nom ='MARTIN Anne'"));
        t.setFiltered(true);
        t.open();
        // A copy run reports a count and uses its own title and wording.
        QCOMPARE(archiveToWorkbook(*f.ws, WorkbookRun::Copy), 3);
        QCOMPARE(f.fakes.dialogs.last().title, QStringLiteral("Copie terminé !"));
        QCOMPARE(f.fakes.dialogs.last().text, QStringLiteral("3 rembours ont été copiés."));
        // Copying leaves the claims in the table.
        QCOMPARE(t.recordCount(), 3); // a copy keeps the claims
        const test::XlrdSheet s = firstSheet(f.copie());
        QCOMPARE(s.at(0, 0).value.toString(), QStringLiteral("Copie des remboursements"));
        // The claim of amount 10 was visited last, and since every claim goes in at row 4, the
        // sheet lists the view in reverse visiting order.
        QCOMPARE(s.at(3, 1).value.toString(), QStringLiteral("Dix")); // visited last
        QCOMPARE(s.at(4, 1).value.toString(), QStringLiteral("Vingt"));
        QCOMPARE(s.at(5, 1).value.toString(), QStringLiteral("Trente"));
        QCOMPARE(s.rows, 6);
        // A copy writes only the copy workbook; the archives workbook is not created.
        QVERIFY(!QFileInfo::exists(f.archives()));

        // The filter is changed on the open table and the next run follows it. A single claim gets
        // the singular message.
        t.setFilter(QStringLiteral("Nom ='MARTINEZ Paul'"));
        QCOMPARE(archiveToWorkbook(*f.ws, WorkbookRun::Copy), 1);
        QCOMPARE(f.fakes.dialogs.last().text, QStringLiteral("1 rembours copié"));
        t.setFilter(QStringLiteral("Nom ='Personne'"));
        // With the view empty and no answer queued, ArchiveAll still asks its question first and
        // returns -1 when it is not answered yes.
        QCOMPARE(archiveToWorkbook(*f.ws, WorkbookRun::ArchiveAll), -1); // not without asking
        f.fakes.dialogs.answer(true);
        // Answered yes, an empty view archives nothing; zero takes the singular wording.
        QCOMPARE(archiveToWorkbook(*f.ws, WorkbookRun::ArchiveAll), 0);
        QCOMPARE(f.fakes.dialogs.last().text, QStringLiteral("0 fiche archivée."));
    }

    // A workbook the user's spreadsheet saved, with notes in column H and a sheet of its own:
    // a run moves only columns A to G and keeps the rest.
    void libreOfficeWorkbookIsCarriedOver()
    {
        ArchiveFixture f;
        f.addClaim(QStringLiteral("A MA"), QStringLiteral("Ancien"), kMarch5, kAnne, 5, kApril1, 5);
        QCOMPARE(archiveToWorkbook(*f.ws, WorkbookRun::ArchiveRefunded), 1);
        QString error;
        std::optional<Workbook> book = workbook::read(f.archives(), &error);
        QVERIFY2(book, qPrintable(error));
        // Notes go in column H at rows 4 and 11, a number goes in I1, and a second sheet with text
        // and a date is added. None of these cells lies in columns A to G below row 3.
        book->sheets[0].setText(3, 7, QStringLiteral("note de la ligne 4"));
        book->sheets[0].setText(10, 7, QStringLiteral("note de la ligne 11"));
        book->sheets[0].setNumber(0, 8, 42);
        WorkbookSheet suivi(QStringLiteral("Suivi"));
        suivi.setText(0, 0, QStringLiteral("à relancer"));
        suivi.setDate(1, 0, kApril2);
        book->sheets << suivi;
        f.dir.mkdir(QStringLiteral("prepare"));
        // The workbook is written by the workbook module, then saved again by LibreOffice, and
        // that copy replaces archives.xls.
        QVERIFY(workbook::write(*book, f.dir.file(QStringLiteral("prepare/archives.xls")), &error));
        QVERIFY2(test::officeSaveAsXls({f.dir.file(QStringLiteral("prepare/archives.xls"))}, f.dir.file(QStringLiteral("lo")), &error),
                 qPrintable(error));
        QFile::remove(f.archives());
        QVERIFY(QFile::copy(f.dir.file(QStringLiteral("lo/archives.xls")), f.archives()));

        f.addClaim(QStringLiteral("B MA"), QStringLiteral("Nouveau 1"), kApril1, kAnne, 1, kApril2, 1);
        f.addClaim(QStringLiteral("C MA"), QStringLiteral("Nouveau 2"), kApril1, kAnne, 2, kApril2, 2);
        // Two more claims are archived into the workbook LibreOffice wrote.
        QCOMPARE(archiveToWorkbook(*f.ws, WorkbookRun::ArchiveRefunded), 2);

        const QList<test::XlrdSheet> sheets = test::xlrdRead(f.archives(), &error);
        QVERIFY2(sheets.size() == 2, qPrintable(error));
        const test::XlrdSheet &s = sheets[0];
        // The title in A1 and the number in I1 are kept.
        QCOMPARE(s.at(0, 0).value.toString(), QStringLiteral("Archives des remboursements"));
        QCOMPARE(s.at(0, 8).value.toDouble(), 42.0);
        // The new claims take rows 4 and 5, and the old one moves to row 6.
        QCOMPARE(s.at(3, 1).value.toString(), QStringLiteral("Nouveau 2"));
        QCOMPARE(s.at(4, 1).value.toString(), QStringLiteral("Nouveau 1"));
        QCOMPARE(rowText(s, 5), QStringLiteral("ODR|Ancien|2008-03-05|MARTIN Anne|5|2008-04-01|5"));
        // LibreOffice writes the same format its own way (#,##0.00" €").
        QVERIFY2(s.at(5, 4).format.contains(QStringLiteral("0.00")) && s.at(5, 4).format.contains(QStringLiteral("€")),
                 qPrintable(s.at(5, 4).format));
        // The column H notes stay on their own rows: only columns A to G move down, so the note of
        // row 4 now sits beside a new claim.
        QCOMPARE(s.at(3, 7).value.toString(), QStringLiteral("note de la ligne 4"));
        QCOMPARE(s.at(10, 7).value.toString(), QStringLiteral("note de la ligne 11"));
        // The second sheet keeps its name, its text and its date.
        QCOMPARE(sheets[1].name, QStringLiteral("Suivi"));
        QCOMPARE(sheets[1].at(0, 0).value.toString(), QStringLiteral("à relancer"));
        QCOMPARE(sheets[1].at(1, 0).date, QStringLiteral("2008-04-02"));

        // LibreOffice exports each sheet as CSV, keyed by file and sheet name. It still reads the
        // moved row with its text and both of its dates.
        const QHash<QString, QStringList> csv = test::officeCsv({f.archives()}, f.dir.file(QStringLiteral("csv")), &error);
        const QStringList shown = csv.value(QStringLiteral("archives-Feuil1"));
        QVERIFY2(shown.size() >= 6, qPrintable(error));
        QVERIFY2(shown[5].startsWith(QStringLiteral("ODR,Ancien,05/03/2008,MARTIN Anne,")), qPrintable(shown[5]));
        QVERIFY2(shown[5].contains(QStringLiteral("01/04/2008")), qPrintable(shown[5]));
        QCOMPARE(csv.value(QStringLiteral("archives-Suivi")).value(0), QStringLiteral("à relancer"));
    }

    // A workbook LibreOffice saved (a bold merged title on a colour, column widths, a claim in blue
    // at row 4, a second sheet with a formula), after two archive runs and two copy runs: fonts,
    // cell formats, merged cells, widths and heights of rows 1 to 3 and of the second sheet are as
    // LibreOffice wrote them, the old claim moved down in its blue, the new claims at row 4 with
    // cell formats added once, and LibreOffice still computes the formula.
    void formattedWorkbookKeepsItsFormats()
    {
        ArchiveFixture f;
        // The same formatted workbook serves as both the archives workbook and the copy workbook.
        const QString fixture = QStringLiteral(KERBO_TEST_SOURCE_DIR "/refunds/data/formatted_archives.xls");
        for (const QString &target : {f.archives(), f.copie()}) QVERIFY(QFile::copy(fixture, target));
        QString error;
        // The description is read with 4 here, which is enough to include the old claim's cell at
        // row index 3 that is used further down.
        const QJsonObject before = test::xlrdFormatting(fixture, 4, &error);
        QVERIFY2(before.value(QStringLiteral("sheets")).toArray().size() == 2, qPrintable(error));
        const QJsonArray beforeSheets = before.value(QStringLiteral("sheets")).toArray();

        f.addClaim(QStringLiteral("A MA"), QStringLiteral("Premier"), kMarch5, kAnne, 1.5, kApril1, 1.5);
        f.addClaim(QStringLiteral("B MA"), QStringLiteral("Deuxième"), kMarch5, kAnne, 2.5, kApril1, 2.5);
        QCOMPARE(archiveToWorkbook(*f.ws, WorkbookRun::ArchiveRefunded), 2);
        // After the first run the workbook has more cell formats (xfs) than before: the formats
        // for the new rows are added.
        const int xfsAfterOneRun = test::xlrdFormatting(f.archives(), 3, &error).value(QStringLiteral("xfs")).toInt();
        QVERIFY(xfsAfterOneRun > before.value(QStringLiteral("xfs")).toInt());
        // After the first run archived A and B, C is refunded and D is not. The copy run copies
        // both. The archive run then takes C alone, and the last copy run copies D again.
        f.addClaim(QStringLiteral("C MP"), QStringLiteral("Troisième"), kApril1, kPaul, 3.5, kApril2, 3.25, QStringLiteral("SOR"));
        f.addClaim(QStringLiteral("D MP"), QStringLiteral("En attente"), kApril1, kPaul, 4.0, QDate(), std::nullopt);
        QCOMPARE(archiveToWorkbook(*f.ws, WorkbookRun::Copy), 2);
        QCOMPARE(archiveToWorkbook(*f.ws, WorkbookRun::ArchiveRefunded), 1);
        QCOMPARE(archiveToWorkbook(*f.ws, WorkbookRun::Copy), 1);

        struct Expected {
            QString path;
            // The first three rows are compared with startsWith, so a row ending in empty fields,
            // like the unrefunded one, still matches its shorter prefix.
            QStringList rows; // from row 4
        };
        // The archives workbook gets C, B and A above the old claim. The copy workbook gets D, D
        // and C above it; A and B never reach it because they were archived before any copy run.
        const QList<Expected> files{
            {f.archives(),
             {QStringLiteral("SOR|Troisième|2008-04-01|MARTINEZ Paul|3.5|2008-04-02|3.25"),
              QStringLiteral("ODR|Deuxième|2008-03-05|MARTIN Anne|2.5|2008-04-01|2.5"),
              QStringLiteral("ODR|Premier|2008-03-05|MARTIN Anne|1.5|2008-04-01|1.5"), QStringLiteral("ODR|Ancien café|||||")}},
            {f.copie(),
             {QStringLiteral("ODR|En attente|2008-04-01|MARTINEZ Paul|4|"), QStringLiteral("ODR|En attente|2008-04-01|MARTINEZ Paul|4|"),
              QStringLiteral("SOR|Troisième|2008-04-01|MARTINEZ Paul|3.5|2008-04-02|3.25"), QStringLiteral("ODR|Ancien café|||||")}},
        };
        for (const Expected &e : files) {
            const QJsonObject after = test::xlrdFormatting(e.path, 3, &error);
            const QJsonArray sheets = after.value(QStringLiteral("sheets")).toArray();
            QVERIFY2(sheets.size() == 2, qPrintable(error));
            // No run adds a font.
            QCOMPARE(after.value(QStringLiteral("fonts")), before.value(QStringLiteral("fonts")));
            // Runs after the first add no more cell formats. The copy workbook ends with the same
            // count the archives workbook had after its single adding run.
            QCOMPARE(after.value(QStringLiteral("xfs")).toInt(), xfsAfterOneRun); // added once
            // The expected first sheet is the original description cut to rows 1 to 3, for cells
            // and heights, since the claim rows below them changed.
            QJsonObject title = beforeSheets[0].toObject();
            title.insert(QStringLiteral("cells"), QJsonArray::fromStringList(
                                                      title.value(QStringLiteral("cells")).toVariant().toStringList().filter(
                                                          QRegularExpression(QStringLiteral("^[0-2],")))));
            title.insert(QStringLiteral("heights"), QJsonArray::fromStringList(
                                                        title.value(QStringLiteral("heights")).toVariant().toStringList().filter(
                                                            QRegularExpression(QStringLiteral("^[0-2]:")))));
            QCOMPARE(sheets[0].toObject(), title);
            // The second sheet, with its formula, is left exactly as it was.
            QCOMPARE(sheets[1].toObject(), beforeSheets[1].toObject());

            const test::XlrdSheet s = firstSheet(e.path);
            // The three new rows come first, then the old claim at index 6, with nothing after it.
            for (int r = 0; r < 3; ++r) QVERIFY2(rowText(s, 3 + r).startsWith(e.rows[r]), qPrintable(rowText(s, 3 + r)));
            QCOMPARE(rowText(s, 6), e.rows[3]);
            QCOMPARE(s.rows, 7);
            QCOMPARE(s.at(3, 4).format, workbook::kEuroFormat);
            QCOMPARE(s.at(3, 2).format, workbook::kDateFormat);
            // The old claim carries its blue font down.
            const QStringList moved = test::xlrdFormatting(e.path, 7, &error).value(QStringLiteral("sheets")).toArray()[0]
                                          .toObject().value(QStringLiteral("cells")).toVariant().toStringList();
            const QString oldCell = beforeSheets[0].toObject().value(QStringLiteral("cells")).toVariant().toStringList()
                                        .filter(QRegularExpression(QStringLiteral("^3,1,"))).value(0);
            QVERIFY(!oldCell.isEmpty());
            QVERIFY2(moved.contains(QStringLiteral("6,") + oldCell.mid(2)), qPrintable(oldCell));
        }

        // Both workbooks are converted to flat ODF. The text then shows that LibreOffice still
        // computes the formula, keeps the title and keeps the title merge over seven columns.
        QVERIFY2(test::officeConvert({f.archives(), f.copie()}, QStringLiteral("fods"), f.dir.file(QStringLiteral("lo")), &error),
                 qPrintable(error));
        for (const QString &name : {QStringLiteral("archives.fods"), QStringLiteral("copie archives.fods")}) {
            const QString shown = QString::fromUtf8(f.dir.read(QStringLiteral("lo/") + name));
            QVERIFY2(shown.contains(QStringLiteral("table:formula=\"of:=[.B1]*3\" office:value-type=\"float\" office:value=\"21\"")),
                     qPrintable(name));
            QVERIFY(shown.contains(QStringLiteral("Archives des remboursements")));
            QVERIFY(shown.contains(QStringLiteral("table:number-columns-spanned=\"7\"")));
        }
    }

    // Each row pairs a way for the run to fail with the exact warning expected. A star stands for
    // the database's own words. An empty message means the user declined the question, so no
    // warning is expected.
    void failedRunsChangeNothing_data()
    {
        QTest::addColumn<QString>("trouble");
        QTest::addColumn<QString>("message");
        QTest::newRow("damaged workbook") << "damaged"
                                          << "Le classeur archives.xls est illisible : il est endommagé ou ce n'est pas "
                                             "un classeur .xls.\nRien n'a été modifié.";
        QTest::newRow("no workbook, no template")
            << "no template" << "Le classeur archives.xls n'existe pas et son modèle vide courriers/archives.xls est absent : "
                                "rien n'a été modifié.";
        QTest::newRow("open in LibreOffice") << "locked"
                                             << "Le classeur archives.xls est ouvert dans le tableur : fermez-le, puis "
                                                "recommencez.\n(S'il est déjà fermé, supprimez le fichier « "
                                                ".~lock.archives.xls# » du dossier de travail.)";
        QTest::newRow("disk full") << "disk full"
                                   << "Le classeur archives.xls n'a pas pu être enregistré (disque plein, dossier protégé "
                                      "ou fichier en lecture seule). Le fichier précédent est intact.\nRien n'a été modifié.";
        QTest::newRow("no room below") << "full" << "Le classeur archives.xls est plein (65536 lignes au plus) : rien n'a été modifié.";
        QTest::newRow("table refuses") << "table"
                                       << "Les remboursements n'ont pas pu être retirés de la table : *\n"
                                          "archives.xls a été remis comme avant ; rien n'a été modifié.";
        QTest::newRow("formula among the claims")
            << "formula_among_claims" << "Le classeur archives.xls a une formule dans les colonnes A à G à partir de la ligne 4 : "
                                         "des lignes insérées au-dessus la fausseraient. Déplacez-la, puis recommencez.\nRien n'a été modifié.";
        QTest::newRow("merged across column G")
            << "merged_across_g" << "Le classeur archives.xls a des cellules fusionnées ou un lien à cheval sur les colonnes A à G "
                                    "à partir de la ligne 4 et le reste de la feuille : défusionnez-les, puis recommencez.\nRien n'a été modifié.";
        QTest::newRow("answered No") << "no" << "";
    }
    void failedRunsChangeNothing()
    {
        QFETCH(QString, trouble);
        QFETCH(QString, message);
        ArchiveFixture f;
        // Two hundred claims are added in one transaction. The rewritten workbook then outgrows
        // the original by more than the 2048 bytes the disk-full case allows.
        f.ws->rembours3().beginTransaction();
        for (int i = 0; i < 200; ++i)
            f.addClaim(QStringLiteral("Claim %1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("Produit remboursé numéro %1").arg(i),
                       kMarch5, kAnne, 2.5, kApril1, 2.5);
        f.ws->rembours3().commitTransaction();
        // Every case but "no template" writes an archives workbook from the blank template with
        // one old row at row 4. The "full" case also fills the last row the format allows, which
        // leaves no room to insert.
        if (trouble != QLatin1String("no template")) {
            WorkbookSheet sheet = blankWorkbook(WorkbookFile::Archives).sheets[0];
            sheet.setText(3, 1, QStringLiteral("déjà archivé"));
            if (trouble == QLatin1String("full")) sheet.setText(WorkbookSheet::kMaxRows - 1, 0, QStringLiteral("dernière ligne"));
            Workbook book;
            book.sheets << sheet;
            QString error;
            QVERIFY(workbook::write(book, f.archives(), &error));
        } else {
            // With the template removed, and no archives workbook written, the run has nothing to
            // start from.
            QFile::remove(f.dir.file(QStringLiteral("courriers/archives.xls")));
        }
        // Cases named with an underscore replace the workbook with a LibreOffice-saved file of the
        // same name from the test data.
        if (trouble.contains(QLatin1Char('_'))) { // a workbook LibreOffice saved
            QFile::remove(f.archives());
            QVERIFY(QFile::copy(QStringLiteral(KERBO_TEST_SOURCE_DIR "/refunds/data/%1.xls").arg(trouble), f.archives()));
        }
        if (trouble == QLatin1String("damaged")) f.dir.write(QStringLiteral("archives.xls"), QByteArray(6000, 'x'));
        // A LibreOffice lock file beside the workbook marks it as open in the spreadsheet.
        if (trouble == QLatin1String("locked")) f.dir.write(QStringLiteral(".~lock.archives.xls#"), "user,host");
        // An SQLite trigger aborts every delete on Rembours3. The claims cannot be removed after
        // the workbook was written, so the run must put the workbook back.
        if (trouble == QLatin1String("table"))
            QVERIFY(test::execSql(f.dir.file(QStringLiteral("tables/rembours3.db")),
                           "CREATE TRIGGER refus BEFORE DELETE ON Rembours3 BEGIN SELECT RAISE(ABORT, 'suppression refusée'); END;"));
        // The ledger and workbook bytes are snapshotted so the test can prove the failed run
        // changed neither.
        const QByteArray ledger = f.ledgerBytes();
        const QByteArray before = f.dir.read(QStringLiteral("archives.xls"));
        // The ArchiveAll question is answered yes in every case but "no".
        f.fakes.dialogs.answer(trouble != QLatin1String("no"));
        int result;
        if (trouble == QLatin1String("disk full")) {
            // The limit only lasts for this scope, which covers the single run.
            FileSizeLimit limit(rlim_t(before.size() + 2048)); // enough to read it, not to write the larger one
            result = archiveToWorkbook(*f.ws, WorkbookRun::ArchiveAll);
        } else {
            result = archiveToWorkbook(*f.ws, WorkbookRun::ArchiveAll);
        }
        // Every failure returns -1, with the ledger, the workbook bytes and all 200 claims as they
        // were.
        QCOMPARE(result, -1);
        QCOMPARE(f.ledgerBytes(), ledger);
        QCOMPARE(f.dir.read(QStringLiteral("archives.xls")), before);
        QCOMPARE(QFileInfo::exists(f.archives()), trouble != QLatin1String("no template"));
        QCOMPARE(f.keys().size(), 200);
        if (message.isEmpty()) {
            // Declining shows only the question, with no warning after it.
            QCOMPARE(f.fakes.dialogs.log().size(), 1);
            QCOMPARE(f.fakes.dialogs.last().kind, QStringLiteral("question"));
            QCOMPARE(f.fakes.dialogs.last().text, QStringLiteral("Cette opération videra toutes les données de la table remboursements !"));
        } else {
            QCOMPARE(f.fakes.dialogs.last().title, QStringLiteral("Attention!"));
            if (message.contains(QLatin1Char('*'))) { // the engine's own words stand at the star
                QVERIFY2(f.fakes.dialogs.last().text.startsWith(message.section(QLatin1Char('*'), 0, 0)) &&
                             f.fakes.dialogs.last().text.endsWith(message.section(QLatin1Char('*'), 1)),
                         qPrintable(f.fakes.dialogs.last().text));
            } else {
                QCOMPARE(f.fakes.dialogs.last().text, message);
            }
        }
        // No file named archives.xls plus a suffix is left behind, hidden ones included.
        QCOMPARE(QDir(f.dir.path()).entryList({QStringLiteral("archives.xls.*")}, QDir::Files | QDir::Hidden), QStringList());
    }

    // "Archive rembours" writes what the window shows, the typed amount included.
    void oneClaimFromTheRefundsWindow()
    {
        ArchiveFixture f;
        f.addClaim(QStringLiteral("A MA"), QStringLiteral("Café"), kMarch5, kAnne, 2.5, QDate(), std::nullopt);
        f.addClaim(QStringLiteral("B MA"), QStringLiteral("Thé"), kMarch5, kAnne, 3.5, QDate(), std::nullopt);
        // The window's values differ from the row: the product name and the typed refund amount
        // are written as shown, not as stored.
        ArchivedClaim shown{QStringLiteral("ODR"), QStringLiteral("Café moulu"), kAnne, kMarch5, kApril2, 2.5, 2.45};
        // Archiving one claim removes only that key and shows no dialog.
        QVERIFY(archiveOneClaim(*f.ws, QStringLiteral("A MA"), shown));
        QVERIFY(f.fakes.dialogs.log().isEmpty());
        QCOMPARE(f.keys(), QStringList{QStringLiteral("B MA")});
        const test::XlrdSheet s = firstSheet(f.archives());
        QCOMPARE(rowText(s, 3), QStringLiteral("ODR|Café moulu|2008-03-05|MARTIN Anne|2.5|2008-04-02|2.45"));
        // Three heading rows plus the one claim.
        QCOMPARE(s.rows, 4);
    }

    // Each row gives the workbook, whether the call comes from the utilities menu, the working
    // file name, and the warning expected when it cannot be shown. The menu wording differs from
    // the window buttons' wording.
    void viewing_data()
    {
        QTest::addColumn<WorkbookFile>("which");
        QTest::addColumn<bool>("fromUtilities");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("failure");
        const QString tableur = QStringLiteral("Excel n'est pas présent sur votre ordinateur, vous pouvez utiliser le mode texte");
        QTest::newRow("Arch.") << WorkbookFile::Archives << false << "archives.xls" << tableur;
        QTest::newRow("Cop.") << WorkbookFile::Copy << false << "copie archives.xls" << tableur;
        QTest::newRow("Voir archives") << WorkbookFile::Archives << true << "archives.xls"
                                       << "Excel n'est pas présent sur votre ordinateur ou le fichier \"archives.xls\" n'existe "
                                          "pas, vous pouvez le restaurer ou utiliser le mode texte";
        QTest::newRow("Voir copie rembours") << WorkbookFile::Copy << true << "copie archives.xls"
                                             << "Excel n'est pas présent sur votre ordinateur ou le fichier \"copie archives.xlx\" "
                                                "n'existe pas, vous pouvez le créer ou utiliser le mode texte";
    }
    void viewing()
    {
        QFETCH(WorkbookFile, which);
        QFETCH(bool, fromUtilities);
        QFETCH(QString, file);
        QFETCH(QString, failure);
        ArchiveFixture f;
        // A missing workbook starts from its template and opens.
        QVERIFY(showWorkbook(*f.ws, which, fromUtilities));
        QCOMPARE(f.desktop.files, QStringList{f.dir.file(file)});
        QCOMPARE(f.dir.read(file), f.dir.read(QStringLiteral("courriers/") + workbookBackupName(which)));
        // An existing workbook is never replaced, even one that does not open.
        f.dir.write(file, "endommagé");
        // With opens false, the desktop fake fails to open the file; the existing bytes must still
        // be left alone.
        f.desktop.opens = false;
        QVERIFY(!showWorkbook(*f.ws, which, fromUtilities));
        QCOMPARE(f.dir.read(file), QByteArray("endommagé"));
        QCOMPARE(f.fakes.dialogs.last().title, QStringLiteral("Attention!"));
        QCOMPARE(f.fakes.dialogs.last().text, failure);
        // No workbook and no template: the same message, nothing made.
        QFile::remove(f.dir.file(file));
        QFile::remove(f.dir.file(QStringLiteral("courriers/") + workbookBackupName(which)));
        f.desktop.opens = true;
        QVERIFY(!showWorkbook(*f.ws, which, fromUtilities));
        QVERIFY(!QFileInfo::exists(f.dir.file(file)));
        QCOMPARE(f.fakes.dialogs.last().text, failure);
    }

    void resetAndRestoreActOnTheirOwnWorkbook_data()
    {
        QTest::addColumn<WorkbookFile>("which");
        QTest::addColumn<QString>("name");
        QTest::newRow("archives") << WorkbookFile::Archives << "archives.xls";
        // The copy workbook's template and backup name, copiearchives.xls, differs from its
        // working file name, copie archives.xls.
        QTest::newRow("copie") << WorkbookFile::Copy << "copiearchives.xls";
    }
    void resetAndRestoreActOnTheirOwnWorkbook()
    {
        QFETCH(WorkbookFile, which);
        QFETCH(QString, name);
        ArchiveFixture f;
        f.addClaim(QStringLiteral("A MA"), QStringLiteral("Café"), kMarch5, kAnne, 2.5, kApril1, 2.5);
        f.addClaim(QStringLiteral("B MA"), QStringLiteral("Thé"), kMarch5, kAnne, 3.5, kApril1, 3.5);
        // Copying before archiving fills both workbooks with the same two claims.
        QCOMPARE(archiveToWorkbook(*f.ws, WorkbookRun::Copy), 2);
        QCOMPARE(archiveToWorkbook(*f.ws, WorkbookRun::ArchiveRefunded), 2);
        // The other workbook's bytes are kept, so the test can check that reset and restore leave
        // it alone.
        const QString target = workbookPath(*f.ws, which);
        const QString other = workbookPath(*f.ws, which == WorkbookFile::Archives ? WorkbookFile::Copy : WorkbookFile::Archives);
        const QByteArray filled = f.dir.read(QFileInfo(target).fileName()), otherBytes = f.dir.read(QFileInfo(other).fileName());
        // The lambda returns empty bytes when the file cannot be opened, so a missing file never
        // equals filled contents.
        auto read = [](const QString &path) {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };

        // The exit backup takes both workbooks along with the tables.
        backUpTables(*f.ws, {});
        QCOMPARE(read(f.dir.file(QStringLiteral("sauvetables/") + name)), filled);
        QCOMPARE(read(f.dir.file(QStringLiteral("sauvetables/rembours3.db"))).isEmpty(), false);

        f.fakes.dialogs.clear();
        // Declining the reset returns false and leaves the file as it was.
        f.fakes.dialogs.answer(false);
        QVERIFY(!resetWorkbook(*f.ws, which));
        QCOMPARE(f.fakes.dialogs.last().title, QStringLiteral("Attention !"));
        QCOMPARE(f.fakes.dialogs.last().text, QStringLiteral("Cette opération remplace le fichier %1 par un fichier vide").arg(name));
        QCOMPARE(read(target), filled);
        f.fakes.dialogs.answer(true);
        // Accepted, the workbook becomes its template's bytes, the other workbook is untouched,
        // and one beep sounds.
        QVERIFY(resetWorkbook(*f.ws, which));
        QCOMPARE(read(target), f.dir.read(QStringLiteral("courriers/") + name));
        QCOMPARE(read(other), otherBytes);
        QCOMPARE(f.fakes.sound.beeps, 1);

        f.fakes.dialogs.answer(true);
        // Restoring brings back the bytes saved by the exit backup, with a second beep.
        QVERIFY(restoreWorkbook(*f.ws, which));
        QCOMPARE(f.fakes.dialogs.last().text, QStringLiteral("Le tableau %1 sera remplacé par sa dernière sauvegarde ").arg(name));
        QCOMPARE(read(target), filled);
        QCOMPARE(read(other), otherBytes);
        QCOMPARE(f.fakes.sound.beeps, 2);

        // A saved workbook that does not read is refused, as an unreadable table is.
        f.dir.write(QStringLiteral("sauvetables/") + name, "pas un classeur");
        f.fakes.dialogs.answer(true);
        QVERIFY(!restoreWorkbook(*f.ws, which));
        QCOMPARE(f.fakes.dialogs.last().title, QStringLiteral("Attention !"));
        QCOMPARE(f.fakes.dialogs.last().text, QStringLiteral("La sauvegarde de %1 est illisible : elle n'a pas été restaurée.").arg(name));
        QCOMPARE(read(target), filled);
        QCOMPARE(f.fakes.sound.beeps, 2);
    }
};

KERBO_TEST(TestSpreadsheetArchive)
#include "tst_spreadsheetarchive.moc"
