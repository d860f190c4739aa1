/*
 * Checks that makeClaimDossier builds one PDF from a claim's RTF letter, its scans and its sheet.
 * Each PDF is read back through the pdfinfo, pdftotext and pdfimages command-line tools, and their
 * text output is parsed here. The fixture supplies the workspace, a temporary work directory and
 * fake dialogs and desktop. Each fake dialog answer has to be queued before the call that asks the
 * question. The tests cover page order and image sizes, absent pieces and the replace question, a
 * sheet taken from the archives, a claim with nothing to put in, and the refunds window's button.
 */
#include "ReminderFixture.h"
#include "TestMain.h"
#include "letters/LetterComposition.h"
#include "letters/ui/LetterEditor.h"
#include "refunds/ClaimDossier.h"
#include "refunds/Reminder.h"
#include "refunds/ui/RefundsTab.h"
#include "refunds/ui/RefundsWindow.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace kerbo;
using namespace kerbo::test;

namespace {

// The PDF that every test expects under courriers/ for the fixture's claim.
const QString kDossierName = QStringLiteral("Yaourt nature x8 MA dossier.pdf");
// Written into the letter and then looked for in the text of page 1.
const QString kLetterLine = QStringLiteral("Veuillez me rembourser le produit de votre opération promotionnelle :");

// Starts the program, waits up to 60 seconds, then returns only its standard output. A program
// that is missing or too slow gives whatever was read, possibly nothing, so the parsers below
// return -1 or an empty list.
QByteArray run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return p.readAllStandardOutput();
}

// Looks for the "Pages:" line of pdfinfo; mid(6) skips those six characters, so "Pages:
// 5" gives 5. It returns -1 when no such line comes back.
int pageCount(const QString &pdf)
{
    for (const QByteArray &line : run(QStringLiteral("pdfinfo"), {pdf}).split('\n'))
        if (line.startsWith("Pages:")) return line.mid(6).trimmed().toInt();
    return -1;
}

QString pageText(const QString &pdf, int page)
{
    // -f and -l set to the same number limit pdftotext to that one page, -layout keeps the
    // columns, and "-" sends the text to standard output.
    return QString::fromUtf8(run(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                                               QString::number(page), QStringLiteral("-layout"), pdf,
                                                               QStringLiteral("-")}));
}

// One row of pdfimages -list: the page it sits on, its size in pixels and its resolution in pixels
// per inch on each axis.
struct PdfImage {
    int page, width, height, xPpi, yPpi;
};
// The pictures of the file as pdfimages lists them.
QList<PdfImage> images(const QString &pdf)
{
    QList<PdfImage> out;
    // The first two lines of pdfimages -list are its column titles and a row of dashes, so the
    // rows start at index 2.
    const QList<QByteArray> lines = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}).split('\n');
    for (int i = 2; i < lines.size(); ++i) {
        // simplified() turns each run of spaces into a single one, so splitting on ' ' gives the
        // columns. Index 0 is the page, 3 and 4 are width and height, and 12 and 13 are x-ppi and
        // y-ppi; shorter lines, such as the trailing empty one, are skipped.
        const QList<QByteArray> c = lines[i].simplified().split(' ');
        if (c.size() < 14) continue;
        out << PdfImage{c[0].toInt(), c[3].toInt(), c[4].toInt(), c[12].toInt(), c[13].toInt()};
    }
    return out;
}

// A scan of its own size, a different colour for each.
void writeScan(const TempWorkDir &dir, const QString &name, QSize size, QColor colour)
{
    dir.mkdir(QStringLiteral("scans"));
    QImage img(size, QImage::Format_RGB32);
    img.fill(colour);
    QPainter p(&img);
    // The inset frame keeps the picture from being a single flat colour.
    p.drawRect(10, 10, size.width() - 20, size.height() - 20);
    p.end();
    QVERIFY(img.save(dir.file(QStringLiteral("scans/") + name), "JPG", 80));
}

void writeLetter(const TempWorkDir &dir)
{
    QTextDocument doc;
    // The blank lines, the date, the request line, the product and the account name make up the
    // letter's body.
    writeLetterLines(doc, {QStringLiteral("         "), QStringLiteral(" "), QStringLiteral("Paris le 05/03/2008"),
                           QStringLiteral(" "), kLetterLine, kProduct, QStringLiteral("MME MARTIN Anne")});
    // The space before ".rtf" is part of the name that the dossier looks for;
    // missingPiecesAreNamed reports this same path when the letter is absent.
    QVERIFY(rtf::save(dir.file(QStringLiteral("courriers/Yaourt nature x8 MA .rtf")), doc));
}

} // namespace

// "Dossier PDF": the letter, the scans and the sheet in one file, as poppler reads it back.
class TestDossier : public QObject {
    Q_OBJECT

private slots:
    // Five scans are written, but only three belong to the claim. "yaourt nature x8 ma 1.JPG"
    // matches despite its case, while the "Café moulu DU" scan, the "MAX" scan and the .txt file
    // must all be left out.
    void letterScansAndSheetInOrder()
    {
        ReminderFixture f;
        writeLetter(f.dir);
        writeScan(f.dir, QStringLiteral("Yaourt nature x8 MA.jpg"), {600, 900}, Qt::yellow);
        writeScan(f.dir, QStringLiteral("Yaourt nature x8 MA 2.jpg"), {1200, 500}, Qt::cyan);
        writeScan(f.dir, QStringLiteral("yaourt nature x8 ma 1.JPG"), {640, 480}, Qt::green);
        writeScan(f.dir, QStringLiteral("Café moulu DU.jpg"), {300, 300}, Qt::red); // another claim's
        writeScan(f.dir, QStringLiteral("Yaourt nature x8 MAX.jpg"), {300, 300}, Qt::red); // another account's
        f.dir.write(QStringLiteral("scans/Yaourt nature x8 MA.txt"), "pas une image");

        // Only the three matching JPEGs count, so both the extension and the exact account part of
        // the name are checked.
        QCOMPARE(claimScans(f.dir.path(), kKey).size(), 3);
        // Queued for the "open it?" question; the Yes is why the fake desktop receives the
        // dossier's path.
        f.fakes.dialogs.answer(true); // open it
        QVERIFY(makeClaimDossier(*f.ws, kKey));
        const QString pdf = f.dir.file(QStringLiteral("courriers/") + kDossierName);
        QCOMPARE(f.fakes.desktop.files, QStringList{dossierFilePath(f.dir.path(), kKey)});
        QCOMPARE(f.fakes.dialogs.last().title, QStringLiteral("Message"));
        QCOMPARE(f.fakes.dialogs.last().text,
                 QStringLiteral("Le dossier du remboursement a été enregistré dans %1.\nVoulez-vous l'ouvrir ?")
                     .arg(QDir::toNativeSeparators(dossierFilePath(f.dir.path(), kKey))));

        // Five pages: the letter, the three scans and the sheet.
        QCOMPARE(pageCount(pdf), 5);
        const QString letter = pageText(pdf, 1);
        QVERIFY2(letter.contains(kLetterLine), qPrintable(letter));
        QVERIFY(letter.contains(QStringLiteral("Paris le 05/03/2008")));
        QVERIFY(letter.contains(kProduct));
        const QString sheet = pageText(pdf, 5);
        QVERIFY2(sheet.contains(QStringLiteral("Date limite :")) && sheet.contains(kProduct), qPrintable(sheet));
        QVERIFY(sheet.contains(QStringLiteral("Ticket de caisse original")));

        // Each scan alone on its page, in name order, every pixel kept, never stretched.
        const QList<PdfImage> pictures = images(pdf);
        QCOMPARE(pictures.size(), 3);
        // A comparison that ignores case puts "ma 1.JPG" and "MA 2.jpg" before "MA.jpg", because a
        // space sorts before '.'. A comparison that respected case would put the lowercase
        // "yaourt" last.
        const QList<QSize> sizes{{640, 480}, {1200, 500}, {600, 900}}; // "... 1.JPG", "... 2.jpg", "... MA.jpg"
        for (int i = 0; i < 3; ++i) {
            // Page 1 holds the letter, so scan i sits on page i + 2.
            QCOMPARE(pictures[i].page, i + 2);
            QCOMPARE(QSize(pictures[i].width, pictures[i].height), sizes[i]);
            // Equal horizontal and vertical resolutions, within one for rounding, mean the aspect
            // ratio was kept.
            QVERIFY2(qAbs(pictures[i].xPpi - pictures[i].yPpi) <= 1,
                     qPrintable(QStringLiteral("%1 x %2 ppi").arg(pictures[i].xPpi).arg(pictures[i].yPpi)));
        }
        // As large as the page lets it: the wide scan fills the width of an A4 page (8.27 in).
        QVERIFY(qAbs(1200.0 / pictures[1].xPpi - 8.27) < 0.3);
    }

    // The missing pieces are left out and named; the sheet of a deleted offer comes from the
    // archives.
    void missingPiecesAreNamed()
    {
        // The fixture on its own writes neither the letter nor any scan, so only the sheet goes
        // in.
        ReminderFixture f;
        f.fakes.dialogs.answer(false); // do not open it
        QVERIFY(makeClaimDossier(*f.ws, kKey));
        QVERIFY(f.fakes.desktop.files.isEmpty());
        const QString text = f.fakes.dialogs.last().text;
        // Absent pieces are listed by their relative paths with native separators; the scans are
        // shown as a wildcard pattern.
        QVERIFY2(text.contains(QStringLiteral("\nPièces absentes : le courrier (%1), les scans (%2).\n")
                                   .arg(QDir::toNativeSeparators(QStringLiteral("courriers/Yaourt nature x8 MA .rtf")),
                                        QDir::toNativeSeparators(QStringLiteral("scans/Yaourt nature x8 MA*.jpg")))),
                 qPrintable(text));
        const QString pdf = f.dir.file(QStringLiteral("courriers/") + kDossierName);
        QCOMPARE(pageCount(pdf), 1);
        QVERIFY(pageText(pdf, 1).contains(QStringLiteral("Date limite :")));

        // Asked before it is replaced; No keeps it.
        writeLetter(f.dir);
        f.fakes.dialogs.clear();
        f.fakes.dialogs.answer(false);
        // The dossier now exists, and the No to "replace?" makes the call return false. The
        // one-page file is left as it was, even though a letter could now be added.
        QVERIFY(!makeClaimDossier(*f.ws, kKey));
        QCOMPARE(f.fakes.dialogs.texts(),
                 QStringList{QStringLiteral("Le fichier ") + kDossierName + QStringLiteral(" existe déjà. Voulez-vous le remplacer ?")});
        QCOMPARE(pageCount(pdf), 1);

        // The sheet deleted: its archived copy is drawn; Yes replaces the dossier.
        Table &p = f.ws->produits();
        QVERIFY(p.locate(QStringLiteral("NomProduit"), kProduct));
        // The product's row is copied to the archives and then removed, so the sheet can only come
        // from the archived copy.
        f.ws->archives().copyFrom(p, Table::CopyScope::CurrentRow, Table::CopyMode::AppendUpdate);
        p.remove();
        f.fakes.dialogs.clear();
        // Two answers are queued in the order the questions come: replace first, then open.
        f.fakes.dialogs.answer(true);  // replace
        f.fakes.dialogs.answer(false); // do not open
        QVERIFY(makeClaimDossier(*f.ws, kKey));
        // The letter and the archived sheet; the scans are still absent and named as such.
        QCOMPARE(pageCount(pdf), 2);
        QVERIFY(pageText(pdf, 1).contains(kLetterLine));
        QVERIFY(pageText(pdf, 2).contains(QStringLiteral("Ticket de caisse original")));
        QVERIFY(f.fakes.dialogs.last().text.contains(QStringLiteral("Pièces absentes : les scans")));
    }

    void nothingToPutIn()
    {
        // With these fixture arguments the claim has no piece at all, which the expected message
        // confirms.
        ReminderFixture f(true, false);
        QVERIFY(!makeClaimDossier(*f.ws, kKey));
        QCOMPARE(f.fakes.dialogs.last().title, QStringLiteral("Attention !"));
        QVERIFY(f.fakes.dialogs.last().text.endsWith(QStringLiteral("Aucune pièce de ce remboursement n'a été trouvée.")));
        // Nothing is written when there is nothing to put in.
        QVERIFY(!QFile::exists(f.dir.file(QStringLiteral("courriers/") + kDossierName)));
        // An unknown key gets its own message rather than the one about absent pieces.
        QVERIFY(!makeClaimDossier(*f.ws, QStringLiteral("Inconnu XY")));
        QCOMPARE(f.fakes.dialogs.last().text, noClaimForDossierMessage());
    }

    // "Dossier PDF" of the refunds window: the claim the window shows.
    void fromTheRefundsWindow()
    {
        ReminderFixture f;
        LetterEditor editor(f.fakes.services());
        RefundsTab tab(*f.ws, editor);
        // Making the first claim current is what gives the window a claim to show.
        f.claims().first();
        RefundsWindow *window = tab.refundsWindow();
        auto *button = window->findChild<QPushButton *>(QStringLiteral("BoutonDossierPdf"));
        QVERIFY(button);
        QCOMPARE(button->text(), QStringLiteral("Dossier PDF"));
        window->prepare();
        // The No keeps the fake desktop from opening the file; the test only checks that the file
        // was written.
        f.fakes.dialogs.answer(false);
        button->click();
        QVERIFY(QFile::exists(f.dir.file(QStringLiteral("courriers/") + kDossierName)));
        QVERIFY(f.fakes.dialogs.last().text.startsWith(QStringLiteral("Le dossier du remboursement a été enregistré")));
    }
};

KERBO_TEST(TestDossier)
#include "tst_dossier.moc"
