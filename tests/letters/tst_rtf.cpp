/*
 * Tests the RTF writer and reader used for claim letters. Documents are built in code with letter
 * or formatted, written with rtf::write or saved with rtf::save, then read back with rtf::read and
 * compared by text, block count, formats and a byte-for-byte rewrite. initTestCase saves two files
 * and passes them to LibreOffice in one conversion. The office and unrtf tests read those same
 * files from the work directory, so they depend on it having run first. The other tests give the
 * reader files from other writers, hand-made fragments, random and hostile bytes and cut-off
 * output, and require it to succeed and keep the text.
 */
#include "Office.h"
#include "TempWorkDir.h"
#include "TestMain.h"
#include "letters/Rtf.h"

#include <QColor>
#include <QDir>
#include <QMarginsF>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

using namespace kerbo;

namespace {

// The text a claim letter may carry from a product name and the user's free text: RTF's own
// escapes, markup that must stay text, characters in and out of Windows-1252, a tab, a long line.
const QString kProduct = QStringLiteral("Yaourt {nature} \\ \\par <b>x</b> 5 € œuf → x8");
// Carries a tab, which must go out as a control word, and guillemets and é, which lie inside
// Windows-1252.
const QString kFree = QStringLiteral("Merci\td'avance : « réponse » sous 8 jours.");
// Joins 40 numbered words into one paragraph, as mot0 très long mot1 très long and so on, and
// trims the final space so the line ends on a word.
QString longLine()
{
    QString s;
    for (int i = 0; i < 40; ++i) s += QStringLiteral("mot%1 très long ").arg(i);
    return s.trimmed();
}

// Weight, italic and underline are always set, so runs differ only where a caller asks. The colour
// is set only when valid, so the default QColor() means no foreground at all.
QTextCharFormat chars(const QString &family, qreal size, bool bold = false, bool italic = false,
                      bool underline = false, const QColor &colour = QColor())
{
    QTextCharFormat f;
    f.setFontFamilies({family});
    f.setFontPointSize(size);
    f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(italic);
    f.setFontUnderline(underline);
    if (colour.isValid()) f.setForeground(colour);
    return f;
}

// Margins and first-line indent are in points. The writer turns each into twentieths of a point,
// so 48 becomes \li960 and 24 becomes \fi480.
QTextBlockFormat para(qreal left, qreal right, qreal first, Qt::Alignment align = Qt::AlignLeft)
{
    QTextBlockFormat f;
    f.setLeftMargin(left);
    f.setRightMargin(right);
    f.setTextIndent(first);
    f.setAlignment(align);
    return f;
}

// A letter as the composition builds it: 48 pt in from each margin, Times new roman 12.
void letter(QTextDocument &doc, const QStringList &lines)
{
    QTextCursor c(&doc);
    c.setBlockFormat(para(48, 48, 0));
    const QTextCharFormat f = chars(QStringLiteral("Times new roman"), 12);
    c.setBlockCharFormat(f);
    // Every line after the first opens a new block with the same formats. n lines therefore give n
    // blocks, and an empty string gives an empty paragraph.
    for (int i = 0; i < lines.size(); ++i) {
        if (i) c.insertBlock(para(48, 48, 0), f);
        c.insertText(lines.at(i), f);
    }
}

// Includes an empty line, to check that a blank paragraph between others survives.
QStringList mustHoldLines()
{
    return {QStringLiteral("Madame, Monsieur,"), kProduct, kFree, longLine(), QString(), QStringLiteral("Fin.")};
}

// Every shape of document the editor can produce.
void formatted(QTextDocument &doc)
{
    QTextCursor c(&doc);
    c.setBlockFormat(para(48, 48, 0, Qt::AlignJustify));
    c.insertText(QStringLiteral("Normal "), chars(QStringLiteral("Times new roman"), 12));
    c.insertText(QStringLiteral("gras"), chars(QStringLiteral("Times new roman"), 12, true));
    c.insertText(QStringLiteral(" italique"), chars(QStringLiteral("Times new roman"), 12, false, true));
    c.insertText(QStringLiteral(" souligné"), chars(QStringLiteral("Times new roman"), 12, false, false, true));
    // One run changes family, size, weight, italic, underline and colour at once. All must switch
    // together, and the green must land in the colour table.
    c.insertText(QStringLiteral(" vert"), chars(QStringLiteral("Arial"), 9, true, true, true, QColor(0, 128, 0)));
    c.insertBlock(para(0, 0, 24, Qt::AlignHCenter));
    // U+2028 breaks the line inside the paragraph. The writer must emit \line here, not start a
    // new paragraph.
    c.insertText(QStringLiteral("Centré") + QChar(0x2028) + QStringLiteral("sur deux lignes"),
                 chars(QStringLiteral("Arial"), 14, false, false, false, QColor(128, 128, 128)));
    // A negative first-line indent: -5 pt is written as \fi-100, and 10 and 20 pt as \li200 and
    // \ri400.
    c.insertBlock(para(10, 20, -5, Qt::AlignRight));
    c.insertText(QStringLiteral("À droite\tavec tabulation"), chars(QStringLiteral("Courier New"), 10.5));
    c.insertBlock(para(0, 0, 0));
    // Two bullet items follow. The next block is then taken out of the list, so the list ends
    // before the last paragraph.
    c.createList(QTextListFormat::ListDisc);
    c.insertText(QStringLiteral("premier point"), chars(QStringLiteral("Arial"), 12));
    c.insertBlock();
    c.insertText(QStringLiteral("second point"), chars(QStringLiteral("Arial"), 12));
    c.insertBlock(para(0, 0, 0));
    if (QTextList *l = c.block().textList()) l->remove(c.block());
    c.insertText(QStringLiteral("après la liste"), chars(QStringLiteral("Arial"), 12));
    // Page margins travel as a document property. 48.24 pt is 964.8 twips, which is written
    // rounded as 965.
    doc.setProperty(rtf::MarginsProperty, QVariant::fromValue(QMarginsF(48.24, 48.24, 48.24, 48.24)));
}

// Returns standard output and sets error in two cases: when the program does not finish within
// 120000 ms, or when it exits non-zero. In the second case the output is still returned.
QString runTool(const QString &program, const QStringList &args, QString *error)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(120000)) {
        *error = program + QStringLiteral(" did not finish: ") + p.errorString();
        return {};
    }
    if (p.exitCode() != 0) *error = program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput());
}

QByteArray wordpad()
{
    return QByteArrayLiteral(
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Times New Roman;}{\\f1\\fnil\\fcharset2 Symbol;}}\r\n"
        "{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
        "{\\*\\generator Msftedit 5.41.21.2510;}\\viewkind4\\uc1\\pard\\lang1036\\f0\\fs24 Madame,\\par\r\n"
        "\\pard\\li960\\ri960\\qj Je vous prie de trouver ci-joint l'\\'e9tiquette \\b originale\\b0  et le \\i ticket\\i0 ,\\par\r\n"
        "\\cf1\\ul soit 2,50 \\'80\\cf0\\ulnone  \\u8594? rembours\\'e9\\tab vite.\\par\r\n"
        "\\pard{\\pntext\\f1\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'B7}}\\fi-200\\li200 un point\\par\r\n"
        "{\\pntext\\f1\\'B7\\tab}autre point\\par\r\n"
        "\\pard\\qc\\fs20 Fin\\par\r\n"
        "}\r\n\0");
}

} // namespace

class TestRtf : public QObject {
    Q_OBJECT

    kerbo::test::TempWorkDir m_dir;
    // Non-empty when the LibreOffice conversion failed. officeText then returns nothing, and
    // libreOfficeReadsOurLetters reports this text.
    QString m_officeError;
    QHash<QString, QString> m_officeText; // file base name -> text LibreOffice read from our file

    // Returns the text LibreOffice read for a file base name, or an empty string when the
    // conversion failed or the name is unknown.
    QString officeText(const QString &name)
    {
        if (!m_officeError.isEmpty()) return {};
        return m_officeText.value(name);
    }

private slots:
    void initTestCase()
    {
        // LibreOffice starts in seconds: every file it must read goes through one conversion.
        QDir(m_dir.path()).mkpath(QStringLiteral("office"));
        QDir(m_dir.path()).mkpath(QStringLiteral("text"));
        QStringList files;
        // Saves through rtf::save, the path real letters take, and queues the file for the single
        // conversion below.
        auto add = [&](const QString &name, const QTextDocument &doc) {
            const QString path = m_dir.file(QStringLiteral("office/") + name + QStringLiteral(".rtf"));
            QVERIFY(rtf::save(path, doc));
            files << path;
        };
        QTextDocument must;
        letter(must, mustHoldLines());
        add(QStringLiteral("musthold"), must);
        QTextDocument fmt;
        formatted(fmt);
        add(QStringLiteral("formatted"), fmt);
        // Every queued file goes through one call. Results are keyed by file base name, and any
        // failure is left in m_officeError.
        m_officeText = kerbo::test::officeTexts(files, m_dir.file(QStringLiteral("text")), &m_officeError);
    }

    // Checks the exact control words the writer emits for formatted(). Times new roman and Arial
    // take \f0 and \f1 in order of appearance, and the bullet font Symbol comes later as \f3.
    // Colours start at index 1 after the empty auto entry. Measures are in twips: 48 pt is \li960.
    // Sizes are in half-points: 9 pt is \fs18 and 10.5 pt is \fs21.
    void writesTheEditorsSubset()
    {
        QTextDocument doc;
        formatted(doc);
        const QByteArray bytes = rtf::write(doc);
        QVERIFY(bytes.startsWith("{\\rtf1\\ansi\\ansicpg1252\\deff0"));
        for (const char *part : {"{\\f0\\fnil\\fcharset0 Times new roman;}", "{\\f1\\fnil\\fcharset0 Arial;}",
                                 "{\\colortbl ;\\red0\\green128\\blue0;\\red128\\green128\\blue128;}",
                                 "\\margl965\\margr965\\margt965\\margb965", "\\pard\\qj\\li960\\ri960\\f0",
                                 "\\b gras\\b0", "\\i  italique", "\\ul  soulign\\'e9", "\\fs18",
                                 "\\pard\\qc\\fi480", "Centr\\'e9\\line sur", "\\pard\\qr\\li200\\ri400\\fi-100",
                                 "\\fs21", "droite\\tab avec", "{\\pntext\\f3\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf3",
                                 "{\\f3\\fnil\\fcharset2 Symbol;}"})
            QVERIFY2(bytes.contains(part), part);
        // There is one \pntext group per bullet item: the two list blocks, not the paragraph after
        // the list.
        QCOMPARE(bytes.count("{\\pntext"), 2);
        // 0xC3 leads the UTF-8 bytes of letters such as é and à. Its absence shows that accented
        // text went out as escapes.
        QVERIFY(!bytes.contains('\xc3')); // nothing above 0x7f goes out raw
    }

    void escapesText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("braces and backslash") << QStringLiteral("a{b}c\\d") << QByteArray("a\\{b\\}c\\\\d");
        QTest::newRow("control word as text") << QStringLiteral("\\par x") << QByteArray("\\\\par x");
        // Each character becomes its Windows-1252 byte in \' hex form.
        QTest::newRow("windows-1252") << QStringLiteral("é€œ…") << QByteArray("\\'e9\\'80\\'9c\\'85");
        QTest::newRow("outside windows-1252") << QStringLiteral("→5") << QByteArray("\\u8594?5");
        QTest::newRow("negative code unit") << QStringLiteral("\uFB01") << QByteArray("\\u-1279?");
        // A tab becomes \tab followed by a space, so the digit is not read as a parameter, as in
        // \tab5.
        QTest::newRow("digit after a word") << QStringLiteral("\t5") << QByteArray("\\tab 5");
    }
    // Each text is written as one paragraph. The test looks for the expected bytes directly
    // followed by \par, then reads the output back to the same plain text.
    void escapesText()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, expected);
        QTextDocument doc;
        QTextCursor(&doc).insertText(text, chars(QStringLiteral("Arial"), 9));
        const QByteArray bytes = rtf::write(doc);
        QVERIFY2(bytes.contains(expected + "\\par"), bytes.constData());
        QTextDocument back;
        QVERIFY(rtf::read(bytes, back));
        QCOMPARE(back.toPlainText(), text);
    }

    void roundTrip_data()
    {
        QTest::addColumn<int>("which");
        QTest::newRow("empty document") << 0;
        QTest::newRow("letter") << 1;
        QTest::newRow("every format") << 2;
        QTest::newRow("blank lines at both ends") << 3;
    }
    // Write, read, write again: the second output must equal the first byte for byte. Anything the
    // reader drops or the writer adds on a second pass shows up here. Row 0 leaves the document
    // empty.
    void roundTrip()
    {
        QFETCH(int, which);
        QTextDocument doc;
        if (which == 1) letter(doc, mustHoldLines());
        if (which == 2) formatted(doc);
        // Empty paragraphs at both ends and after the middle. The block count below checks that
        // all four remain.
        if (which == 3) letter(doc, {QString(), QStringLiteral("milieu"), QString(), QString()});
        const QByteArray first = rtf::write(doc);
        QTextDocument back;
        QVERIFY(rtf::read(first, back));
        QCOMPARE(back.toPlainText(), doc.toPlainText());
        QCOMPARE(back.blockCount(), doc.blockCount());
        QCOMPARE(rtf::write(back), first);
    }

    void readingKeepsTheFormats()
    {
        QTextDocument doc;
        formatted(doc);
        QTextDocument back;
        QVERIFY(rtf::read(rtf::write(doc), back));
        QTextBlock b = back.begin();
        QCOMPARE(b.blockFormat().leftMargin(), 48.0);
        QCOMPARE(b.blockFormat().rightMargin(), 48.0);
        QCOMPARE(b.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignJustify);
        QTextCursor c(&back);
        // "Normal " takes positions 0 to 6, so gras starts at 7. The cursor reports the format of
        // the character before it, and at 9 that is the r of gras.
        c.setPosition(b.position() + 9); // inside "gras"
        QCOMPARE(c.charFormat().fontWeight(), int(QFont::Bold));
        QCOMPARE(c.charFormat().fontFamilies().toStringList(), QStringList{QStringLiteral("Times new roman")});
        QCOMPARE(c.charFormat().fontPointSize(), 12.0);
        // A block's length counts its terminator, so position plus length minus 2 falls just
        // before the last letter of vert.
        c.setPosition(b.position() + b.length() - 2); // inside " vert"
        QCOMPARE(c.charFormat().foreground().color(), QColor(0, 128, 0));
        QVERIFY(c.charFormat().fontItalic() && c.charFormat().fontUnderline());
        QCOMPARE(c.charFormat().fontPointSize(), 9.0);
        b = b.next();
        QCOMPARE(b.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        QCOMPARE(b.blockFormat().textIndent(), 24.0);
        b = b.next();
        QCOMPARE(b.blockFormat().textIndent(), -5.0);
        QCOMPARE(b.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        b = b.next();
        // The two bullet blocks share one list, and the paragraph after them is outside it.
        QVERIFY(b.textList());
        QCOMPARE(b.next().textList(), b.textList());
        QVERIFY(!b.next().next().textList());
        // 48.24 pt went out as 965 twips, and 965 / 20 reads back as 48.25.
        QCOMPARE(back.property(rtf::MarginsProperty).value<QMarginsF>(), QMarginsF(48.25, 48.25, 48.25, 48.25));
    }

    void mustHoldTextComesBackExact()
    {
        QTextDocument doc;
        letter(doc, mustHoldLines());
        QTextDocument back;
        QVERIFY(rtf::read(rtf::write(doc), back));
        // Splitting on newlines compares paragraph by paragraph, including the empty one.
        QCOMPARE(back.toPlainText().split(QChar('\n')), mustHoldLines());
    }

    void libreOfficeReadsOurLetters()
    {
        // Fails here with the conversion's own message, rather than later on empty text.
        QVERIFY2(m_officeError.isEmpty(), qPrintable(m_officeError));
        QStringList lines = officeText(QStringLiteral("musthold")).split(QChar('\n'));
        // When the converted text ends with a newline, splitting leaves an empty last item that
        // mustHoldLines does not have.
        if (lines.last().isEmpty()) lines.removeLast();
        QCOMPARE(lines, mustHoldLines());
        const QString formatted = officeText(QStringLiteral("formatted"));
        // The five differently formatted runs must read as one paragraph of plain text.
        QVERIFY2(formatted.contains(QStringLiteral("Normal gras italique souligné vert\n")), qPrintable(formatted));
        QVERIFY(formatted.contains(QStringLiteral("À droite\tavec tabulation\n")));
        QVERIFY(formatted.contains(QStringLiteral("premier point\n")));
        QVERIFY(formatted.contains(QStringLiteral("après la liste")));
    }

    // unrtf serves as a second, separate reader of the files saved in initTestCase. The product
    // text's <b>x</b> must come out HTML-escaped, which proves the brackets were written as text.
    // Real bold, italic and underline must become tags.
    void unrtfShowsMarkupAsText()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("unrtf")).isEmpty())
            QFAIL("unrtf is missing: run scripts/install-deps.sh");
        QString error;
        const QString html = runTool(QStringLiteral("unrtf"),
                                     {QStringLiteral("--html"), m_dir.file(QStringLiteral("office/musthold.rtf"))}, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY2(html.contains(QStringLiteral("&lt;b&gt;x&lt;/b&gt;")), qPrintable(html));
        QVERIFY(!html.contains(QStringLiteral("<b>x</b>")));
        QVERIFY(html.contains(QStringLiteral("{nature}")));
        const QString fmt = runTool(QStringLiteral("unrtf"),
                                    {QStringLiteral("--html"), m_dir.file(QStringLiteral("office/formatted.rtf"))}, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY2(fmt.contains(QStringLiteral("<b>gras</b>")), qPrintable(fmt));
        QVERIFY(fmt.contains(QStringLiteral("<i> italique</i>")));
        // Accepts either HTML form of é.
        QVERIFY(fmt.contains(QStringLiteral("<u> soulign&eacute;</u>")) || fmt.contains(QStringLiteral("<u> soulign&#233;</u>")));
    }

    void readsWhatLibreOfficeWrote()
    {
        // A file LibreOffice produced, kept with the test sources. Its €, œ, →, braces and
        // backslashes must come through along with alignment, margin, font, size and colour.
        QFile f(QStringLiteral(KERBO_TEST_SOURCE_DIR "/letters/data/libreoffice.rtf"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QTextDocument doc;
        QVERIFY(rtf::read(f.readAll(), doc));
        QCOMPARE(doc.toPlainText(), QStringLiteral("Madame, Monsieur,\n"
                                                   "Gras et italique et souligné : 5,00 € œuvre → fin\n"
                                                   "Rouge {accolades} \\barre\\"));
        QTextBlock b = doc.begin().next();
        QCOMPARE(b.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        // 72 pt is \li1440 at 20 twips per point.
        QCOMPARE(b.blockFormat().leftMargin(), 72.0);
        QTextCursor c(b);
        c.setPosition(b.position() + 2);
        QCOMPARE(c.charFormat().fontWeight(), int(QFont::Bold));
        QCOMPARE(c.charFormat().fontFamilies().toStringList(), QStringList{QStringLiteral("Liberation Serif")});
        QCOMPARE(c.charFormat().fontPointSize(), 12.0);
        c.setPosition(b.position() + 10);
        QVERIFY(c.charFormat().fontItalic());
        c.setPosition(b.position() + 23);
        QVERIFY(c.charFormat().fontUnderline());
        c.setPosition(b.position() + 29); // after the underlined word
        QVERIFY(!c.charFormat().fontUnderline());
        b = b.next();
        QCOMPARE(b.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        c.setPosition(b.position() + 2);
        QCOMPARE(c.charFormat().foreground().color(), QColor(255, 0, 0));
        QCOMPARE(doc.property(rtf::MarginsProperty).value<QMarginsF>(), QMarginsF(56.7, 28.35, 28.35, 28.35));
    }

    void readsWindowsRichEditStyle()
    {
        QTextDocument doc;
        QVERIFY(rtf::read(wordpad(), doc));
        QCOMPARE(doc.toPlainText(), QStringLiteral("Madame,\n"
                                                   "Je vous prie de trouver ci-joint l'étiquette originale et le ticket,\n"
                                                   "soit 2,50 € → remboursé\tvite.\n"
                                                   "un point\nautre point\nFin"));
        QTextBlock b = doc.begin().next();
        // \li960 in the second paragraph gives 48 pt.
        QCOMPARE(b.blockFormat().leftMargin(), 48.0);
        QCOMPARE(b.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignJustify);
        QTextCursor c(b);
        // Position 47 falls inside originale, the word \b makes bold.
        c.setPosition(b.position() + 47);
        QCOMPARE(c.charFormat().fontWeight(), int(QFont::Bold));
        QCOMPARE(c.charFormat().fontFamilies().toStringList(), QStringList{QStringLiteral("Times New Roman")});
        b = b.next();
        c.setPosition(b.position() + 2);
        QCOMPARE(c.charFormat().foreground().color(), QColor(255, 0, 0));
        QVERIFY(c.charFormat().fontUnderline());
        b = b.next();
        // The two items drawn with \pntext become one list, and Fin after \pard leaves it.
        QVERIFY(b.textList());
        QCOMPARE(b.next().textList(), b.textList());
        QVERIFY(!b.next().next().textList());
        c.setPosition(b.next().next().position() + 1);
        // The last paragraph, Fin, is set with \fs20, which is 10 pt.
        QCOMPARE(c.charFormat().fontPointSize(), 10.0);
        QCOMPARE(b.next().next().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    }

    void readsOtherWritersConstructs_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        // \bin5 takes the next five bytes, }}{x}, as data, so those braces neither close groups
        // nor add text. The } that follows closes the \* group.
        QTest::newRow("binary data skipped") << QByteArray("{\\rtf1 a{\\*\\blob \\bin5 }}{x}}b}") << QStringLiteral("ab");
        QTest::newRow("picture skipped") << QByteArray("{\\rtf1 a{\\pict\\pngblip 89504e47}b}") << QStringLiteral("ab");
        QTest::newRow("unicode skip count") << QByteArray("{\\rtf1\\uc2 \\u8594\\'3f\\'3fa\\uc0 \\u339 b}") << QStringLiteral("→aœb");
        QTest::newRow("fallback stops at group end") << QByteArray("{\\rtf1 {\\uc3 \\u233 x}y}") << QStringLiteral("éy");
        // Only the field's shown result counts as text, not its fldinst instruction.
        QTest::newRow("field result kept") << QByteArray("{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"u\"}{\\fldrslt lien}}}") << QStringLiteral("lien");
        // Raw bytes above 0x7f are taken as Windows-1252: 0xe9 is é and 0x80 is €.
        QTest::newRow("raw high bytes") << QByteArray("{\\rtf1 caf\xe9 \x80}") << QStringLiteral("café €");
        QTest::newRow("symbols") << QByteArray("{\\rtf1 a\\~b\\emdash c\\rquote d\\-e}") << QStringLiteral("a\u00a0b—c’de");
        QTest::newRow("no final paragraph mark") << QByteArray("{\\rtf1 un\\par deux}") << QStringLiteral("un\ndeux");
        // A backslash before a line end acts as a paragraph mark in body text and adds nothing
        // inside the font table.
        QTest::newRow("escaped line end") << QByteArray("{\\rtf1{\\fonttbl\\\n{\\f0 Arial;}}un\\\ndeux}") << QStringLiteral("un\ndeux");
        // Style sheet and info groups are destinations whose text is not shown.
        QTest::newRow("style sheet and info") << QByteArray("{\\rtf1{\\stylesheet{\\s1 Titre;}}{\\info{\\title T}}corps}") << QStringLiteral("corps");
    }
    void readsOtherWritersConstructs()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QTextDocument doc;
        QVERIFY(rtf::read(bytes, doc));
        // Qt's toPlainText turns no-break spaces into plain spaces, so raw text is compared with
        // its U+2029 separators made into newlines.
        QCOMPARE(doc.toRawText().replace(QChar(0x2029), QChar(u'\n')), text); // keeps no-break spaces
    }

    void lastParagraphWithoutMarkKeepsItsFormat()
    {
        QTextDocument doc;
        // The alignment, margin and list set before the first \par must still apply to deux, even
        // though no \par closes it.
        QVERIFY(rtf::read(QByteArray("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\pard\\qc\\li960{\\*\\pn\\pnlvlblt}\\fs18 un\\par deux}"), doc));
        QCOMPARE(doc.blockCount(), 2);
        const QTextBlock last = doc.lastBlock();
        QCOMPARE(last.text(), QStringLiteral("deux"));
        QCOMPARE(last.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        QCOMPARE(last.blockFormat().leftMargin(), 48.0);
        QVERIFY(last.textList());
        QCOMPARE(last.textList(), doc.firstBlock().textList());
    }

    void refusesWhatIsNoRtf()
    {
        QTextDocument doc;
        QTextCursor(&doc).insertText(QStringLiteral("garde"));
        // Input that does not begin with {\rtf is refused, as is empty input. The target document
        // keeps its text.
        QVERIFY(!rtf::read(QByteArray("Bonjour {\\rtf1 non}"), doc));
        QVERIFY(!rtf::read(QByteArray(), doc));
        QCOMPARE(doc.toPlainText(), QStringLiteral("garde"));
    }

    void robustness_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("mustContain");
        // A fixed seed gives the same random rows on every run, so a failure can be repeated.
        QRandomGenerator random(20261213);
        for (int i = 0; i < 20; ++i) {
            QByteArray noise(4096, Qt::Uninitialized);
            for (char &ch : noise) ch = char(random.bounded(256));
            // Biased towards the characters the reader acts on.
            QByteArray rtfish("{\\rtf1 ");
            for (int k = 0; k < 4096; ++k) {
                static const char alphabet[] = "{}\\'*0123456789abcdefuucbinparfs- ;\r\n";
                // Three draws in four pick from the alphabet; the fourth takes any byte.
                rtfish += random.bounded(4) ? alphabet[random.bounded(int(sizeof alphabet - 1))] : char(random.bounded(256));
            }
            // An empty mustContain only requires that reading succeeds.
            QTest::addRow("random bytes %d", i) << QByteArray("{\\rtf1 ") + noise << QString();
            QTest::addRow("random rtf-like %d", i) << rtfish << QString();
        }
        // 100000 groups opened and never closed: the text inside them must still be kept.
        QTest::newRow("100000 nested groups") << QByteArray("{\\rtf1 ") + QByteArray(100000, '{') + "profond" << QStringLiteral("profond");
        QTest::newRow("100000 nested and closed") << QByteArray("{\\rtf1 ") + QByteArray(100000, '{') + "profond" +
                                                         QByteArray(100000, '}') + "apres}" << QStringLiteral("profondapres");
        // Extra closing braces after the outer group must not end reading. The text after them is
        // kept, and \par still splits it.
        QTest::newRow("too many closing braces") << QByteArray("{\\rtf1 a}}}}}}b\\par c") << QStringLiteral("ab\nc");
        // A \bin length far beyond the input and beyond a 32-bit int. Only the text before it is
        // required.
        QTest::newRow("huge binary length") << QByteArray("{\\rtf1 a\\bin99999999999999999 xyz") << QStringLiteral("a");
        QTest::newRow("huge parameters") << QByteArray("{\\rtf1\\fs99999999999\\u99999999999 \\f-99999999999 \\uc999999 a\\cf77 b}") << QStringLiteral("b");
        QTest::newRow("cut in an escape") << QByteArray("{\\rtf1 a\\'e") << QStringLiteral("a");
        QTest::newRow("cut after a backslash") << QByteArray("{\\rtf1 a\\") << QStringLiteral("a");
        // A font table that is never closed, so no body text follows.
        QTest::newRow("endless font table") << QByteArray("{\\rtf1{\\fonttbl") + QByteArray(100000, 'f') << QString();
        // Shapes that cost the square of their size when each insertion redoes its paragraph or list.
        QByteArray runs("{\\rtf1 "), bullets("{\\rtf1 ");
        for (int i = 0; i < 50000; ++i) {
            runs += "{\\b x}{\\i y}";
            bullets += "\\pard{\\*\\pn\\pnlvlblt}point\\par";
        }
        // 50000 pairs of one-letter groups in one paragraph. The text must run xyxy… and end with
        // xyfin, which contains xyxyfin.
        QTest::newRow("paragraph of 100000 runs") << runs + "fin}" << QStringLiteral("xyxy") + QStringLiteral("fin");
        QTest::newRow("50000 bullets") << bullets + " fin}" << QStringLiteral("point\npoint\nfin");
        // An unknown 100000-letter control word is skipped along with its delimiting space.
        QTest::newRow("long control word") << QByteArray("{\\rtf1 \\") + QByteArray(100000, 'z') + " texte}" << QStringLiteral("texte");
    }
    void robustness()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, mustContain);
        QTextDocument doc;
        QVERIFY(rtf::read(bytes, doc));
        // Prints only the first 200 characters on failure, since these documents can be very long.
        QVERIFY2(doc.toPlainText().contains(mustContain), qPrintable(doc.toPlainText().left(200)));
        // Whatever was read can be written and read again.
        QTextDocument again;
        QVERIFY(rtf::read(rtf::write(doc), again));
        QCOMPARE(again.toPlainText(), doc.toPlainText());
    }

    void truncatedLettersKeepTheirBeginning()
    {
        QTextDocument doc;
        letter(doc, mustHoldLines());
        // formatted's cursor starts at position 0, so its content goes in ahead of the letter text
        // in the same document.
        formatted(doc);
        const QByteArray bytes = rtf::write(doc);
        const QString full = doc.toPlainText();
        // Cuts the writer's output every 7 bytes from byte 6 on. Each prefix must read without
        // failure and give a beginning of the full text.
        for (int cut = 6; cut < bytes.size(); cut += 7) {
            QTextDocument part;
            QVERIFY(rtf::read(bytes.left(cut), part));
            // A cut inside an escape may change the one character it was making.
            const QString text = part.toPlainText();
            // chopped drops the last character when there is one. For read text abcX, only abc
            // must begin the full text. Empty text drops nothing.
            QVERIFY2(full.startsWith(text.chopped(qMin<qsizetype>(1, text.size()))),
                     qPrintable(QStringLiteral("cut at %1: %2").arg(cut).arg(text.right(40))));
        }
    }

    void savesAndLoadsFiles()
    {
        QTextDocument doc;
        letter(doc, mustHoldLines());
        // A file name with spaces, as saved letters are named.
        const QString path = m_dir.file(QStringLiteral("Yaourt nature x8 MA .rtf"));
        QString error;
        QVERIFY2(rtf::save(path, doc, &error), qPrintable(error));
        QTextDocument back;
        QVERIFY2(rtf::load(path, back, &error), qPrintable(error));
        QCOMPARE(back.toPlainText(), doc.toPlainText());

        // A save that cannot happen says so and leaves the previous file whole.
        QVERIFY(!rtf::save(m_dir.file(QStringLiteral("absent/lettre.rtf")), doc, &error));
        QVERIFY2(error.startsWith(QStringLiteral("Impossible d'enregistrer le fichier ")), qPrintable(error));
        QVERIFY(!rtf::load(m_dir.file(QStringLiteral("absent.rtf")), back, &error));
        QVERIFY2(error.startsWith(QStringLiteral("Impossible d'ouvrir le fichier ")), qPrintable(error));
        m_dir.write(QStringLiteral("texte.rtf"), "pas du RTF");
        QVERIFY(!rtf::load(m_dir.file(QStringLiteral("texte.rtf")), back, &error));
        // The exact message for a file that opens but is not RTF.
        QCOMPARE(error, QStringLiteral("Le fichier %1 n'est pas un fichier RTF.").arg(m_dir.file(QStringLiteral("texte.rtf"))));
        // The failed loads left back as the earlier successful load made it.
        QCOMPARE(back.toPlainText(), doc.toPlainText());
    }
};

KERBO_TEST(TestRtf)
#include "tst_rtf.moc"
