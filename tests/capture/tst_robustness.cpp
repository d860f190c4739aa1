// Texts of every shape reach the parsers: each gives a stored row (with fallbacks) or a clear
// refusal, never a crash.
#include "CaptureFixtures.h"
#include "TestMain.h"
#include "capture/MakerSheet.h"
#include "capture/QuarmelSheet.h"
#include "capture/SheetImport.h"
#include "capture/SheetWriter.h"
#include "capture/VintoliaSheet.h"

#include <QRandomGenerator>

using namespace kerbo;

namespace {

// A fixed seed builds the same text on every run; bounded(0, 0x10000) draws any UTF-16 code unit,
// including 0xFFFF.
QString garbage(int size, quint32 seed)
{
    QRandomGenerator random(seed);
    QString s(size, Qt::Uninitialized);
    for (QChar &c : s) c = QChar(char16_t(random.bounded(0, 0x10000))); // lone surrogates, NULs, controls
    return s;
}

} // namespace

class TestParserRobustness : public QObject {
    Q_OBJECT

private slots:
    void everyShape_data()
    {
        QTest::addColumn<QString>("text");
        const QString header = QStringLiteral("Fiche créée le : 01/01/2026\n");
        QTest::newRow("empty") << QString();
        QTest::newRow("one line") << header;
        QTest::newRow("only blanks") << QStringLiteral(" \n\t\n\r\n   ");
        QString many = header;
        // Each of the 20,000 lines carries a shop name, a barcode and a date, so every matching
        // step sees many candidates.
        for (int i = 0; i < 20000; ++i) many += QStringLiteral("Ligne %1 Auchan - code-barre 3017620422003 Date limite : 1/1/27\n").arg(i);
        QTest::newRow("thousands of lines") << many;
        QTest::newRow("garbage") << header + garbage(50000, 1);
        QTest::newRow("garbage without header") << garbage(50000, 2);
        // One 100,000-digit line is followed by a price line whose number is equally long.
        QTest::newRow("a line of 100,000 characters") << header + QString(100000, QLatin1Char('7')) + QStringLiteral("\nPrix : ") +
                                                          QString(100000, QLatin1Char('9')) + QStringLiteral("€\n");
        QTest::newRow("dashes only") << header + QString(100000, QLatin1Char('-'));
    }
    void everyShape()
    {
        QFETCH(QString, text);
        // All four parsers read the same split lines, with Vintolia run both as a daily deal and
        // not.
        const QStringList lines = splitSheetLines(text);
        const SheetContext c = test::sheetContext(QStringLiteral("Forme"));
        for (const SheetRow &row : {parseMakerSheet(lines, c), parseVintoliaSheet(lines, c, false), parseVintoliaSheet(lines, c, true),
                                    parseQuarmelSheet(lines, c)}) {
            for (int i = 0; i < SheetRow::kFieldCount; ++i) {
                const int w = SheetRow::width(SheetField(i));
                // A width of zero or less is treated as no limit; any other field's text must fit
                // its width.
                if (w > 0) QVERIFY(row.text(SheetField(i)).size() <= w);
            }
        }
        const SheetRow maker = parseMakerSheet(lines, c);
        QVERIFY(maker.value(SheetField::DateLimite).toDate().isValid());
        // Whatever the input, the Maker row has a valid DateLimite and either a price or the
        // bonPlan flag.
        QVERIFY(maker.isSet(SheetField::PrixEuro) || maker.bonPlan);

        // Through the import into real tables: saved, or refused with a message.
        test::CaptureWorkspace cw;
        for (OfferSite site : {OfferSite::Maker, OfferSite::Principal, OfferSite::Secondary}) {
            const ImportOutcome o = importSheetText(cw.ws, text, {site, QStringLiteral("Forme %1").arg(int(site)), false});
            // Each import either saves or gives a refusal message, never both and never neither.
            QVERIFY(o.saved != !o.refusal.isEmpty());
        }
    }

    void hugeNumbersAreNoNumbers()
    {
        // A price beyond what a number can hold reads as no number: 0 and "0".
        QStringList lines{QStringLiteral("Fiche créée le")};
        while (lines.size() < 13) lines << QString();
        lines << QStringLiteral("Prix : ") + QString(400, QLatin1Char('9')) + QStringLiteral("€");
        const SheetRow row = parseMakerSheet(lines, test::sheetContext(QStringLiteral("X")));
        // PrixIndi keeps the digits as text, while PrixEuro reads 0 and PrixFranc reads "0".
        QCOMPARE(row.text(SheetField::PrixIndi).left(20), QStringLiteral("Prix indicatif : 999"));
        QCOMPARE(row.value(SheetField::PrixEuro).toDouble(), 0.0);
        QCOMPARE(row.text(SheetField::PrixFranc), QStringLiteral("0"));
    }
};

KERBO_TEST(TestParserRobustness)
#include "tst_robustness.moc"
