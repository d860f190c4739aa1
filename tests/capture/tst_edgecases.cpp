// The edge cases of the three sites, through the import logic and through kerbo-import.
#include "EdgeCases.h"
#include "ImportCommand.h"
#include "TestMain.h"

using namespace kerbo;

namespace {

// Built once on first use and shared, so the data rows and the test bodies index the same list.
const QList<test::EdgeCase> &cases()
{
    static const QList<test::EdgeCase> all = test::captureEdgeCases();
    return all;
}

// Maps a site to the word passed after --site to the import command; an unlisted value gives an
// empty word.
QString siteWord(OfferSite site)
{
    switch (site) {
    case OfferSite::Maker: return QStringLiteral("fabricant");
    case OfferSite::Principal: return QStringLiteral("vintolia");
    case OfferSite::Secondary: return QStringLiteral("quarmel");
    }
    return {};
}

// Each row carries only an index into cases(), tagged with the case's own tag.
void addRows()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < cases().size(); ++i) QTest::newRow(qPrintable(cases()[i].tag)) << i;
}

} // namespace

class TestCaptureEdgeCases : public QObject {
    Q_OBJECT

private slots:
    void throughTheLogic_data() { addRows(); }
    void throughTheLogic()
    {
        QFETCH(int, index);
        const test::EdgeCase &e = cases()[index];
        test::CaptureWorkspace cw;
        cw.ws.accounts.ribParDefaut = QStringLiteral("RIP");
        test::addManagedAccounts(cw.ws, 2);
        const ImportOutcome o = importSheetText(cw.ws, e.text, {e.site, e.name, false});
        // A case with a refusal text expects no save, that exact refusal and an empty Produits
        // table.
        if (!e.refusal.isEmpty()) {
            QVERIFY(!o.saved);
            QCOMPARE(o.refusal, e.refusal);
            QCOMPARE(cw.ws.produits().recordCount(), 0);
            return;
        }
        QVERIFY2(o.saved, qPrintable(o.refusal));
        test::compareFields(cw.ws.produits(), e.expected);
    }

    void throughTheCommand_data() { addRows(); }
    void throughTheCommand()
    {
        QFETCH(int, index);
        const test::EdgeCase &e = cases()[index];
        test::TempWorkDir dir;
        test::prepareImportFolder(dir);
        dir.write(QStringLiteral("fiche.txt"), e.text.toUtf8());
        // The name is passed only when the case has one.
        QStringList args{QStringLiteral("--site"), siteWord(e.site)};
        if (!e.name.isEmpty()) args << QStringLiteral("--name") << e.name;
        const test::ImportRun r = test::runImport(dir.path(), args << QStringLiteral("fiche.txt"));
        // The command prints one line per file, here exactly one.
        QCOMPARE(r.out.size(), 1);
        if (!e.refusal.isEmpty()) {
            // A refused file gives exit status 1 and the refusal after the file name.
            QCOMPARE(r.status, 1);
            QCOMPARE(r.out.first(), QStringLiteral("fiche.txt : refusée : ") + e.refusal);
            return;
        }
        QCOMPARE(r.status, 0);
        const QString prefix = QStringLiteral("fiche.txt : enregistrée : ");
        QVERIFY2(r.out.first().startsWith(prefix), qPrintable(r.out.first()));
        test::Opened o(dir.path());
        QCOMPARE(o.ws.produits().recordCount(), 1);
        // The text after the prefix names the stored sheet, which is reopened to compare its
        // fields.
        test::compareFields(o.sheet(r.out.first().mid(prefix.size())), e.expected);
    }
};

KERBO_TEST(TestCaptureEdgeCases)
#include "tst_edgecases.moc"
