// The kerbo-import command, run as a user runs it, in a working folder of its own.
#include "store/Fields.h"
#include "CaptureFixtures.h"
#include "ImportCommand.h"
#include "TestMain.h"
#include "common/Cp1252.h"
#include "common/Locale.h"

#include <QFileInfo>
#include <QRandomGenerator>

using namespace kerbo;

namespace {

// Rebuilds fixture text with a chosen encoding, line end, padding with blank lines, and BOM, so
// that every variant can be checked to import to the same sheet.
QByteArray encoded(const QString &text, bool cp1252, bool crlf, bool blankLines, bool bom)
{
    QStringList lines = splitSheetLines(text);
    if (blankLines)
        for (int i = int(lines.size()) - 1; i > 0; i -= 3) lines.insert(i, i % 2 ? QString() : QStringLiteral("   \t"));
    // A line end is also added after the last line.
    const QString joined = lines.join(crlf ? QStringLiteral("\r\n") : QStringLiteral("\n")) + (crlf ? QStringLiteral("\r\n") : QStringLiteral("\n"));
    const QByteArray bytes = cp1252 ? cp1252::encode(joined) : joined.toUtf8();
    // The BOM is the UTF-8 one; the data rows pair it only with UTF-8 text.
    return bom ? QByteArray("\xEF\xBB\xBF") + bytes : bytes;
}

} // namespace

class TestImportCommand : public QObject {
    Q_OBJECT

private slots:
    // Every test here runs the built program, so the class fails at once, showing the path it
    // tried, if that program is not executable.
    void initTestCase() { QVERIFY2(QFileInfo(test::importProgram()).isExecutable(), qPrintable(test::importProgram())); }

    // --help exits 0. Usage errors exit 2: an unknown site, with a message listing the three
    // accepted sites, an unknown option, and a run with no files.
    void helpAndUsageInFrench()
    {
        test::TempWorkDir dir;
        test::ImportRun r = test::runImport(dir.path(), {QStringLiteral("--help")});
        QCOMPARE(r.status, 0);
        QVERIFY(r.out.first().startsWith(QStringLiteral("Usage : kerbo-import [--site fabricant|vintolia|quarmel] [--name NOM] [--replace] FICHIER...")));
        QVERIFY(r.out.join('\n').contains(QStringLiteral("remplace une fiche existante du même nom")));
        QVERIFY(!QFileInfo::exists(dir.file(QStringLiteral("tables")))); // help touches nothing

        r = test::runImport(dir.path(), {QStringLiteral("--site"), QStringLiteral("ebay"), QStringLiteral("x.txt")});
        QCOMPARE(r.status, 2);
        QVERIFY(r.err.startsWith(QStringLiteral("Site inconnu : ebay (fabricant, vintolia ou quarmel).")));
        r = test::runImport(dir.path(), {QStringLiteral("--vite")});
        QCOMPARE(r.status, 2);
        QVERIFY(r.err.startsWith(QStringLiteral("Option inconnue : --vite")));
        r = test::runImport(dir.path(), {});
        QCOMPARE(r.status, 2);
        QVERIFY(r.err.startsWith(QStringLiteral("Aucun fichier à importer.")));
    }

    // Four runs import five sheets into one folder, and test::Opened then reopens the folder to
    // compare the stored fields. The runs cover the --name=VALUE form, two files in a single run
    // with one output line each, and a site value written in upper case.
    void importsTheFixturesFieldForField()
    {
        test::TempWorkDir dir;
        test::prepareImportFolder(dir);
        test::ImportRun r = test::runImport(dir.path(), {test::captureFixture(QStringLiteral("maker_worked_example.txt"))});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, QStringList{test::captureFixture(QStringLiteral("maker_worked_example.txt")) +
                                    QStringLiteral(" : enregistrée : Biscuits au beurre")});
        r = test::runImport(dir.path(), {QStringLiteral("--name=Yaourts à la grecque"), test::captureFixture(QStringLiteral("maker_yaourts_cp1252_crlf.txt"))});
        QCOMPARE(r.status, 0);
        r = test::runImport(dir.path(), {QStringLiteral("--site"), QStringLiteral("vintolia"), test::captureFixture(QStringLiteral("vintolia_offer.txt")),
                                   test::captureFixture(QStringLiteral("vintolia_daily.txt"))});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out.size(), 2);
        r = test::runImport(dir.path(), {QStringLiteral("--site=QUARMEL"), test::captureFixture(QStringLiteral("quarmel_offer.txt"))});
        QCOMPARE(r.status, 0);
        QVERIFY2(r.out.value(0).endsWith(QStringLiteral(" : enregistrée : Gel douche Fraîcheur")), qPrintable(r.out.join('\n')));

        test::Opened o(dir.path());
        // Five records: the biscuits, the yaourts, the lessive, the chocolat and the gel.
        QCOMPARE(o.ws.produits().recordCount(), 5);
        test::compareFields(o.sheet(QStringLiteral("Biscuits au beurre")), test::workedExampleFields());
        QCOMPARE(o.ws.produits().text(field::ProductId), o.ws.produits().text(field::SheetNumber));
        QCOMPARE(o.ws.produits().text(field::Identifier), QStringLiteral("171296991092"));

        Table &yaourts = o.sheet(QStringLiteral("Yaourts à la grecque"));
        // PrixFranc follows from PrixEuro at the fixed 6.55957 francs to the euro, written with a
        // comma: 1.99 × 6.55957 = 13.05. Enseigne keeps its trailing blanks.
        test::compareFields(yaourts, {{"Piece1", QStringLiteral("- Ticket de caisse entouré")}, {"DateLimite", QDate(2027, 1, 31)},
                                      {"PrixEuro", 1.99}, {"PrixFranc", QStringLiteral("13,05")},
                                      {"Enseigne", QStringLiteral("Casino E.Leclerc Géant  ")}, {"NumProduit", QStringLiteral("2")},
                                      {"Identif", QStringLiteral("361613141893")}, {"Reste", 2}});
        // zbarDecode reads the stored barcode picture back, which shows that the import draws a
        // real, decodable EAN-13 image.
        QCOMPARE(test::zbarDecode(yaourts.pictureData(field::BarcodePicture), dir.path()), QStringLiteral("EAN-13:3017620422003"));

        // The partner-site sheets get a Created value of "Fiche créé le : " followed by the
        // current date, so the expected value is computed when the test runs.
        const QString today = formatDate(QDate::currentDate());
        Table &lessive = o.sheet(QStringLiteral("Lessive liquide Fraîcheur 2L"));
        test::compareFields(lessive, {{"NumProduit", QStringLiteral("12045")}, {"TyOffre", QStringLiteral("ODR")},
                                      {"Piece1", QStringLiteral("- RIP")}, {"Piece4", QStringLiteral("- point")},
                                      {"DateLimite", QDate(2027, 6, 30)}, {"Cree", QStringLiteral("Fiche créé le : ") + today},
                                      {"Enseigne", QStringLiteral("Carrefour, Leclerc")}, {"Identif", QStringLiteral("229596951092")},
                                      {"Gencod2", QStringLiteral("3 017620 422003")}});
        // The picture decodes to a code that differs from the Gencod2 text, so the barcode image
        // does not come from Gencod2.
        QCOMPARE(test::zbarDecode(lessive.pictureData(field::BarcodePicture), dir.path()), QStringLiteral("EAN-13:5449000000996"));

        // The daily page leaves GencodDefaut null and keeps "QU AU 15 DEC" in Adresse3, in line
        // with the DateLimite of 15 December 2026.
        test::compareFields(o.sheet(QStringLiteral("Chocolat noir 70%")),
                            {{"NumProduit", QStringLiteral("3")}, {"DateLimite", QDate(2026, 12, 15)}, {"GencodDefaut", QVariant()},
                             {"Adresse3", QStringLiteral("QU AU 15 DEC")}});

        Table &gel = o.sheet(QStringLiteral("Gel douche Fraîcheur"));
        // 12.5 × 6.55957 = 81.99…, stored as "82,00". Piece4 stays null for this Quarmel offer.
        test::compareFields(gel, {{"TyOffre", QStringLiteral("SOR")}, {"PrixEuro", 12.5}, {"PrixFranc", QStringLiteral("82,00")},
                                  {"Piece1", QStringLiteral("- RIP")}, {"Piece3", QStringLiteral("- code-barre")}, {"Piece4", QVariant()},
                                  {"DateLimite", QDate(2027, 12, 31)}, {"Cree", QStringLiteral("Fiche créé le : ") + today}});
        const QString number = gel.text(field::ProductId);
        // The generated Quarmel number is "QM4" followed by three more characters, six in all.
        QVERIFY2(number.startsWith(QStringLiteral("QM4")) && number.size() == 6, qPrintable(number));
        QCOMPARE(test::zbarDecode(gel.pictureData(field::BarcodePicture), dir.path()), QStringLiteral("EAN-13:3017620422003"));
    }

    void everyEncodingAndLineEndGivesTheSameSheet_data()
    {
        QTest::addColumn<bool>("cp1252");
        QTest::addColumn<bool>("crlf");
        QTest::addColumn<bool>("blankLines");
        QTest::addColumn<bool>("bom");
        QTest::newRow("UTF-8, LF") << false << false << false << false;
        QTest::newRow("UTF-8, CRLF, blank lines") << false << true << true << false;
        QTest::newRow("UTF-8 with BOM") << false << false << true << true;
        QTest::newRow("Windows-1252, CRLF") << true << true << false << false;
        QTest::newRow("Windows-1252, LF, blank lines") << true << false << true << false;
    }
    // The fixture is read as UTF-8 and then re-encoded according to the row. Every variant must
    // give the same output line and the same fields as the worked example.
    void everyEncodingAndLineEndGivesTheSameSheet()
    {
        QFETCH(bool, cp1252);
        QFETCH(bool, crlf);
        QFETCH(bool, blankLines);
        QFETCH(bool, bom);
        test::TempWorkDir dir;
        test::prepareImportFolder(dir);
        const QString text = QString::fromUtf8(test::captureFixtureBytes(QStringLiteral("maker_worked_example.txt")));
        dir.write(QStringLiteral("fiche.txt"), encoded(text, cp1252, crlf, blankLines, bom));
        const test::ImportRun r = test::runImport(dir.path(), {QStringLiteral("fiche.txt")});
        // The output line names the file exactly as it was passed, here a relative path.
        QCOMPARE(r.out, QStringList{QStringLiteral("fiche.txt : enregistrée : Biscuits au beurre")});
        test::Opened o(dir.path());
        test::compareFields(o.sheet(QStringLiteral("Biscuits au beurre")), test::workedExampleFields());
    }

    // A second import under the same name in upper case exits 1 with a refusal line and leaves the
    // folder untouched. The braces end that Opened before the command runs on the folder again.
    void replaceArchivesTheOldSheet()
    {
        test::TempWorkDir dir;
        test::prepareImportFolder(dir);
        const QString sheet = test::captureFixture(QStringLiteral("maker_worked_example.txt"));
        QCOMPARE(test::runImport(dir.path(), {sheet}).status, 0);

        test::ImportRun r = test::runImport(dir.path(), {QStringLiteral("--name"), QStringLiteral("BISCUITS AU BEURRE"), sheet});
        QCOMPARE(r.status, 1);
        QCOMPARE(r.out, QStringList{sheet + QStringLiteral(" : refusée : Cet enregistrement existe déjà ! Utilisez --replace pour le remplacer.")});
        {
            test::Opened o(dir.path());
            QCOMPARE(o.ws.produits().recordCount(), 1);
            QCOMPARE(o.ws.archives().recordCount(), 0);
            QCOMPARE(o.ws.produits().text(field::ProductName), QStringLiteral("Biscuits au beurre"));
        }

        // With --replace the run exits 0 and reports "remplacée" with the new name. The old sheet,
        // with every field of the worked example, is then found both in the archives and in
        // produits2.
        r = test::runImport(dir.path(), {QStringLiteral("--replace"), QStringLiteral("--name"), QStringLiteral("BISCUITS AU BEURRE"), sheet});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, QStringList{sheet + QStringLiteral(" : remplacée : BISCUITS AU BEURRE")});
        test::Opened o(dir.path());
        QCOMPARE(o.ws.produits().recordCount(), 1);
        o.ws.produits().first();
        QCOMPARE(o.ws.produits().text(field::ProductName), QStringLiteral("BISCUITS AU BEURRE"));
        QCOMPARE(o.ws.produits().text(field::ProductId), QStringLiteral("2"));
        QCOMPARE(o.ws.archives().recordCount(), 1);
        test::compareFields(o.ws.archives(), test::workedExampleFields());
        QCOMPARE(o.ws.produits2().recordCount(), 1);
        test::compareFields(o.ws.produits2(), test::workedExampleFields());
    }

    // The claim is written through a workspace of its own inside braces, so that workspace is gone
    // before the command opens the folder. The claim has a name but no ProductId, so only the name
    // can match it.
    void earlierClaimWarnsOnTheErrorOutput()
    {
        test::TempWorkDir dir;
        test::prepareImportFolder(dir);
        {
            FakeServices fakes;
            Workspace ws(dir.path(), fakes.services());
            prepareWorkspace(ws, storeEverySheetIdentif);
            ws.memoire().append();
            ws.memoire().setValue(field::ProductName, QStringLiteral("biscuits au beurre"));
            ws.memoire().setValue(field::SentDate, QDate(2008, 3, 12));
            ws.memoire().setValue(field::Name, QStringLiteral("Dupont Jean"));
            ws.memoire().post();
        }
        const QString sheet = test::captureFixture(QStringLiteral("maker_worked_example.txt"));
        const test::ImportRun r = test::runImport(dir.path(), {sheet});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out.size(), 1);
        // The warning goes to the error output, prefixed by the file path and "Attention !". The
        // sheet is still saved: exit status 0 and a single output line.
        QCOMPARE(r.err.trimmed(), sheet + QStringLiteral(" : Attention ! Ce produit a déjà fait l'objet d'au moins un remboursement le :"
                                                         "12/03/2008 sur le compte : Dupont Jean"));
    }

    // A single refused file makes the exit status 1 while the valid file is still saved. Each file
    // gets one output line, in argument order, and the line for a missing file names the path as
    // given.
    void oneRefusalMakesTheStatusNonZero()
    {
        test::TempWorkDir dir;
        test::prepareImportFolder(dir, false);
        dir.write(QStringLiteral("mauvaise.txt"), "Bonjour\n");
        const QString good = test::captureFixture(QStringLiteral("maker_worked_example.txt"));
        const test::ImportRun r = test::runImport(dir.path(), {good, QStringLiteral("mauvaise.txt"), QStringLiteral("absente.txt")});
        QCOMPARE(r.status, 1);
        QCOMPARE(r.out, (QStringList{good + QStringLiteral(" : enregistrée : Biscuits au beurre"),
                                     QStringLiteral("mauvaise.txt : refusée : Fiche non conforme, elle n'a pas été enregistrée !"),
                                     QStringLiteral("absente.txt : refusée : Fichier introuvable : absente.txt")}));
        test::Opened o(dir.path());
        QCOMPARE(o.ws.produits().recordCount(), 1);
        QVERIFY(o.ws.produits().isNull(field::Remaining)); // no managed account
    }

    void everyShapeOfTextEndsCleanly_data()
    {
        QTest::addColumn<QString>("site");
        QTest::newRow("fabricant") << QStringLiteral("fabricant");
        QTest::newRow("vintolia") << QStringLiteral("vintolia");
        QTest::newRow("quarmel") << QStringLiteral("quarmel");
    }
    // For each site, seven files of degenerate shape go through a single run. The run must not
    // crash, must exit 0 or 1, and must print one line per file, in argument order, each starting
    // with the file's name.
    void everyShapeOfTextEndsCleanly()
    {
        QFETCH(QString, site);
        test::TempWorkDir dir;
        test::prepareImportFolder(dir, false);
        const QByteArray worked = test::captureFixtureBytes(QStringLiteral("maker_worked_example.txt"));
        QByteArray thousands;
        for (int i = 0; i < 200; ++i) thousands += worked; // 7,000 lines
        QByteArray garbage(64 * 1024, '\0');
        // The fixed seed gives the same bytes on every run.
        QRandomGenerator random(42);
        for (char &c : garbage) c = char(random.bounded(1, 256)); // no NUL: read as text
        QByteArray nul = garbage;
        // A single NUL at offset 100 is enough for the file to be refused as binary, as the fifth
        // output line shows.
        nul[100] = '\0';
        const QByteArray hugeLine = "Fiche créée le : 01/01/2026\n" + QByteArray(100000, 'x') + "\n" + QByteArray(100000, '-') + "\n";
        const QList<QPair<QString, QByteArray>> shapes{
            {"vide.txt", QByteArray()}, {"une-ligne.txt", "Fiche créée le : 01/01/2026"}, {"milliers.txt", thousands},
            {"bruit.bin", garbage}, {"binaire.bin", nul}, {"longue.txt", hugeLine},
            {"entete-seul.txt", "Fiche créée le : 01/01/2026\r\n\r\n\r\n"}};
        // Every file is given the same name, "Forme", so after the first saved sheet the later
        // ones clash with it.
        QStringList args{QStringLiteral("--site"), site, QStringLiteral("--name"), QStringLiteral("Forme")};
        for (const auto &[name, bytes] : shapes) {
            dir.write(name, bytes);
            args << name;
        }
        const test::ImportRun r = test::runImport(dir.path(), args);
        QVERIFY2(!r.crashed, qPrintable(r.err));
        QVERIFY2(r.status == 0 || r.status == 1, qPrintable(r.err));
        QCOMPARE(r.out.size(), shapes.size());
        for (int i = 0; i < shapes.size(); ++i) QVERIFY2(r.out[i].startsWith(shapes[i].first + QStringLiteral(" : ")), qPrintable(r.out[i]));
        QCOMPARE(r.out[4], QStringLiteral("binaire.bin : refusée : Le fichier binaire.bin n'est pas un fichier texte."));
        if (site == QLatin1String("fabricant")) {
            // A conform header alone still gives a sheet, with the fallbacks.
            QCOMPARE(r.out[1], QStringLiteral("une-ligne.txt : enregistrée : Forme"));
            // The 200 copies of the worked example are refused as a duplicate because "Forme" was
            // already saved from une-ligne.txt and --replace is not given.
            QVERIFY(r.out[2].startsWith(QStringLiteral("milliers.txt : refusée : Cet enregistrement existe déjà !")));
            test::Opened o(dir.path());
            // The fallbacks for a sheet made from the header alone are a DateLimite of 2011-11-11,
            // zero prices, a GencodDefaut of thirteen zeros and NumProduit "1".
            test::compareFields(o.sheet(QStringLiteral("Forme")),
                                {{"Cree", QStringLiteral("Fiche créée le : 01/01/2026")}, {"DateLimite", QDate(2011, 11, 11)},
                                 {"PrixEuro", 0.0}, {"PrixFranc", QStringLiteral("0")}, {"GencodDefaut", QStringLiteral("0000000000000")},
                                 {"NumProduit", QStringLiteral("1")}});
        }
    }
};

KERBO_TEST(TestImportCommand)
#include "tst_importcommand.moc"
