/*
 * Checks the envelope feature end to end: the settings file and the panel that edits it, the size
 * and position figures derived from a width, height and feed, the text laid out in a
 * QTextDocument, and the printed PDF. Fixture gives each test a temporary work folder with a
 * "params" subfolder, SettingsFiles rooted there, and FakeServices whose printer writes PDFs into
 * it. Settings are saved with saveCheckedEnvelopeSettings or read with loadEnvelopeSettings,
 * turned into an EnvelopeGeometry, and then fillEnvelope and renderEnvelope or printEnvelope lay
 * out and print the text. Printed output is read back as positioned words with pdfWords, or
 * through pdfinfo, and compared in points.
 */
#include "PdfWords.h"
#include "TempWorkDir.h"
#include "TestMain.h"
#include "common/Doubles.h"
#include "common/Titles.h"
#include "letters/Envelope.h"
#include "store/SettingsFiles.h"

#include <QPageLayout>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

using namespace kerbo;
using kerbo::test::Word;
using kerbo::test::findWord;
using kerbo::test::pdfWords;

namespace {

// The four bounds messages, expected word for word; in the save checks, width messages come before
// height ones.
const QString TooWide = QStringLiteral("La largeur de l'enveloppe ne peut pas être supérieure à 210 mm.");
const QString TooNarrow = QStringLiteral("La largeur de l'enveloppe ne peut pas être inférieure à 90 mm.");
const QString TooHigh = QStringLiteral("La hauteur de l'enveloppe ne peut pas être supérieure à 210 mm.");
const QString TooLow = QStringLiteral("La hauteur de l'enveloppe ne peut pas être inférieure à 90 mm.");
// Points per millimetre: 72 points per inch divided by 25.4 mm per inch, about 2.835.
constexpr double kMmPt = 72.0 / 25.4;

// Members are built in declaration order, so dir exists before fakes and settings take paths from
// it; the "params" folder is made afterwards, in the constructor body.
struct Fixture {
    Fixture() { dir.mkdir(QStringLiteral("params")); }
    // Reads the settings file under the name the code writes when no file exists yet.
    QByteArray file() const { return dir.read(QStringLiteral("params/Envel.txt")); }
    test::TempWorkDir dir;
    FakeServices fakes{dir.file(QStringLiteral("pdf"))};
    SettingsFiles settings{dir.path()};
};

// Exactly one of the two feed flags is set.
EnvelopePanel panel(bool horizontal, const QString &width, const QString &height)
{
    EnvelopePanel p;
    p.horizontal = horizontal;
    p.vertical = !horizontal;
    p.width = width;
    p.height = height;
    return p;
}

// The sender has four lines, one of them blank; the default recipient starts with a line holding a
// single space, followed by three address lines.
EnvelopeBlocks blocks(bool withSender, const QString &recipient = QStringLiteral(" \nServiceConso\nBP 12\n75001 PARIS"))
{
    return {QStringLiteral("Exp: M. Martin\n3 rue des Lilas\n\n69001 LYON"), withSender, recipient};
}

// Passes when the value is within the tolerance and, on failure, names the expression with its
// actual and expected values; PDF coordinates only come close, so they are checked this way.
#define QNEAR(actual, expected, tolerance)                                                                    \
    QVERIFY2(qAbs((actual) - (expected)) <= (tolerance),                                                       \
             qPrintable(QStringLiteral("%1 is %2, expected %3").arg(QLatin1String(#actual)).arg(actual).arg(expected)))

} // namespace

// Lets the panel and settings types serve as QTest columns.
Q_DECLARE_METATYPE(kerbo::EnvelopePanel)
Q_DECLARE_METATYPE(kerbo::EnvelopeSettings)

class TestEnvelope : public QObject {
    Q_OBJECT
private slots:
    // The save button: messages in order, values brought into 90 to 210 mm, CRLF lines.
    void saveChecked_data()
    {
        // Inputs are the feed and the raw box texts; outputs are the messages expected, in order,
        // and the exact bytes of the saved file.
        QTest::addColumn<bool>("horizontal");
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("height");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QByteArray>("file");
        // Vertical, 300 wide and 50 high: both are clamped, 300 to 210 and 50 to 90, and the file
        // holds "verti", 210 and 90 on CRLF lines.
        QTest::newRow("both out") << false << "300" << "50" << QStringList{TooWide, TooLow} << QByteArray("verti\r\n210\r\n90\r\n");
        QTest::newRow("other sides") << true << "50" << "300" << QStringList{TooNarrow, TooHigh}
                                     << QByteArray("hori\r\n90\r\n210\r\n");
        // 90 and 210 are allowed themselves, so no message; the next row's 89 and 211 are out.
        QTest::newRow("bounds") << true << "90" << "210" << QStringList{} << QByteArray("hori\r\n90\r\n210\r\n");
        QTest::newRow("just out") << false << "89" << "211" << QStringList{TooNarrow, TooHigh}
                                  << QByteArray("verti\r\n90\r\n210\r\n");
        // Not numbers: put back to the boxes' first values without a word.
        QTest::newRow("not numbers") << false << "abc" << "1,5" << QStringList{} << QByteArray("verti\r\n210\r\n110\r\n");
        QTest::newRow("empty") << true << "" << "120" << QStringList{} << QByteArray("hori\r\n210\r\n120\r\n");
        // A negative width is still a number, so it is raised to 90 with the narrow message.
        QTest::newRow("negative") << false << "-5" << "150" << QStringList{TooNarrow} << QByteArray("verti\r\n90\r\n150\r\n");
    }
    void saveChecked()
    {
        QFETCH(bool, horizontal);
        QFETCH(QString, width);
        QFETCH(QString, height);
        QFETCH(QStringList, messages);
        QFETCH(QByteArray, file);
        Fixture f;
        EnvelopePanel p = panel(horizontal, width, height);
        const EnvelopeSettings saved = saveCheckedEnvelopeSettings(f.settings, p, f.fakes.dialogs, f.fakes.sound);
        QCOMPARE(f.fakes.dialogs.texts(), messages);
        // Every message, whichever bound it reports, carries the Warning title.
        for (const FakeDialogs::Entry &e : f.fakes.dialogs.log()) QCOMPARE(e.title, title::Warning);
        QCOMPARE(f.file(), file);
        // One beep per save, even when nothing was out of range.
        QCOMPARE(f.fakes.sound.beeps, 1);
        // The panel shows what was stored, and reading the file back gives the same.
        const QStringList lines = QString::fromLatin1(file).split(QStringLiteral("\r\n"));
        // The panel is updated in place to the stored values, with its feed unchanged.
        QCOMPARE(p, panel(horizontal, lines.at(1), lines.at(2)));
        EnvelopePanel shown;
        // Reading back returns the saved settings and fills a fresh panel identically; the last
        // check shows that loading added no dialogs.
        QCOMPARE(loadEnvelopeSettings(f.settings, shown), saved);
        QCOMPARE(shown, p);
        QCOMPARE(f.fakes.dialogs.log().size(), messages.size());
    }

    // Loading: a good file is shown; a missing or damaged one is replaced by the panel's values.
    void load_data()
    {
        // An empty QByteArray means no file is written before loading.
        QTest::addColumn<QByteArray>("file"); // empty: none
        QTest::addColumn<EnvelopePanel>("before");
        QTest::addColumn<EnvelopeSettings>("settings");
        QTest::addColumn<QByteArray>("after");
        const EnvelopePanel first; // no button selected, "210" and "110"
        // With no file, the defaults are used and written out in the CRLF form.
        QTest::newRow("first use") << QByteArray() << first << EnvelopeSettings{QStringLiteral("verti"), 210, 110}
                                   << QByteArray("verti\r\n210\r\n110\r\n");
        QTest::newRow("stored") << QByteArray("hori\r\n150\r\n95\r\n") << first
                                << EnvelopeSettings{QStringLiteral("hori"), 150, 95} << QByteArray("hori\r\n150\r\n95\r\n");
        // Anything other than exactly "verti" is kept as read, here "Verti" with LF lines, and the
        // file is left as it was; the panel then shows the horizontal feed, since vertical() is
        // false.
        QTest::newRow("anything but verti") << QByteArray("Verti\n180\n100") << first
                                            << EnvelopeSettings{QStringLiteral("Verti"), 180, 100}
                                            << QByteArray("Verti\n180\n100");
        // An unreadable height makes the loader ignore the file and rewrite it from the panel:
        // feed "hori", height 130 from the box, and 200 for the unreadable width "12a".
        QTest::newRow("damaged height") << QByteArray("verti\r\n150\r\nabc\r\n") << panel(true, QStringLiteral("12a"), QStringLiteral("130"))
                                        << EnvelopeSettings{QStringLiteral("hori"), 200, 130}
                                        << QByteArray("hori\r\n200\r\n130\r\n");
        // A file missing its height line is replaced too; the panel's 160 is kept and its empty
        // height becomes 100.
        QTest::newRow("short file") << QByteArray("verti\r\n150\r\n") << panel(false, QStringLiteral("160"), QString())
                                    << EnvelopeSettings{QStringLiteral("verti"), 160, 100}
                                    << QByteArray("verti\r\n160\r\n100\r\n");
    }
    void load()
    {
        QFETCH(QByteArray, file);
        QFETCH(EnvelopePanel, before);
        QFETCH(EnvelopeSettings, settings);
        QFETCH(QByteArray, after);
        Fixture f;
        // The file is written as "envel.TXT" while the default name is "Envel.txt", so the loader
        // must find it whatever its letter case, and any rewrite goes back to that same name.
        if (!file.isEmpty()) f.dir.write(QStringLiteral("params/envel.TXT"), file);
        EnvelopePanel p = before;
        QCOMPARE(loadEnvelopeSettings(f.settings, p), settings);
        QCOMPARE(f.dir.read(file.isEmpty() ? QStringLiteral("params/Envel.txt") : QStringLiteral("params/envel.TXT")), after);
        // After loading, the panel shows the returned settings, with horizontal set exactly when
        // vertical() is false.
        QCOMPARE(p, panel(!settings.vertical(), QString::number(settings.width), QString::number(settings.height)));
        // Loading never talks to the user, even when it replaces a file.
        QVERIFY(f.fakes.dialogs.log().isEmpty());
    }

    void geometry_data()
    {
        QTest::addColumn<EnvelopeSettings>("envelope");
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QSize>("document");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<double>("topMm");
        // landscape is not given separately: each row derives it from its own feed through
        // vertical().
        auto row = [](const char *name, EnvelopeSettings e, QSize window, QSize document, int offset, int width, double topMm) {
            QTest::newRow(name) << e << window << document << offset << width << e.vertical() << topMm;
        };
        // In every row the document is 50 narrower and 124 lower than the window; offsets fit (210
        // − height) × 3.7 and widths fit width × 3.5, so here 100 × 3.7 = 370 and 210 × 3.5 = 735,
        // and textTopMm = 370 / 3.5 ≈ 105.7 mm.
        row("vertical 210x110", {QStringLiteral("verti"), 210, 110}, {769, 498}, {719, 374}, 370, 735, 370 / 3.5);
        row("vertical 90 high", {QStringLiteral("verti"), 162, 90}, {604, 429}, {554, 305}, 444, 567, 444 / 3.5);
        // A 210 mm high envelope has no offset, so its text starts at the top margin.
        row("vertical 210 high", {QStringLiteral("verti"), 90, 210}, {355, 843}, {305, 719}, 0, 315, 0.0);
        // Halves go to the even neighbour: 425.5 → 426, 388.5 → 388, 318.5 → 318.
        row("half up", {QStringLiteral("verti"), 91, 95}, {359, 447}, {309, 323}, 426, 318, 426 / 3.5);
        row("half down", {QStringLiteral("verti"), 210, 105}, {769, 481}, {719, 357}, 388, 735, 388 / 3.5);
        // A horizontal feed keeps the same offset in editor units but prints the text at the top,
        // with textTopMm 0.
        row("horizontal", {QStringLiteral("hori"), 210, 110}, {769, 498}, {719, 374}, 370, 735, 0.0);
    }
    void geometry()
    {
        QFETCH(EnvelopeSettings, envelope);
        QFETCH(QSize, window);
        QFETCH(QSize, document);
        QFETCH(int, offset);
        QFETCH(int, width);
        QFETCH(bool, landscape);
        QFETCH(double, topMm);
        const EnvelopeGeometry g = envelopeGeometry(envelope);
        QCOMPARE(g.editorWindow, window);
        QCOMPARE(g.editorDocument, document);
        QCOMPARE(g.offsetUnits, offset);
        QCOMPARE(g.widthUnits, width);
        QCOMPARE(g.landscape, landscape);
        QCOMPARE(g.textTopMm, topMm);
        // The printed text area is as wide as the envelope, in millimetres.
        QCOMPARE(g.textWidthMm, double(envelope.width));
        const QPageLayout page = g.pageLayout();
        // Every feed prints on A4 with 5 mm margins on all sides; only the orientation changes.
        QCOMPARE(page.pageSize().id(), QPageSize::A4);
        QCOMPARE(page.orientation(), landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        QCOMPARE(page.margins(QPageLayout::Millimeter), QMarginsF(5, 5, 5, 5));
    }

    void gapLines_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("lines");
        // The rows fit (height − 70) / 4: 110 gives 40 / 4 = 10 and 210 gives 35; 73 still gets
        // one line, and 60, below 70, gets none.
        QTest::newRow("110") << 110 << 10;
        QTest::newRow("90") << 90 << 5;
        QTest::newRow("210") << 210 << 35;
        QTest::newRow("73") << 73 << 1;
        QTest::newRow("60") << 60 << 0;
    }
    void gapLines()
    {
        QFETCH(int, height);
        QFETCH(int, lines);
        QCOMPARE(envelopeGapLines(height), lines);
    }

    // The sender's five lines in 9 pt on the left, the gap, seven recipient lines in 14 pt on
    // the right; without the sender the gap comes first.
    void envelopeText_data()
    {
        QTest::addColumn<bool>("withSender");
        QTest::addColumn<int>("height");
        QTest::newRow("sender, 110") << true << 110;
        QTest::newRow("no sender, 110") << false << 110;
        QTest::newRow("sender, 90") << true << 90;
    }
    void envelopeText()
    {
        QFETCH(bool, withSender);
        QFETCH(int, height);
        QTextDocument doc;
        // Old text is put in first to show that fillEnvelope replaces the document's content
        // rather than appending to it.
        doc.setPlainText(QStringLiteral("ancienne enveloppe"));
        fillEnvelope(doc, blocks(withSender), height);
        QStringList expected;
        if (withSender)
            expected << QStringLiteral("Exp: M. Martin") << QStringLiteral("3 rue des Lilas") << QString()
                     << QStringLiteral("69001 LYON") << QString();
        // The gap lines follow the sender block, or come first when there is no sender; their
        // number depends only on the height.
        for (int i = envelopeGapLines(height); i > 0; --i) expected << QString();
        // Two address lines still make seven lines, the last four empty.
        expected << QStringLiteral(" ") << QStringLiteral("ServiceConso") << QStringLiteral("BP 12")
                 << QStringLiteral("75001 PARIS") << QString() << QString() << QString();
        // Splitting the plain text on newlines yields one entry per block, so this also checks the
        // empty lines.
        QCOMPARE(doc.toPlainText().split(u'\n'), expected);
        QCOMPARE(doc.blockCount(), int(expected.size()));
        // The recipient always fills the last seven blocks, padded with empty lines.
        const int recipientStart = int(expected.size()) - 7;
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
            const bool recipient = b.blockNumber() >= recipientStart;
            QCOMPARE(b.blockFormat().alignment() & Qt::AlignHorizontal_Mask, recipient ? Qt::AlignRight : Qt::AlignLeft);
            QCOMPARE(b.blockFormat().rightMargin(), recipient ? 20.0 : 0.0);
            // An empty block holds only its separator (length 1) and no fragment, so its font is
            // read from the block's char format instead.
            const QTextCharFormat chars = b.length() > 1 ? b.begin().fragment().charFormat() : b.charFormat();
            QCOMPARE(chars.fontPointSize(), recipient ? 14.0 : 9.0);
            QCOMPARE(chars.fontFamilies().toStringList().value(0), QStringLiteral("Arial"));
        }
    }

    // Printed through the printer, a portrait envelope has "Exp:" at the area's top left in
    // 9 pt and the recipient lines in 14 pt, right-aligned 20 pt inside the area.
    void printedPortrait()
    {
        Fixture f;
        // The "hori" feed prints portrait with the text area at the top margin; 150 mm wide.
        const EnvelopeSettings envelope{QStringLiteral("hori"), 150, 110};
        const EnvelopeGeometry g = envelopeGeometry(envelope);
        QTextDocument doc;
        fillEnvelope(doc, blocks(true), envelope.height);
        // The fake printer hands a painter and page device to the callback and writes the result
        // as a PDF whose path lands in outputs.
        QVERIFY(f.fakes.printer.print(QStringLiteral("Enveloppe"), [&](QPainter &painter, QPagedPaintDevice &device) {
            renderEnvelope(doc, g, painter, device);
        }));
        QList<QSizeF> pages;
        // Words come back with positions in points from the page's top left, and pages receives
        // each page's size.
        const QList<Word> words = pdfWords(f.fakes.printer.outputs.value(0), &pages);
        QCOMPARE(pages.size(), 1);
        const Word exp = findWord(words, QStringLiteral("Exp:"));
        // The area's top left is the 5 mm margin, 5 × 2.835 ≈ 14.2 pt; the tolerances absorb glyph
        // bearings and ascent.
        QNEAR(exp.xMin, 5 * kMmPt, 1.5);
        QNEAR(exp.yMin, 5 * kMmPt, 2.5);
        // Liberation Sans (for Arial) spaces lines 1.15 em apart.
        const Word street = findWord(words, QStringLiteral("rue"));
        // From "Exp:" to "rue" is one 9 pt line, 9 × 1.149 ≈ 10.3 pt.
        QNEAR(street.yMin - exp.yMin, 9 * 1.149, 0.5);
        const Word service = findWord(words, QStringLiteral("ServiceConso"));
        const Word box = findWord(words, QStringLiteral("BP"));
        const Word town = findWord(words, QStringLiteral("PARIS"));
        QNEAR(box.yMin - service.yMin, 14 * 1.149, 0.5);
        QNEAR(town.yMin - box.yMin, 14 * 1.149, 0.5);
        QNEAR(town.yMax - town.yMin, 14 * 1.15, 2.0);
        // The recipient's right edge is the area's right edge, (5 + 150) mm ≈ 439.4 pt, less the
        // 20 pt right margin, so about 419.4 pt.
        QNEAR(town.xMax, (5 + 150) * kMmPt - 20, 2.0);
        QNEAR(service.xMax, town.xMax, 2.0);
        // The recipient's second line follows the sender's five lines and the ten empty ones,
        // all in 9 pt, and the recipient's blank first line.
        const double below = 15 * 9 * 1.149 + 14 * 1.149;
        // 15 × 9 × 1.149 + 14 × 1.149 ≈ 155.1 + 16.1 = 171.2 pt, with up to 5 pt more allowed.
        QVERIFY2(service.yMin - exp.yMin > below && service.yMin - exp.yMin < below + 5,
                 qPrintable(QString::number(service.yMin - exp.yMin)));
    }

    // A vertical feed prints landscape with the text area V/3.5 mm below the top margin; the
    // lowest envelope (90 mm, the largest offset) still fits on one page.
    void printedLandscape_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("recipient");
        // The same default address as blocks(); the last row's six address lines leave one padding
        // line.
        const QString shortAddress = QStringLiteral(" \nServiceConso\nBP 12\n75001 PARIS");
        QTest::newRow("110") << 110 << shortAddress;
        // 90 mm gives the largest offset, (210 − 90) × 3.7 = 444 units, so the text starts 444 /
        // 3.5 ≈ 126.9 mm below the margin.
        QTest::newRow("90") << 90 << shortAddress;
        QTest::newRow("210") << 210 << shortAddress;
        QTest::newRow("110, full address")
            << 110 << QStringLiteral(" \nOffre Lait\nServiceConso\nCedex 3\nBP 12\n75001 PARIS");
    }
    void printedLandscape()
    {
        QFETCH(int, height);
        QFETCH(QString, recipient);
        Fixture f;
        const EnvelopeSettings envelope{QStringLiteral("verti"), 210, height};
        const EnvelopeGeometry g = envelopeGeometry(envelope);
        QTextDocument doc;
        fillEnvelope(doc, blocks(true, recipient), envelope.height);
        // printEnvelope sends the document straight to the printer and reports whether it printed.
        QVERIFY(printEnvelope(doc, g, f.fakes.printer, f.fakes.dialogs));
        QCOMPARE(f.fakes.printer.orientations, QList<Printer::Orientation>{QPageLayout::Landscape});
        QList<QSizeF> pages;
        const QList<Word> words = pdfWords(f.fakes.printer.outputs.value(0), &pages);
        QCOMPARE(pages.size(), 1);
        // Landscape A4 in the PDF means the page is wider than it is tall.
        QVERIFY(pages.first().width() > pages.first().height());
        const Word exp = findWord(words, QStringLiteral("Exp:"));
        QNEAR(exp.xMin, 5 * kMmPt, 1.5);
        // The text's top is the margin plus textTopMm; for 110 mm high, (5 + 105.7) mm ≈ 313.8 pt.
        QNEAR(exp.yMin, (5 + g.textTopMm) * kMmPt, 2.5);
        const Word town = findWord(words, QStringLiteral("PARIS"));
        // Page 1 confirms the recipient did not spill onto a second page.
        QCOMPARE(town.page, 1);
        // (5 + 210) mm ≈ 609.4 pt, less the 20 pt right margin.
        QNEAR(town.xMax, (5 + 210) * kMmPt - 20, 2.0);
        QVERIFY(f.fakes.dialogs.log().isEmpty());
    }

    // The feed decides how the page is turned, straight to the printer with no dialog.
    void printedOrientation_data()
    {
        QTest::addColumn<QString>("feed");
        QTest::addColumn<bool>("landscape");
        QTest::newRow("verti") << kEnvelopeVertical << true;
        QTest::newRow("hori") << kEnvelopeHorizontal << false;
        // A differently cased "Verti" counts as horizontal, as in the load test.
        QTest::newRow("anything else is horizontal") << QStringLiteral("Verti") << false;
    }
    void printedOrientation()
    {
        QFETCH(QString, feed);
        QFETCH(bool, landscape);
        Fixture f;
        const EnvelopeSettings envelope{feed, 160, 100};
        QTextDocument doc;
        fillEnvelope(doc, blocks(true), envelope.height);
        QVERIFY(printEnvelope(doc, envelopeGeometry(envelope), f.fakes.printer, f.fakes.dialogs));
        // Exactly one job, printed without a print dialog, under the name "Enveloppe".
        QCOMPARE(f.fakes.printer.printed, QList<bool>{true});
        QCOMPARE(f.fakes.printer.printDialogs, 0);
        QCOMPARE(f.fakes.printer.jobs, QStringList{QStringLiteral("Enveloppe")});
        QProcess info;
        // pdfinfo is an external program found through the PATH; its "Page size" line gives the
        // page in points, and the wait lasts up to 60 s.
        info.start(QStringLiteral("pdfinfo"), {f.fakes.printer.outputs.value(0)});
        QVERIFY(info.waitForFinished(60000));
        static const QRegularExpression size(QStringLiteral(R"(Page size:\s+([\d.]+) x ([\d.]+) pts)"));
        const auto m = size.match(QString::fromUtf8(info.readAllStandardOutput()));
        QVERIFY(m.hasMatch());
        const double width = m.captured(1).toDouble(), height = m.captured(2).toDouble();
        // A4 is 297 × 210 mm, about 841.9 × 595.3 pt; the long side is the width only in
        // landscape.
        QNEAR(landscape ? width : height, 297 * kMmPt, 1.0);
        QNEAR(landscape ? height : width, 210 * kMmPt, 1.0);
        QVERIFY(f.fakes.dialogs.log().isEmpty());
    }

    // With no printer nothing is written and the user is told so.
    void noPrinter()
    {
        Fixture f;
        const EnvelopeSettings envelope{kEnvelopeVertical, 210, 110};
        QTextDocument doc;
        fillEnvelope(doc, blocks(true), envelope.height);
        // The fake printer fails the next print, as when no printer is available.
        f.fakes.printer.failNextPrint = true;
        QVERIFY(!printEnvelope(doc, envelopeGeometry(envelope), f.fakes.printer, f.fakes.dialogs));
        QVERIFY(f.fakes.printer.outputs.isEmpty());
        // Exactly one message, carrying both the Warning title and the Warning icon.
        QCOMPARE(f.fakes.dialogs.texts(), QStringList{QStringLiteral("Aucune imprimante n'est disponible : rien n'a été imprimé.")});
        QCOMPARE(f.fakes.dialogs.last().title, title::Warning);
        QCOMPARE(f.fakes.dialogs.last().icon, Dialogs::Icon::Warning);
    }
};

KERBO_TEST(TestEnvelope)
#include "tst_envelope.moc"
