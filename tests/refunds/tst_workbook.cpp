// The workbook model, our BIFF8 writer and the FreeXL reader: what we write is read back the
// same by us, by xlrd and by LibreOffice; what LibreOffice writes we read; hostile files are
// refused with a message, never a crash.
#include "TempWorkDir.h"
#include "TestMain.h"
#include "WorkbookJudges.h"
#include "refunds/BiffEditor.h"
#include "refunds/BiffRecords.h"
#include "refunds/Workbook.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>
#include <QTimeZone>

using namespace kerbo;
using kerbo::test::TempWorkDir;

namespace {

// Midnight in UTC, so serial numbers and read-back date-times do not depend on the machine's time
// zone.
QDateTime day(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0), QTimeZone::utc()); }

// A workbook with every kind of cell, two sheets, the second one hidden.
Workbook sample()
{
    WorkbookSheet first(QStringLiteral("Remboursements"));
    // Accented letters, œ, € and curly quotes: the last three lie outside Latin-1, so this string
    // cannot use BIFF8's compressed 8-bit form; the next text is all Latin-1 and can.
    first.setText(0, 0, QStringLiteral("Crème brûlée à l'œuf, 2 € le pot ’maison’"));
    first.setText(0, 1, QStringLiteral("Lait demi-écrémé"));
    // Number formats travel with numbers: euro here, a percentage two cells on, none for -3.25.
    first.setNumber(1, 0, 1234.5, workbook::kEuroFormat);
    first.setNumber(1, 1, -3.25);
    first.setNumber(1, 2, 0.125, QStringLiteral("0.00%"));
    // setDate and setDateTime store numbers with a date format; the 2026 cell carries its own
    // format with seconds.
    first.setDate(2, 0, QDate(2008, 3, 5));
    first.setDate(2, 1, QDate(1999, 12, 31));
    first.setDateTime(2, 2, QDateTime(QDate(2026, 12, 13), QTime(10, 30, 15), QTimeZone::utc()),
                      QStringLiteral("dd/mm/yyyy hh:mm:ss"));
    first.setBoolean(3, 0, true);
    first.setBoolean(3, 1, false);
    // A lone far cell at row 70, column 200 stretches the sheet's used range well past the others.
    first.setText(70, 200, QStringLiteral("loin"));
    WorkbookSheet second(QStringLiteral("Notes"));
    // Readers must keep this flag; xlrd reports it as visibility 1.
    second.hidden = true;
    second.setText(0, 0, QStringLiteral("note"));
    Workbook book;
    book.sheets << first << second;
    return book;
}

// Logs a failed write and returns the path anyway, so the read or check that follows reports the
// failure.
QString writeTo(const TempWorkDir &dir, const QString &name, const Workbook &book)
{
    const QString path = dir.file(name);
    QString error;
    if (!workbook::write(book, path, &error)) qWarning() << error;
    return path;
}

// Record numbers of a BIFF stream, in order.
QList<quint16> recordTypes(const QByteArray &stream)
{
    QList<quint16> out;
    const auto *d = reinterpret_cast<const uchar *>(stream.constData());
    // Each record is a 4-byte header, type then body length, followed by the body: a header with
    // length 10 moves pos by 14. A header of type 0 and length 0 ends the walk, as do fewer than
    // four bytes left.
    for (qsizetype pos = 0; pos + 4 <= stream.size();) {
        const quint16 type = biff::u16(d + pos), len = biff::u16(d + pos + 2);
        if (type == 0 && len == 0) break;
        out << type;
        pos += 4 + len;
    }
    return out;
}

// A BIFF stream with one record changed by `patch` (found by its number, the n-th of them).
QByteArray patched(QByteArray stream, quint16 type, int nth, const std::function<void(uchar *, int)> &patch)
{
    // stream is taken by value, so the caller's copy is untouched; nth counts from 0 among records
    // of that type, and patch gets the body and its length. With no such record the stream comes
    // back unchanged.
    auto *d = reinterpret_cast<uchar *>(stream.data());
    int seen = 0;
    for (qsizetype pos = 0; pos + 4 <= stream.size();) {
        const quint16 t = biff::u16(d + pos), len = biff::u16(d + pos + 2);
        if (t == 0 && len == 0) break;
        if (t == type && seen++ == nth) {
            patch(d + pos + 4, len);
            break;
        }
        pos += 4 + len;
    }
    return stream;
}

// A stream with one more record after the first one of number `after`.
QByteArray inserted(const QByteArray &stream, quint16 after, quint16 type, const QByteArray &body)
{
    const auto *d = reinterpret_cast<const uchar *>(stream.constData());
    for (qsizetype pos = 0; pos + 4 <= stream.size();) {
        const quint16 t = biff::u16(d + pos), len = biff::u16(d + pos + 2);
        // pos moves past the matched record before the test, so the new record lands right after
        // its body; only the first record of type after is used, and with none the stream comes
        // back unchanged.
        pos += 4 + len;
        if (t == after) {
            biff::Writer w;
            // Header of the new record: its type, then the body's length.
            w.u16(type).u16(quint16(body.size()));
            return stream.left(pos) + w.bytes + body + stream.mid(pos);
        }
    }
    return stream;
}

} // namespace

class TestWorkbook : public QObject {
    Q_OBJECT
private slots:
    void modelInsertsCellsInSomeColumnsOnly()
    {
        WorkbookSheet s;
        s.setText(2, 0, QStringLiteral("titre"));
        s.setText(3, 0, QStringLiteral("a"));
        s.setText(3, 7, QStringLiteral("h"));
        s.setText(5, 6, QStringLiteral("g"));
        // Rows from 3 down in columns 0 to 6 move down two rows: (3,0) goes to (5,0) and (5,6) to
        // (7,6), while row 2 and column 7 stay.
        QVERIFY(s.insertCells(3, 0, 6, 2));
        QCOMPARE(s.cell(2, 0)->text, QStringLiteral("titre"));
        QVERIFY(!s.cell(3, 0));
        QCOMPARE(s.cell(5, 0)->text, QStringLiteral("a"));
        QCOMPARE(s.cell(3, 7)->text, QStringLiteral("h")); // column H stays
        QCOMPARE(s.cell(7, 6)->text, QStringLiteral("g"));
        // Nothing moves when a cell would go past the last row.
        s.setText(WorkbookSheet::kMaxRows - 1, 1, QStringLiteral("fin"));
        // With a cell in the last row of column 1, moving it down would leave the grid, so the
        // insertion is refused as a whole and (5,0) keeps its text.
        QVERIFY(!s.insertCells(3, 0, 6, 1));
        QCOMPARE(s.cell(5, 0)->text, QStringLiteral("a"));
        // An empty text or a null date is no cell.
        s.setText(9, 0, QString());
        s.setDate(9, 1, QDate());
        QVERIFY(!s.cell(9, 0) && !s.cell(9, 1));
    }

    void serialNumbers_data()
    {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<double>("serial");
        // Serials start at 1 on 1 January 1900 and count a 29 February 1900 that never existed as
        // serial 60, so 1 March 1900 is 61.
        QTest::newRow("first day") << day(1900, 1, 1) << 1.0;
        QTest::newRow("before the false leap day") << day(1900, 2, 28) << 59.0;
        QTest::newRow("after it") << day(1900, 3, 1) << 61.0;
        // 5 March 2008 is day 39512; noon adds half a day, so 13 December 2026 at 12:00 is
        // 46369.5.
        QTest::newRow("claim") << day(2008, 3, 5) << 39512.0;
        QTest::newRow("noon") << QDateTime(QDate(2026, 12, 13), QTime(12, 0), QTimeZone::utc()) << 46369.5;
    }
    void serialNumbers()
    {
        QFETCH(QDateTime, when);
        QFETCH(double, serial);
        QCOMPARE(workbook::serial(when), serial);
        // Both directions are checked, so fromSerial must undo serial exactly, the skipped day
        // included.
        QCOMPARE(workbook::fromSerial(serial), when);
    }

    void readsBackWhatItWrites()
    {
        TempWorkDir dir;
        const Workbook book = sample();
        QString error;
        // Written to a file and read back through workbook::read, the cell lists of both sheets
        // must compare equal, the far cell included.
        const std::optional<Workbook> back = workbook::read(writeTo(dir, QStringLiteral("essai.xls"), book), &error);
        QVERIFY2(back, qPrintable(error));
        QCOMPARE(back->sheets.size(), 2);
        QCOMPARE(back->sheets[0].name, QStringLiteral("Remboursements"));
        QCOMPARE(back->sheets[1].name, QStringLiteral("Notes"));
        QVERIFY(back->sheets[1].hidden);
        QCOMPARE(back->sheets[0].cells(), book.sheets[0].cells());
        QCOMPARE(back->sheets[1].cells(), book.sheets[1].cells());
    }

    // No text means no shared-string table; no sheet means one empty sheet.
    void numbersOnlyAndEmptyWorkbooks()
    {
        TempWorkDir dir;
        Workbook numbers;
        numbers.sheets << WorkbookSheet(QStringLiteral("Chiffres"));
        numbers.sheets[0].setNumber(0, 0, 1.5);
        numbers.sheets[0].setDate(1, 0, QDate(2008, 3, 5));
        QString error;
        std::optional<Workbook> back = workbook::read(writeTo(dir, QStringLiteral("chiffres.xls"), numbers), &error);
        QVERIFY2(back, qPrintable(error));
        QCOMPARE(back->sheets[0].cells(), numbers.sheets[0].cells());
        // A Workbook with no sheets is written as one empty sheet, and that is what comes back.
        back = workbook::read(writeTo(dir, QStringLiteral("vide.xls"), Workbook()), &error);
        QVERIFY2(back, qPrintable(error));
        QCOMPARE(back->sheets.size(), 1);
        QCOMPARE(back->sheets[0].cellCount(), 0);
    }

    void xlrdReadsKindsAndFormats()
    {
        TempWorkDir dir;
        QString error;
        // The same file as read by xlrd, whose cell types are 1 text, 2 number, 3 date and 4
        // boolean, with dates given as year-month-day text.
        const QList<test::XlrdSheet> sheets = test::xlrdRead(writeTo(dir, QStringLiteral("essai.xls"), sample()), &error);
        QVERIFY2(sheets.size() == 2, qPrintable(error));
        const test::XlrdSheet &s = sheets[0];
        QCOMPARE(s.name, QStringLiteral("Remboursements"));
        QCOMPARE(sheets[1].visibility, 1);
        QCOMPARE(s.at(0, 0).type, 1);
        QCOMPARE(s.at(0, 0).value.toString(), QStringLiteral("Crème brûlée à l'œuf, 2 € le pot ’maison’"));
        QCOMPARE(s.at(1, 0).type, 2);
        QCOMPARE(s.at(1, 0).value.toDouble(), 1234.5);
        QCOMPARE(s.at(1, 0).format, workbook::kEuroFormat);
        QCOMPARE(s.at(1, 2).format, QStringLiteral("0.00%"));
        // A date cell is a number in the file; xlrd tells it is a date from its format, which must
        // be kDateFormat.
        QCOMPARE(s.at(2, 0).type, 3);
        QCOMPARE(s.at(2, 0).date, QStringLiteral("2008-03-05"));
        QCOMPARE(s.at(2, 0).format, workbook::kDateFormat);
        QCOMPARE(s.at(2, 1).date, QStringLiteral("1999-12-31"));
        QCOMPARE(s.at(3, 0).type, 4);
        // Booleans come back as 1 and 0.
        QCOMPARE(s.at(3, 0).value.toInt(), 1);
        QCOMPARE(s.at(3, 1).value.toInt(), 0);
        QCOMPARE(s.at(70, 200).value.toString(), QStringLiteral("loin"));
    }

    // Past 8,224 bytes the shared strings go on in CONTINUE records; strings split across them,
    // compressed and UTF-16 alike, come back whole.
    void longSharedStringTable()
    {
        WorkbookSheet s;
        QStringList texts;
        // Fixed seed: the same 900 target lengths, from 20 to 199, on every run.
        QRandomGenerator random(42);
        for (int i = 0; i < 900; ++i) {
            QString t = QStringLiteral("Produit %1 ").arg(i);
            const int len = 20 + int(random.bounded(180));
            while (t.size() < len) t += (i % 3 == 0) ? QStringLiteral("œuf € ’") : QStringLiteral("crème fraîche ");
            // Every third text is padded with œ, € and ’ and so needs UTF-16; the rest stay
            // Latin-1 and compressed, so the record splits fall in both kinds.
            texts << t;
            s.setText(i, 0, t);
        }
        // One UTF-16 string longer than a record, and a compressed one as long as allowed.
        texts << QString(5000, QChar(0x20AC)) << QString(workbook::kMaxTextLength, QLatin1Char('x'));
        s.setText(900, 0, texts[900]);
        s.setText(901, 0, texts[901]);
        Workbook book;
        book.sheets << s;
        // The table must spill into at least three CONTINUE records before the file is even
        // written.
        QVERIFY(recordTypes(workbook::biff8Stream(book)).count(biff::Continue) >= 3);

        TempWorkDir dir;
        const QString path = writeTo(dir, QStringLiteral("long.xls"), book);
        QString error;
        const QList<test::XlrdSheet> sheets = test::xlrdRead(path, &error);
        QVERIFY2(!sheets.isEmpty(), qPrintable(error));
        const std::optional<Workbook> back = workbook::read(path, &error);
        QVERIFY2(back, qPrintable(error));
        // Both xlrd and workbook::read must return every text whole, the split ones included.
        for (int i = 0; i < texts.size(); ++i) {
            QCOMPARE(sheets[0].at(i, 0).value.toString(), texts[i]);
            QCOMPARE(back->sheets[0].cell(i, 0)->text, texts[i]);
        }
    }

    void hostileFilesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("message");
        // The expected messages name the file as essai.xls, the name each row is written under.
        const QString damaged = QStringLiteral("Le classeur essai.xls est illisible : il est endommagé ou ce n'est pas un classeur .xls.");
        const QString tooBig = QStringLiteral("Le classeur essai.xls est trop grand pour être lu.");
        // A valid stream that each row damages in one place; ole wraps a stream in the compound
        // file that workbook::read opens.
        const QByteArray good = workbook::biff8Stream(sample());
        auto ole = [](const QByteArray &stream) { return *biff::oleFile(stream); };
        // An empty file, then 20000 random bytes from a fixed seed.
        QTest::newRow("empty") << QByteArray() << damaged;
        QByteArray noise(20000, '\0');
        QRandomGenerator random(7);
        for (char &c : noise) c = char(random.bounded(256));
        QTest::newRow("noise") << noise << damaged;
        // A compound file cut at 3000 bytes, then an intact container around a stream cut in half.
        QTest::newRow("cut in half") << ole(good).left(3000) << damaged;
        QTest::newRow("stream cut in half") << ole(good.left(good.size() / 2)) << damaged;
        // DIMENSION holds the first row as 32 bits at 0, one past the last row as 32 bits at 4,
        // the first column at 8 and one past the last column as 16 bits at 10; here 0x7FFFFFFF
        // rows by 255 columns.
        QTest::newRow("huge grid") << ole(patched(good, biff::Dimension, 0, [](uchar *p, int) {
            qToLittleEndian<quint32>(0x7FFFFFFF, p + 4);
            qToLittleEndian<quint16>(0xFF, p + 10);
        })) << tooBig;
        // 65536 rows by 33 columns is 2,162,688 cells, just over two million.
        QTest::newRow("a grid past two million cells") << ole(patched(good, biff::Dimension, 0, [](uchar *p, int) {
            qToLittleEndian<quint32>(65536, p + 4);
            qToLittleEndian<quint16>(33, p + 10);
        })) << tooBig;
        // Both sheets claim 65536 rows by 200 columns, 13,107,200 cells each.
        QTest::newRow("many grids") << ole(patched(patched(good, biff::Dimension, 0, [](uchar *p, int) {
            qToLittleEndian<quint32>(65536, p + 4);
            qToLittleEndian<quint16>(200, p + 10);
        }), biff::Dimension, 1, [](uchar *p, int) {
            qToLittleEndian<quint32>(65536, p + 4);
            qToLittleEndian<quint16>(200, p + 10);
        })) << tooBig;
        // The first shared string's character count is the 16-bit field after the SST's two 32-bit
        // totals; 60000 characters cannot fit in the record.
        QTest::newRow("string past its record") << ole(patched(good, biff::Sst, 0, [](uchar *p, int) {
            qToLittleEndian<quint16>(60000, p + 8);
        })) << damaged;
        // A count of zero there is refused as damaged too.
        QTest::newRow("empty shared string") << ole(patched(good, biff::Sst, 0, [](uchar *p, int) {
            qToLittleEndian<quint16>(0, p + 8);
        })) << damaged;
        // In BOUNDSHEET the name's length byte follows the 32-bit stream offset, the state byte
        // and the type byte; 250 characters run past the record.
        QTest::newRow("sheet name past its record") << ole(patched(good, biff::BoundSheet, 0, [](uchar *p, int) { p[6] = 250; }))
                                                    << damaged;
        // A FILEPASS record right after the first BOF marks an encrypted workbook, which gets its
        // own message.
        QTest::newRow("password") << ole(inserted(good, biff::Bof, biff::FilePass, QByteArray(6, '\0')))
                                  << QStringLiteral("Le classeur essai.xls est protégé par un mot de passe : il ne peut pas être lu.");
        // The BOF version field set to 0x0500, the BIFF5 value, in place of BIFF8's 0x0600.
        QTest::newRow("Excel 95") << ole(patched(good, biff::Bof, 0, [](uchar *p, int) { qToLittleEndian<quint16>(0x0500, p); }))
                                  << QStringLiteral("Le classeur essai.xls n'est pas au format Excel 97 à 2003 (.xls) : "
                                                    "enregistrez-le dans ce format.");
    }
    void hostileFilesAreRefused()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, message);
        TempWorkDir dir;
        dir.write(QStringLiteral("essai.xls"), file);
        QString error;
        // Each row must fail with exactly its message, neither a crash nor another message.
        QVERIFY(!workbook::read(dir.file(QStringLiteral("essai.xls")), &error));
        QCOMPARE(error, message);
    }

    // FreeXL leaves formulas empty: their last values come from our own walk of the stream.
    void formulaValuesAreKept()
    {
        Workbook one; // a single sheet: records added to it move no other sheet
        one.sheets << WorkbookSheet(QStringLiteral("Feuil1"));
        one.sheets[0].setText(5, 4, QStringLiteral("fin"));
        QByteArray stream = workbook::biff8Stream(one);
        // FORMULA body: row 5, the given column, a format index, the 8-byte cached result, then
        // 16-bit flags, the 32-bit cache field and a token length of zero.
        auto formula = [](quint16 col, const QByteArray &result) {
            biff::Writer w;
            w.u16(5).u16(col).u16(15);
            w.bytes += result;
            w.u16(0).u32(0).u16(0); // flags, cache, no tokens
            return w.bytes;
        };
        // A non-numeric cached result: its last two bytes 0xFFFF set it apart from a double, the
        // first byte gives the kind (0 text in a following STRING record, 1 boolean, 2 error) and
        // the third byte its value.
        auto special = [](quint8 type, quint8 value) {
            biff::Writer w;
            w.u8(type).u8(0).u8(value).u8(0).u16(0).u16(0xFFFF);
            return w.bytes;
        };
        // STRING body: 9 characters, flag 1 for uncompressed UTF-16, then the characters of
        // calculé €.
        biff::Writer text;
        text.u16(9).u8(1);
        for (QChar c : QStringLiteral("calculé €")) text.u16(c.unicode());
        biff::Writer number;
        number.f64(7.5);
        // Inserted after the first sheet's DIMENSION, in reverse: each goes right after it.
        stream = inserted(stream, biff::Dimension, biff::Formula, formula(3, special(2, 0x07)));
        stream = inserted(stream, biff::Dimension, biff::Formula, formula(2, special(1, 1)));
        stream = inserted(stream, biff::Dimension, biff::Formula, formula(1, number.bytes));
        stream = inserted(stream, biff::Dimension, biff::String, text.bytes);
        stream = inserted(stream, biff::Dimension, biff::Formula, formula(0, special(0, 0)));
        TempWorkDir dir;
        dir.write(QStringLiteral("formules.xls"), *biff::oleFile(stream));
        QString error;
        const std::optional<Workbook> book = workbook::read(dir.file(QStringLiteral("formules.xls")), &error);
        QVERIFY2(book, qPrintable(error));
        const WorkbookSheet &s = book->sheets[0];
        // Column 0 takes the STRING text, column 1 the cached 7.5, column 2 a boolean, and column
        // 3 the error 0x07 as its text #DIV/0!.
        QCOMPARE(s.cell(5, 0)->text, QStringLiteral("calculé €"));
        QCOMPARE(s.cell(5, 1)->number, 7.5);
        QCOMPARE(s.cell(5, 2)->kind, WorkbookCell::Kind::Boolean);
        QCOMPARE(s.cell(5, 3)->text, QStringLiteral("#DIV/0!"));
    }

    // A chart inside a sheet is a substream of its own, where FreeXL would stop: it is left out
    // and the sheet read.
    void embeddedChartIsLeftOut()
    {
        Workbook one;
        one.sheets << WorkbookSheet(QStringLiteral("Feuil1"));
        one.sheets[0].setText(0, 0, QStringLiteral("avant"));
        one.sheets[0].setNumber(2, 1, 3.5);
        biff::Writer chartBof;
        // BOF of BIFF8 version 0x0600 with substream type 0x0020, a chart.
        chartBof.u16(0x0600).u16(0x0020).u16(0x0DBB).u16(0x07CC).u32(0).u32(6);
        biff::Writer units;
        units.u16(0);
        QByteArray stream = workbook::biff8Stream(one);
        // Inserted in reverse after DIMENSION, so the sheet gets BOF, UNITS and EOF in that order:
        // a whole chart substream inside the worksheet.
        stream = inserted(stream, biff::Dimension, biff::Eof, QByteArray());
        stream = inserted(stream, biff::Dimension, 0x1001, units.bytes); // UNITS, a chart record
        stream = inserted(stream, biff::Dimension, biff::Bof, chartBof.bytes);
        TempWorkDir dir;
        dir.write(QStringLiteral("graphique.xls"), *biff::oleFile(stream));
        QString error;
        const std::optional<Workbook> book = workbook::read(dir.file(QStringLiteral("graphique.xls")), &error);
        QVERIFY2(book, qPrintable(error));
        QCOMPARE(book->sheets.size(), 1);
        // Both cells lie after the chart in the stream, so the chart's EOF must not end the sheet.
        QCOMPARE(book->sheets[0].cells(), one.sheets[0].cells());
    }

    // A date cell 10^15 days on (FreeXL alone would count them one by one) reads at once, as
    // the number it is.
    void impossibleDateStaysANumber()
    {
        // The fourth NUMBER record, nth 3, is the date at (2,0), after the three numbers of row 1;
        // its 64-bit value starts after the row, column and format index, at byte 6.
        const QByteArray stream = patched(workbook::biff8Stream(sample()), biff::Number, 3, [](uchar *p, int) {
            biff::Writer w;
            w.f64(1e15);
            std::memcpy(p + 6, w.bytes.constData(), 8);
        });
        TempWorkDir dir;
        dir.write(QStringLiteral("dates.xls"), *biff::oleFile(stream));
        QString error;
        const std::optional<Workbook> book = workbook::read(dir.file(QStringLiteral("dates.xls")), &error);
        QVERIFY2(book, qPrintable(error));
        // The read must neither walk 10^15 days nor drop the cell: it becomes a plain number, and
        // the neighbouring date is untouched.
        QCOMPARE(book->sheets[0].cell(2, 0)->kind, WorkbookCell::Kind::Number);
        QCOMPARE(book->sheets[0].cell(2, 0)->number, 1e15);
        QCOMPARE(book->sheets[0].cell(2, 1)->date.date(), QDate(1999, 12, 31));
    }

    // A sheet without DIMENSION, or a chart sheet before a worksheet, would make FreeXL drop
    // cells: the first gets a DIMENSION, the second is left out.
    void sheetsFreeXlWouldMishandle()
    {
        const Workbook book = sample();
        const QByteArray stream = workbook::biff8Stream(book);
        TempWorkDir dir;
        // Overwriting the header four bytes before the body takes away the first sheet's DIMENSION
        // while its cells stay.
        dir.write(QStringLiteral("sans.xls"), *biff::oleFile(patched(stream, biff::Dimension, 0, [](uchar *p, int) {
            qToLittleEndian<quint16>(0x00EF, p - 4); // no longer a DIMENSION
        })));
        // The type byte of the first BOUNDSHEET is set to chart, so that sheet is dropped and
        // Notes alone is read.
        dir.write(QStringLiteral("graphique.xls"), *biff::oleFile(patched(stream, biff::BoundSheet, 0, [](uchar *p, int) {
            p[5] = 2; // a chart sheet
        })));
        QString error;
        std::optional<Workbook> back = workbook::read(dir.file(QStringLiteral("sans.xls")), &error);
        QVERIFY2(back, qPrintable(error));
        QCOMPARE(back->sheets.size(), 2);
        // Without its DIMENSION the first sheet still reads with all its cells, the far one
        // included.
        QCOMPARE(back->sheets[0].cells(), book.sheets[0].cells());
        QCOMPARE(back->sheets[1].cells(), book.sheets[1].cells());
        back = workbook::read(dir.file(QStringLiteral("graphique.xls")), &error);
        QVERIFY2(back, qPrintable(error));
        QCOMPARE(back->sheets.size(), 1);
        QCOMPARE(back->sheets[0].name, QStringLiteral("Notes"));
        QCOMPARE(back->sheets[0].cells(), book.sheets[1].cells());
    }

    // A fuzzed file of 5 KB whose sheet claims the whole grid: FreeXL would make, fill and free
    // all of it (a second and 256 MB); it is refused as too large.
    void dimensionsPastTheBudgetAreRefused()
    {
        QString error;
        // The message names the file alone, not its folder.
        QVERIFY(!workbook::read(QStringLiteral(KERBO_TEST_SOURCE_DIR "/refunds/data/dimension_past_the_cells.xls"), &error));
        QCOMPARE(error, QStringLiteral("Le classeur dimension_past_the_cells.xls est trop grand pour être lu."));
    }

    void oversizedFileIsNotRead()
    {
        TempWorkDir dir;
        QFile big(dir.file(QStringLiteral("essai.xls")));
        QVERIFY(big.open(QIODevice::WriteOnly));
        // 33 MiB of zeros gets the too-large message, not the damaged one, so the size is judged
        // before the contents.
        QVERIFY(big.resize(qint64(33) * 1024 * 1024));
        big.close();
        QString error;
        QVERIFY(!workbook::read(big.fileName(), &error));
        QCOMPARE(error, QStringLiteral("Le classeur essai.xls est trop grand pour être lu."));
    }

    // LibreOffice shows what we write, every sheet, and saves a workbook holding formulas,
    // booleans and dates that we then read with their values and kinds.
    // The row editor on damaged record streams: it refuses, or gives a whole stream; never a
    // read past the end (the fuzz target goes further under AddressSanitizer).
    void editorOnDamagedStreams()
    {
        QFile file(QStringLiteral(KERBO_TEST_SOURCE_DIR "/refunds/data/formatted_archives.xls"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // workbookStream takes the BIFF stream out of the compound file; the edits below work on
        // that stream alone.
        const std::optional<QByteArray> stream = biff::workbookStream(file.readAll());
        QVERIFY(stream);
        WorkbookSheet rows;
        rows.setText(0, 1, QStringLiteral("Nouveau"));
        rows.setNumber(0, 4, 2.5, workbook::kEuroFormat);
        // The undamaged stream must take the edit, so any failure below comes from the damage.
        QCOMPARE(biff::insertRows(*stream, 3, 6, 1, rows).problem, biff::StreamEdit::Problem::None);
        QRandomGenerator random(17);
        // Fixed seed: 400 copies, each with four random bytes changed, and every third also cut to
        // a random length, possibly zero.
        for (int i = 0; i < 400; ++i) {
            QByteArray damaged = *stream;
            for (int k = 0; k < 4; ++k) damaged[random.bounded(int(damaged.size()))] = char(random.bounded(256));
            if (i % 3 == 0) damaged.truncate(random.bounded(int(damaged.size())));
            const biff::StreamEdit edit = biff::insertRows(damaged, 3, 6, 1, rows);
            // Either the edit reports no problem and returns a stream, or it reports one and
            // returns nothing; any other pairing fails.
            QCOMPARE(edit.problem == biff::StreamEdit::Problem::None, !edit.stream.isEmpty());
        }
    }

    void libreOfficeBothWays()
    {
        TempWorkDir dir;
        // Our sample goes to LibreOffice as it is; theirs starts as a flat OpenDocument file
        // holding formulas with cached values, booleans, a day/month/year date style and a second
        // sheet.
        const QString ours = writeTo(dir, QStringLiteral("ours.xls"), sample());
        dir.write(QStringLiteral("theirs.fods"), R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2"
 xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" office:version="1.2"
 office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
 <office:automatic-styles>
  <number:date-style style:name="N1"><number:day number:style="long"/><number:text>/</number:text><number:month number:style="long"/><number:text>/</number:text><number:year number:style="long"/></number:date-style>
  <style:style style:name="ce1" style:family="table-cell" style:data-style-name="N1"/>
 </office:automatic-styles>
 <office:body><office:spreadsheet>
  <table:table table:name="Calculs">
   <table:table-row>
    <table:table-cell office:value-type="float" office:value="2.5"><text:p>2.5</text:p></table:table-cell>
    <table:table-cell table:formula="of:=[.A1]*3" office:value-type="float" office:value="7.5"><text:p>7.5</text:p></table:table-cell>
    <table:table-cell table:formula="of:=&quot;ab&quot;&amp;&quot;cd&quot;" office:value-type="string" office:string-value="abcd"><text:p>abcd</text:p></table:table-cell>
    <table:table-cell table:formula="of:=[.A1]&gt;1" office:value-type="boolean" office:boolean-value="true"><text:p>TRUE</text:p></table:table-cell>
    <table:table-cell office:value-type="boolean" office:boolean-value="false"><text:p>FALSE</text:p></table:table-cell>
    <table:table-cell table:style-name="ce1" office:value-type="date" office:date-value="2008-03-05"><text:p>05/03/08</text:p></table:table-cell>
    <table:table-cell office:value-type="string"><text:p>œuf à 2 €</text:p></table:table-cell>
   </table:table-row>
  </table:table>
  <table:table table:name="Autre">
   <table:table-row><table:table-cell office:value-type="float" office:value="42"><text:p>42</text:p></table:table-cell></table:table-row>
  </table:table>
 </office:spreadsheet></office:body>
</office:document>
)");
        QString error;
        // LibreOffice saves theirs.fods as lo/theirs.xls.
        QVERIFY2(test::officeSaveAsXls({dir.file(QStringLiteral("theirs.fods"))}, dir.file(QStringLiteral("lo")), &error),
                 qPrintable(error));
        // Each sheet of both files is exported to CSV, keyed by the file's base name and the sheet
        // name.
        const QHash<QString, QStringList> csv =
            test::officeCsv({ours, dir.file(QStringLiteral("lo/theirs.xls"))}, dir.file(QStringLiteral("csv")), &error);
        QVERIFY2(csv.contains(QStringLiteral("ours-Remboursements")), qPrintable(error));
        const QStringList shown = csv.value(QStringLiteral("ours-Remboursements"));
        // The text holds a comma, so CSV quotes it and the first comma-separated piece starts with
        // the quote.
        QCOMPARE(shown.value(0).section(QLatin1Char(','), 0, 0), QStringLiteral("\"Crème brûlée à l'œuf"));
        // 1234.5 in the euro format may show any of these thousands separators, or none, and a dot
        // or comma decimal; -3.25 has no format, and 0.125 shows as 12.50%.
        QVERIFY2(QRegularExpression(QStringLiteral("^\"?1[ ,.\u202f\u00a0]?234[.,]50 €\"?,-3.25,12.50%")).match(shown.value(1)).hasMatch(),
                 qPrintable(shown.value(1)));
        // The two dates use the date format, and the 2026 cell its own format with seconds.
        QVERIFY2(shown.value(2).startsWith(QStringLiteral("05/03/2008,31/12/1999,13/12/2026 10:30:15")), qPrintable(shown.value(2)));
        // LibreOffice shows a boolean without a format of its own as 1 or 0 (a spreadsheet, TRUE).
        QVERIFY2(shown.value(3).startsWith(QStringLiteral("TRUE,FALSE")) || shown.value(3).startsWith(QStringLiteral("1,0")),
                 qPrintable(shown.value(3)));
        // The hidden Notes sheet is exported too.
        QCOMPARE(csv.value(QStringLiteral("ours-Notes")), QStringList{QStringLiteral("note")});
        // Formula results and booleans as LibreOffice shows them from the file it saved itself.
        QCOMPARE(csv.value(QStringLiteral("theirs-Calculs")).value(0).section(QLatin1Char(','), 0, 4),
                 QStringLiteral("2.5,7.5,abcd,1,0"));

        // Reading LibreOffice's own file: formulas come back with their cached values.
        const std::optional<Workbook> theirs = workbook::read(dir.file(QStringLiteral("lo/theirs.xls")), &error);
        QVERIFY2(theirs, qPrintable(error));
        QCOMPARE(theirs->sheets.size(), 2);
        const WorkbookSheet &s = theirs->sheets[0];
        QCOMPARE(s.name, QStringLiteral("Calculs"));
        QCOMPARE(s.cell(0, 0)->number, 2.5);
        QCOMPARE(s.cell(0, 1)->kind, WorkbookCell::Kind::Number); // a formula keeps its value
        QCOMPARE(s.cell(0, 1)->number, 7.5);
        QVERIFY(s.cell(0, 2)); // LibreOffice saves no text for a formula's text: a 0 stands there
        QCOMPARE(s.cell(0, 3)->kind, WorkbookCell::Kind::Boolean);
        QCOMPARE(s.cell(0, 3)->number, 1.0);
        QCOMPARE(s.cell(0, 4)->number, 0.0); // LibreOffice saves a plain FALSE as the number 0
        QCOMPARE(s.cell(0, 5)->kind, WorkbookCell::Kind::Date);
        QCOMPARE(s.cell(0, 5)->date.date(), QDate(2008, 3, 5));
        QCOMPARE(s.cell(0, 6)->text, QStringLiteral("œuf à 2 €"));
        // The second sheet comes back with its number.
        QCOMPARE(theirs->sheets[1].cell(0, 0)->number, 42.0);
    }
};

KERBO_TEST(TestWorkbook)
#include "tst_workbook.moc"
