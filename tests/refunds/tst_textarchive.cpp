/*
 * Checks the rich-text copy and archive runs over the refunds ledger. documentClaimLine and
 * documentTotalsLine are first checked alone for their padding. Then archiveToText runs against a
 * Fixture that pairs a Ledger on the fixture's workspace with a FakeEditor in place of the editor
 * window. A run fills the editor's document and shows it through showModal, so each test sets
 * FakeEditor::leave before calling run. In these tests claims leave the table only when the
 * document is saved under the path the run prepared. Written files are read back with rtf::load or
 * converted through LibreOffice, and dialogs are checked through the fixture's fakes.
 */
#include "LedgerFixture.h"
#include "Office.h"
#include "TestMain.h"
#include "letters/Rtf.h"
#include "refunds/Ledger.h"
#include "refunds/TextArchive.h"

#include <QFile>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

using namespace kerbo;
using kerbo::test::Claim;
using kerbo::test::LedgerFixture;

namespace {

// Title line expected at the head of each run and of a newly opened document; the two spaces
// before the date are part of the expected text.
const QString kTitle = QStringLiteral("Remboursements du  14/05/2008");
// Header line expected once, at the very top of a document, before the first title; a run appended
// to an existing document adds no second header.
const QString kHeader =
    QStringLiteral("Nom produit\t\t\t\t\tDate d'envoi\tCompte\t\t      Mt prévu\tDate rembours\tMt réel");
// Spells out the padding in expected lines: blanks(5) is five spaces.
QString blanks(int n) { return QString(n, QLatin1Char(' ')); }

// Three claims: a name longer than both widths, one of 30 characters, one not refunded.
const Claim kLong{QStringLiteral("Lessive liquide concentrée fraîcheur 2 L"), QStringLiteral("ODR"),
                  QStringLiteral("MARTIN Anne"), QDate(2008, 3, 5), 12.5, QDate(2008, 4, 2), 12.5};
// Exactly 30 characters, two short of the copy width of 32 and three short of the archive width of
// 33; its real amount 3 differs from the planned 3.99, so the two totals differ.
const Claim kThirty{QStringLiteral("Shampooing doux camomille 250m"), QStringLiteral("SOR"), QStringLiteral("DUPONT Luc"),
                    QDate(2008, 3, 7), 3.99, QDate(2008, 4, 10), 3};
// No refund date and no real amount: ArchiveRefunded leaves it in the table, and its line ends in
// empty fields.
const Claim kUnpaid{QStringLiteral("Thé vert"), QStringLiteral("ODR"), QStringLiteral("MARTIN Anne"), QDate(2008, 3, 8), 2,
                    QDate(), std::nullopt};
// Added only after the first archive run, so the second run appended to ArchivesRembours.rtf holds
// it together with kUnpaid.
const Claim kLater{QStringLiteral("Riz basmati 1 kg"), QStringLiteral("ODR"), QStringLiteral("MARTIN Anne"),
                   QDate(2008, 4, 1), 4, QDate(2008, 4, 20), 4};

// The editor window as the runs see it: it shows the document and is left in a scripted way.
struct FakeEditor : ArchiveEditorPort {
    // How showModal ends: Save writes to the path given by prepareDocument, SaveElsewhere writes
    // autre.rtf in the same folder, Print reports a print without writing, and Discard does none
    // of these.
    enum class Leave { Save, SaveElsewhere, Print, Discard };
    // The run fills this document and showModal saves it, so both work on the same text.
    QTextDocument &archiveDocument() override { return doc; }
    // Records the folder and path the run prepares, so tests can check the file name and showModal
    // can save there.
    void prepareDocument(const QString &saveFolder, const QString &path) override
    {
        folder = saveFolder;
        savePath = path;
    }
    // Records the font the run chooses; runsReadBackThroughLibreOffice expects Arial at 9 points.
    void setSelectorFont(const QString &f, int size) override
    {
        family = f;
        pointSize = size;
    }
    // Counts each showing and snapshots the text before any save, so tests can compare what would
    // have been on screen even when nothing is written.
    EditorResult showModal() override
    {
        ++shown;
        // Qt keeps paragraph breaks in raw text as U+2029; turning them into newlines lets the
        // snapshot be split into lines.
        shownText = doc.toRawText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        EditorResult r;
        // SaveElsewhere targets a file other than the prepared path, which the run must not take
        // for its own document.
        const QString target = leave == Leave::SaveElsewhere ? folder + QStringLiteral("/autre.rtf") : savePath;
        if (leave == Leave::Save || leave == Leave::SaveElsewhere) {
            // A path enters written only when rtf::save succeeds, and saved follows from it, so a
            // failed write reports nothing saved.
            if (rtf::save(target, doc)) r.written << target;
            r.saved = !r.written.isEmpty();
            r.savedPath = target;
        }
        // A print is reported apart from saving; unsavedArchiveKeepsTheClaims expects a print
        // alone to keep the claims.
        r.printed = leave == Leave::Print;
        return r;
    }
    QTextDocument doc;
    Leave leave = Leave::Save;
    QString folder, savePath, family, shownText;
    int pointSize = 0, shown = 0;
};

// Text read back through LibreOffice, split into lines with the trailing empty entries dropped: a
// text ending in two newlines loses both, so the comparison does not depend on how the export
// ends.
QStringList officeLines(const QString &text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

} // namespace

// The rich-text archives: their lines to the blank, read back by LibreOffice, and when claims
// leave the ledger.
class TestTextArchive : public QObject {
    Q_OBJECT

    struct Fixture : LedgerFixture {
        // Totals are refreshed once, when the fixture is built, before any claim is added.
        Fixture() : ledger(*ws) { ledger.refreshTotals(); }
        // Returns what archiveToText returns: the number of claims placed in the document, or -1
        // when an existing document cannot be read, as aDocumentThatDoesNotReadStopsTheRun shows.
        int run(TextRun r) { return archiveToText(ledger, editor, r); }
        // The NomProduit column as the fixture reads it, used to see which claims an archive run
        // left in the table.
        QStringList keys() { return column(QStringLiteral("NomProduit")); }
        Ledger ledger;
        FakeEditor editor;
    };

private slots:
    // Padding rule shown by these rows: a name at or over the width is cut to it and followed by
    // the pad alone; a shorter one gets one blank, two more per missing character, then the pad.
    // kThirty in a copy is 32 - 30 = 2 short, so 1 + 4 blanks, then 11.
    void claimLines_data()
    {
        QTest::addColumn<QString>("produit");
        QTest::addColumn<bool>("archive");
        QTest::addColumn<QString>("start"); // what comes before the first tab
        const QString forty = kLong.produit;
        QTest::newRow("40 characters, copy") << forty << false << forty.left(32) + blanks(11);
        // Archive lines use width 33 and pad 16, so one more character of the 40 is kept than in a
        // copy.
        QTest::newRow("40 characters, archive") << forty << true << forty.left(33) + blanks(16);
        QTest::newRow("30 characters, copy") << kThirty.produit << false << kThirty.produit + blanks(1 + 4) + blanks(11);
        QTest::newRow("32 characters, copy") << forty.left(32) << false << forty.left(32) + blanks(11);
        // An empty name is 33 characters short: 1 + 66 + 16 = 83 blanks before the first tab.
        QTest::newRow("empty name, archive") << QString() << true << blanks(1 + 2 * 33 + 16);
    }
    void claimLines()
    {
        QFETCH(QString, produit);
        QFETCH(bool, archive);
        QFETCH(QString, start);
        const TextClaim c{produit, QStringLiteral("MARTIN Anne"), QDate(2008, 3, 5), QDate(2008, 4, 2), 12.5, 10};
        // After the name come the send date, the account, the planned amount, the refund date and
        // the real amount, tab-separated, with dates as dd/MM/yyyy and amounts with a decimal
        // comma; the real amount follows three spaces.
        QCOMPARE(documentClaimLine(c, archive ? 33 : 32, archive ? 16 : 11),
                 start + QStringLiteral("\t05/03/2008\tMARTIN Anne\t12,5\t02/04/2008\t   10"));
    }

    void anEmptyDateOrAmountLeavesItsPlaceEmpty()
    {
        const TextClaim c{QStringLiteral("Thé vert"), QStringLiteral("MARTIN Anne"), QDate(2008, 3, 8), QDate(), std::nullopt,
                          std::nullopt};
        // section(…, 1) drops the name part; the empty refund date and amounts leave empty fields,
        // but the three spaces before the real amount stay.
        QCOMPARE(documentClaimLine(c, 32, 11).section(QLatin1Char('\t'), 1),
                 QStringLiteral("08/03/2008\tMARTIN Anne\t\t\t   "));
    }

    void totalsLine()
    {
        // The planned total starts after 144 blanks; the third argument chooses the gap before the
        // real total: 18 blanks when true, 5 when false.
        QCOMPARE(documentTotalsLine(QStringLiteral("18,49"), QStringLiteral("15,50"), true),
                 blanks(144) + QStringLiteral("Total prévu : 18,49") + blanks(18) + QStringLiteral("Total réel : 15,50"));
        QCOMPARE(documentTotalsLine(QString(), QString(), false),
                 blanks(144) + QStringLiteral("Total prévu : ") + blanks(5) + QStringLiteral("Total réel : "));
    }

    // A copy into a new document, then two archive runs, the second appended to the document
    // the first wrote: LibreOffice reads them line for line.
    void runsReadBackThroughLibreOffice()
    {
        Fixture f;
        // Three claims: kLong and kThirty refunded, kUnpaid not.
        for (const Claim &c : {kLong, kThirty, kUnpaid}) f.add(c);
        QCOMPARE(f.run(TextRun::Copy), 3);
        QCOMPARE(f.fakes.dialogs.last().title, QStringLiteral("Archivage terminé !"));
        QCOMPARE(f.fakes.dialogs.last().text, QStringLiteral("3 rembours ont été copiés."));
        // The copy goes to CopieRembours.rtf in the fixture's folder.
        QCOMPARE(f.editor.savePath, f.dir.file(QStringLiteral("CopieRembours.rtf")));
        QCOMPARE(f.editor.family, QStringLiteral("Arial"));
        QCOMPARE(f.editor.pointSize, 9);
        QCOMPARE(f.claims().recordCount(), 3); // a copy keeps them

        // Only kLong and kThirty carry a real amount, so two are archived and kUnpaid stays.
        QCOMPARE(f.run(TextRun::ArchiveRefunded), 2);
        QCOMPARE(f.fakes.dialogs.last().text, QStringLiteral("2 rembours ont été archivés."));
        QCOMPARE(f.keys(), QStringList{kUnpaid.produit});
        f.add(kLater);
        // ArchiveAll takes kUnpaid and kLater alike, which empties the table.
        QCOMPARE(f.run(TextRun::ArchiveAll), 2);
        QCOMPARE(f.claims().recordCount(), 0);

        QString error;
        // LibreOffice converts both files to text in the office folder; the result is keyed by
        // each file's base name.
        const auto texts = test::officeTexts({f.dir.file(QStringLiteral("CopieRembours.rtf")),
                                              f.dir.file(QStringLiteral("ArchivesRembours.rtf"))},
                                             f.dir.file(QStringLiteral("office")), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));

        // Planned total 12.5 + 3.99 + 2 = 18,49 and real total 12.5 + 3 = 15,50, since the unpaid
        // claim adds nothing to the real total; an empty line separates each claim line.
        const QStringList copy{
            kHeader, QString(), kTitle, QString(),
            QStringLiteral("Lessive liquide concentrée fraîc") + blanks(11) +
                QStringLiteral("\t05/03/2008\tMARTIN Anne\t12,5\t02/04/2008\t   12,5"),
            QString(),
            QStringLiteral("Shampooing doux camomille 250m") + blanks(16) +
                QStringLiteral("\t07/03/2008\tDUPONT Luc\t3,99\t10/04/2008\t   3"),
            QString(), QStringLiteral("Thé vert") + blanks(60) + QStringLiteral("\t08/03/2008\tMARTIN Anne\t2\t\t   "),
            QString(), blanks(144) + QStringLiteral("Total prévu : 18,49") + blanks(18) + QStringLiteral("Total réel : 15,50")};
        QCOMPARE(officeLines(texts.value(QStringLiteral("CopieRembours"))), copy);

        // The archives file holds the first archive run, then the second run appended after two
        // empty lines and a fresh title with no header; its totals are 4 + 2 = 6,00 planned and
        // 4,00 real.
        const QStringList archives{
            kHeader, QString(), kTitle, QString(),
            QStringLiteral("Lessive liquide concentrée fraîch") + blanks(16) +
                QStringLiteral("\t05/03/2008\tMARTIN Anne\t12,5\t02/04/2008\t   12,5"),
            QString(),
            QStringLiteral("Shampooing doux camomille 250m") + blanks(7 + 16) +
                QStringLiteral("\t07/03/2008\tDUPONT Luc\t3,99\t10/04/2008\t   3"),
            QString(), blanks(144) + QStringLiteral("Total prévu : 18,49") + blanks(18) + QStringLiteral("Total réel : 15,50"),
            // the second run, appended: the totals of the claims then in view
            QString(), QString(), kTitle, QString(),
            QStringLiteral("Riz basmati 1 kg") + blanks(1 + 2 * 17 + 16) +
                QStringLiteral("\t01/04/2008\tMARTIN Anne\t4\t20/04/2008\t   4"),
            QString(), QStringLiteral("Thé vert") + blanks(1 + 2 * 25 + 16) + QStringLiteral("\t08/03/2008\tMARTIN Anne\t2\t\t   "),
            QString(), blanks(144) + QStringLiteral("Total prévu : 6,00") + blanks(5) + QStringLiteral("Total réel : 4,00")};
        QCOMPARE(officeLines(texts.value(QStringLiteral("ArchivesRembours"))), archives);
    }

    // Arial 9 pt, a first indent of 10 points, header, titles and totals in bold.
    void documentFormat()
    {
        Fixture f;
        f.add(kLong);
        f.run(TextRun::Copy);
        QTextDocument back;
        QVERIFY(rtf::load(f.dir.file(QStringLiteral("CopieRembours.rtf")), back));
        // Seven blocks: header, empty, title, empty, one claim, empty, totals; the header, title
        // and totals are bold.
        QCOMPARE(back.blockCount(), 7);
        const QList<bool> bold{true, false, true, false, false, false, true};
        int i = 0;
        // i counts every block, empty ones included, so it stays aligned with the bold list.
        for (QTextBlock b = back.begin(); b.isValid(); b = b.next(), ++i) {
            QCOMPARE(b.blockFormat().textIndent(), 10.0);
            // Empty blocks still carry the 10-point indent but have no fragment to read a
            // character format from.
            if (b.text().isEmpty()) continue;
            const QTextCharFormat chars = b.begin().fragment().charFormat();
            QCOMPARE(chars.fontFamilies().toStringList().value(0), QStringLiteral("Arial"));
            QCOMPARE(chars.fontPointSize(), 9.0);
            QVERIFY2((chars.fontWeight() >= QFont::Bold) == bold[i], qPrintable(b.text()));
        }
    }

    // Claims leave the ledger only with the document that holds them.
    void unsavedArchiveKeepsTheClaims_data()
    {
        QTest::addColumn<int>("leave");
        QTest::newRow("closed without saving") << int(FakeEditor::Leave::Discard);
        QTest::newRow("printed, not saved") << int(FakeEditor::Leave::Print);
        QTest::newRow("saved under another name") << int(FakeEditor::Leave::SaveElsewhere);
    }
    void unsavedArchiveKeepsTheClaims()
    {
        QFETCH(int, leave);
        Fixture f;
        for (const Claim &c : {kLong, kThirty, kUnpaid}) f.add(c);
        // Every row and column is snapshotted, so the table can be compared whole after the run.
        const auto before = f.sql(QStringLiteral("SELECT * FROM Rembours3 ORDER BY NomRembours"));
        f.editor.leave = FakeEditor::Leave(leave);
        // The run still counts and reports three, then warns that nothing was saved.
        QCOMPARE(f.run(TextRun::ArchiveAll), 3);
        QCOMPARE(f.fakes.dialogs.texts(),
                 QStringList({QStringLiteral("3 rembours ont été archivés."),
                              QStringLiteral("Le document n'a pas été enregistré : les remboursements restent dans la table.")}));
        QCOMPARE(f.fakes.dialogs.last().title, QStringLiteral("Attention !"));
        QCOMPARE(f.sql(QStringLiteral("SELECT * FROM Rembours3 ORDER BY NomRembours")), before);
        QCOMPARE(f.claims().recordCount(), 3);
        // SaveElsewhere did write autre.rtf, yet no file exists under the prepared name and the
        // claims stayed.
        QVERIFY(!QFile::exists(f.dir.file(QStringLiteral("ArchivesRembours.rtf"))));
    }

    void reports_data()
    {
        QTest::addColumn<int>("run");
        QTest::addColumn<int>("claims"); // how many of kLong, kUnpaid, kThirty are in the table
        QTest::addColumn<QString>("report");
        QTest::addColumn<int>("left");
        // Zero and one take the singular report; three takes the plural form.
        QTest::newRow("copy of none") << int(TextRun::Copy) << 0 << QStringLiteral("0 rembours copié.") << 0;
        QTest::newRow("copy of one") << int(TextRun::Copy) << 1 << QStringLiteral("1 rembours copié.") << 1;
        // With two claims the table holds kLong and kUnpaid: the refunded one is archived and
        // kUnpaid is left.
        QTest::newRow("archive of the refunded") << int(TextRun::ArchiveRefunded) << 2 << QStringLiteral("1 rembours archivé.") << 1;
        QTest::newRow("archive of all") << int(TextRun::ArchiveAll) << 3 << QStringLiteral("3 rembours ont été archivés.") << 0;
        // With no claims at all the run still reports zero.
        QTest::newRow("archive with none refunded") << int(TextRun::ArchiveRefunded) << 0 << QStringLiteral("0 rembours archivé.") << 0;
    }
    void reports()
    {
        QFETCH(int, run);
        QFETCH(int, claims);
        QFETCH(QString, report);
        QFETCH(int, left);
        Fixture f;
        const QList<Claim> all{kLong, kUnpaid, kThirty};
        for (int i = 0; i < claims; ++i) f.add(all[i]);
        f.run(TextRun(run));
        QCOMPARE(f.fakes.dialogs.texts(), QStringList{report});
        QCOMPARE(f.fakes.dialogs.last().title, QStringLiteral("Archivage terminé !"));
        QCOMPARE(f.claims().recordCount(), left);
        // Each run shows the editor exactly once, even with nothing to put in the document.
        QCOMPARE(f.editor.shown, 1);
    }

    // An empty view still appends a title and a totals line.
    void emptyViewAppendsTitleAndTotals()
    {
        Fixture f;
        f.add(kLong);
        // Filtering on offer type PAR hides kLong, which is ODR, so the view is empty while the
        // table is not.
        LedgerCriteria none;
        none.byOfferType = true;
        none.offerType = QStringLiteral("PAR");
        f.ledger.applyFilter(none);
        // Run counts follow the view, not the table: zero here, with one claim stored.
        QCOMPARE(f.run(TextRun::Copy), 0);
        QCOMPARE(f.fakes.dialogs.texts(), QStringList{QStringLiteral("0 rembours copié.")});
        // The shown text still holds the header, the title and a totals line with empty totals.
        QCOMPARE(f.editor.shownText.split(QLatin1Char('\n')),
                 QStringList({kHeader, QString(), kTitle, QString(), documentTotalsLine(QString(), QString(), true)}));
    }

    void aDocumentThatDoesNotReadStopsTheRun()
    {
        Fixture f;
        for (const Claim &c : {kLong, kThirty}) f.add(c);
        // Plain bytes, not rich text, in place of the archives file.
        const QByteArray damaged("Remboursements du 01/01/2008: not a rich text file");
        f.dir.write(QStringLiteral("ArchivesRembours.rtf"), damaged);
        // -1 means the run stopped before the editor was shown; one warning names the file, the
        // file keeps its bytes and no claim leaves.
        QCOMPARE(f.run(TextRun::ArchiveAll), -1);
        QCOMPARE(f.editor.shown, 0);
        QCOMPARE(f.fakes.dialogs.log().size(), 1);
        QCOMPARE(f.fakes.dialogs.last().title, QStringLiteral("Attention !"));
        QVERIFY(f.fakes.dialogs.last().text.contains(QStringLiteral("ArchivesRembours.rtf")));
        QCOMPARE(f.dir.read(QStringLiteral("ArchivesRembours.rtf")), damaged);
        QCOMPARE(f.claims().recordCount(), 2);
    }

    // "Cop." and "Arch." of the Texte panel: a missing document starts with its header and
    // today's title; an existing one is shown as it is, saved under its own name.
    void openingTheDocuments()
    {
        Fixture f;
        // ArchivesRembours.rtf does not exist yet, so the editor gets a new document holding only
        // the header, an empty line and the title, with no totals.
        QVERIFY(openTextDocument(*f.ws, f.editor, TextDocumentFile::Archives));
        QCOMPARE(f.editor.savePath, f.dir.file(QStringLiteral("ArchivesRembours.rtf")));
        QCOMPARE(f.editor.shownText.split(QLatin1Char('\n')), QStringList({kHeader, QString(), kTitle}));

        f.add(kLong);
        f.run(TextRun::Copy);
        // Snapshot of the copy run's document, compared below with what reopening the saved file
        // shows.
        const QString written = f.editor.shownText;
        // Clearing the editor's document makes the next shown text come from the file alone;
        // Discard keeps the file from being rewritten.
        f.editor.doc.clear();
        f.editor.leave = FakeEditor::Leave::Discard;
        QVERIFY(openTextDocument(*f.ws, f.editor, TextDocumentFile::Copy));
        QCOMPARE(f.editor.savePath, f.dir.file(QStringLiteral("CopieRembours.rtf")));
        QCOMPARE(f.editor.shownText, written);
        // Opening a document moves no claim.
        QCOMPARE(f.claims().recordCount(), 1);
    }
};

KERBO_TEST(TestTextArchive)
#include "tst_textarchive.moc"
