/*
 * Unit tests of the GMI functions, called directly on a temporary work folder. They cover the
 * product type taken from a shelf name, the length condition read from an offer text, the text
 * built from four part tables, the row draws, the parameters of the current product, the opening
 * of the tables with the messages for missing or unreadable ones, and the help lines. The Fixture
 * makes the work folder with its "sor" and "tables" folders and a Workspace over it, and
 * writeTable writes a part table as the program finds it at start. Every test that generates text
 * first checks that gmi::openPartTables returns an empty message, then passes gmi::readPartTables
 * to gmi::generate with a seeded generator.
 */
#include "TempWorkDir.h"
#include "TestMain.h"
#include "common/Doubles.h"
#include "letters/Gmi.h"
#include "store/Fields.h"
#include "store/Schemas.h"
#include "workspace/Workspace.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>
#include <map>
#include <memory>

using namespace kerbo;

namespace {

// Members are built in declaration order, so `dir` exists before `fakes` uses its path. The
// Workspace is made in the body once the folders exist, and is destroyed first.
struct Fixture {
    Fixture()
    {
        dir.mkdir(QStringLiteral("sor"));
        dir.mkdir(QStringLiteral("tables"));
        ws = std::make_unique<Workspace>(dir.path(), fakes.services());
    }
    // Table n with the given rows, written and closed, as the program finds it at start.
    void writeTable(int n, const QList<gmi::PartRow> &rows)
    {
        Table &t = ws->sor(n);
        // Created and opened, each row posted, then closed, so that a later open reads the file
        // from disk.
        t.create();
        t.open();
        for (const gmi::PartRow &r : rows) {
            t.append();
            // The three parts of a row go into the three part columns, in order.
            t.setValue(field::GmiList1, r[0]);
            t.setValue(field::GmiList2, r[1]);
            t.setValue(field::GmiList3, r[2]);
            t.post();
        }
        t.close();
    }
    // Ten rows, each part telling its table, column and row: "2b7" is sor2's LISTE2, row 7.
    void writeNumberedTables(const QList<int> &tables = {1, 2, 3, 4})
    {
        for (int n : tables) {
            QList<gmi::PartRow> rows;
            // For example, table 2 gives rows "2a1 2b1 2c1" through "2a10 2b10 2c10".
            for (int r = 1; r <= 10; ++r)
                rows << gmi::PartRow{QStringLiteral("%1a%2").arg(n).arg(r), QStringLiteral("%1b%2").arg(n).arg(r),
                                     QStringLiteral("%1c%2").arg(n).arg(r)};
            writeTable(n, rows);
        }
    }
    QString sorFile(int n) const { return dir.file(QStringLiteral("sor/sor%1.dbf").arg(n)); }

    test::TempWorkDir dir;
    FakeServices fakes{dir.file(QStringLiteral("pdf"))};
    std::unique_ptr<Workspace> ws;
};

// Builds a length condition from UTF-8 C strings: number, unit, bound and the short form, which
// defaults to empty.
gmi::LengthCondition length(const char *number, const char *unit, const char *bound, const char *few = "")
{
    return {QString::fromUtf8(number), QString::fromUtf8(unit), QString::fromUtf8(bound), QString::fromUtf8(few)};
}

} // namespace

// Registered so that these types can be used as QTest data columns and read back with QFETCH.
Q_DECLARE_METATYPE(kerbo::gmi::LengthCondition)
Q_DECLARE_METATYPE(kerbo::gmi::Parameters)

class TestGmi : public QObject {
    Q_OBJECT
private slots:
    void productType_data()
    {
        QTest::addColumn<QString>("shelf");
        QTest::addColumn<QString>("type");
        auto row = [](const char *shelf, const char *type) {
            QTest::newRow(shelf) << QString::fromUtf8(shelf) << QString::fromUtf8(type);
        };
        row("Rayon Frais", "produit frais");
        row("Biscuits", "biscuit");
        row("Conserves de légumes", "produit de conserves de légume");
        // "rayon" inside the name is part of it: the table's entry is reached, capitals or not.
        row("magasin bio naturalia (rayon frais)", "spécialité bio");
        row("Magasin Bio Naturalia (Rayon Frais)", "spécialité bio");
        row("poisson", "produit de poisson");
        // "poisson ls" has an entry of its own, different from "poisson".
        row("poisson ls", "poisson");
        row("Rayon alcool", "produit alcoolisé");
        row("surgelés", "produit surgelé");
        row("Pâtes", "sorte de pâtes");
        row("Biscuits apéritifs", "biscuit pour apéritif");
        row("Parfumeries, pharmacies", "produit de parfumerie");
        // The bare word "rayon" and an empty shelf both give "produit de " with nothing after it.
        row("rayon", "produit de ");
        row("", "produit de ");
        // Only A to Z are folded: a capital accented letter keeps the text out of the table.
        row("PÂTES", "produit de pÂte");
    }
    void productType()
    {
        QFETCH(QString, shelf);
        QFETCH(QString, type);
        QCOMPARE(gmi::productType(shelf), type);
    }

    void unreadableShelf()
    {
        // The type used when the shelf cannot be read: "produit de " followed by seven blanks,
        // which differs from the bare "produit de " of an empty shelf.
        QCOMPARE(gmi::unreadableShelfType(), QStringLiteral("produit de ") + QString(7, QLatin1Char(' ')));
    }

    void lengthCondition_data()
    {
        QTest::addColumn<QString>("offer");
        QTest::addColumn<gmi::LengthCondition>("boxes");
        QTest::addColumn<QString>("said");
        auto row = [](const char *offer, gmi::LengthCondition c, const char *said) {
            QTest::newRow(offer) << QString::fromUtf8(offer) << c << QString::fromUtf8(said);
        };
        row("Rédigez un texte de 10 lignes minimum", length("10", "lignes", "minimum"), "10 lignes minimum");
        // With no bound in the text, "maximum" is assumed.
        row("150 mots", length("150", "mots", "maximum"), "150 mots maximum");
        row("entre 5 et 10 lignes", length(" 10", "lignes", "maximum"), " 10 lignes maximum");
        row("5 lignes", length("5", "lignes", "maximum"), "5 lignes maximum");
        // Only the eleven characters from the first digit count.
        row("20 mots minimum, 300 mots maximum", length("20", "mots", "maximum"), "20 mots maximum");
        row("de 20 à 300 mots", length("300", "mots", "maximum"), "300 mots maximum");
        row("Texte de 1234567 lignes", length("567", "lignes", "maximum"), "567 lignes maximum");
        // With no unit, text() still joins the three boxes with single blanks, which leaves two
        // blanks between "12" and "maximum".
        row("12", length("12", "", "maximum"), "12  maximum");
        row("", length("", "", "", "quelques lignes"), "quelques lignes");
        row("pas de longueur 10 mots", length("", "", "", "quelques lignes"), "quelques lignes");
        row("écrire quelques lignes", length("", "", "", "quelques lignes"), "quelques lignes");
        // No number to state: the short form, the other boxes empty.
        row("en mots maximum", length("", "", "", "quelques lignes"), "quelques lignes");
        // Markers are case-sensitive.
        row("10 Lignes Minimum", length("10", "", "maximum"), "10  maximum");
    }
    // text() joins number, unit and bound when a number is present, and otherwise gives the short
    // form alone.
    void lengthCondition()
    {
        QFETCH(QString, offer);
        QFETCH(gmi::LengthCondition, boxes);
        QFETCH(QString, said);
        const gmi::LengthCondition c = gmi::lengthCondition(offer);
        QCOMPARE(c, boxes);
        QCOMPARE(c.text(), said);
    }

    // With ten equal rows every draw gives the same parts: the four sentences as they are built.
    void fourSentences_data()
    {
        // Each table holds ten identical rows, so every draw gives "na nb nc". The expected text
        // shows where the boxes go: the name after table 1, "votre" and the type after table 3,
        // and the length between the second and third parts of table 4.
        QTest::addColumn<gmi::Parameters>("parameters");
        QTest::addColumn<QString>("text");
        QTest::newRow("length") << gmi::Parameters{QStringLiteral("Lait bio"), QStringLiteral("produit frais"),
                                                   length("10", "lignes", "minimum")}
                                << QStringLiteral("1a 1b 1c Lait bio 2a 2b 2c 3a 3b 3c "
                                                  "votre produit frais 4a 4b 10 lignes minimum 4c");
        QTest::newRow("few lines") << gmi::Parameters{QStringLiteral("Yaourt"), QStringLiteral("yahourt"),
                                                      length("", "", "", "quelques lignes")}
                                   << QStringLiteral("1a 1b 1c Yaourt 2a 2b 2c 3a 3b 3c votre yahourt 4a 4b quelques lignes 4c");
        // The boxes as the user changed them: the fourth one only counts when it says exactly so.
        QTest::newRow("edited") << gmi::Parameters{QString(), QStringLiteral("biscuit"),
                                                   length("5", "mots", "maximum", "Quelques lignes")}
                                << QStringLiteral("1a 1b 1c  2a 2b 2c 3a 3b 3c votre biscuit 4a 4b 5 mots maximum 4c");
    }
    void fourSentences()
    {
        QFETCH(gmi::Parameters, parameters);
        QFETCH(QString, text);
        Fixture f;
        for (int n = 1; n <= 4; ++n) {
            const QString p = QString::number(n);
            f.writeTable(n, QList<gmi::PartRow>(10, gmi::PartRow{p + u'a', p + u'b', p + u'c'}));
        }
        QCOMPARE(gmi::openPartTables(*f.ws), QString());
        // The seed cannot change the result here, since all rows are equal.
        QRandomGenerator random(19);
        QCOMPARE(gmi::generate(gmi::readPartTables(*f.ws), parameters, random), text);
    }

    // Every row present is as likely as any other, every part drawn on its own.
    void rowsEquallyLikely()
    {
        Fixture f;
        f.writeNumberedTables();
        QCOMPARE(gmi::openPartTables(*f.ws), QString());
        const gmi::PartTables tables = gmi::readPartTables(*f.ws);
        const gmi::Parameters parameters{QStringLiteral("P"), QStringLiteral("t"), length("", "", "", "quelques lignes")};
        QRandomGenerator random(20260419);
        std::map<int, int> rows;
        int sameRowInSentence = 0;
        // Each text draws twelve parts from rows 1 to 10. Over 2000 runs that is 24000 draws, or
        // 2400 per row, and the tolerance of expected / 8 allows 300 either way.
        const int runs = 2000;
        // Matches a numbered part such as "2b7": table digit, column letter, row number.
        static const QRegularExpression part(QStringLiteral("^([1-4])([abc])(\\d+)$"));
        for (int i = 0; i < runs; ++i) {
            QMap<QString, int> rowOf; // "2b" → row drawn
            for (const QString &word : gmi::generate(tables, parameters, random).split(u' ')) {
                const auto m = part.match(word);
                // Words that are not parts, such as "P", "votre", "t", "quelques" and "lignes",
                // are skipped.
                if (!m.hasMatch()) continue;
                ++rows[m.captured(3).toInt()];
                rowOf[m.captured(1) + m.captured(2)] = m.captured(3).toInt();
            }
            // Twelve distinct table and column pairs per text: each part is drawn once.
            QCOMPARE(rowOf.size(), 12);
            // If 1a and 1b are drawn independently, they share a row with probability 1/10, about
            // 200 times in 2000 runs. The bounds are 100 and 333.
            if (rowOf[QStringLiteral("1a")] == rowOf[QStringLiteral("1b")]) ++sameRowInSentence;
        }
        // All ten rows were drawn at least once.
        QCOMPARE(int(rows.size()), 10);
        const int expected = runs * 12 / 10;
        for (const auto &[row, count] : rows)
            QVERIFY2(qAbs(count - expected) < expected / 8, qPrintable(QStringLiteral("row %1: %2").arg(row).arg(count)));
        // Independent parts share a row about one time in ten.
        QVERIFY2(sameRowInSentence > runs / 20 && sameRowInSentence < runs / 6, qPrintable(QString::number(sameRowInSentence)));
    }

    // Rows the user added or removed are drawn as they are; an empty table gives empty parts.
    void rowsPresent()
    {
        Fixture f;
        f.writeNumberedTables({1, 2, 4});
        // Table 3 exists but has no rows.
        f.writeTable(3, {});
        QCOMPARE(gmi::openPartTables(*f.ws), QString());
        gmi::PartTables tables = gmi::readPartTables(*f.ws);
        // The tables are indexed from 0, so tables[0] is sor1 and tables[2] is the empty sor3.
        QCOMPARE(tables[0].size(), 10);
        QCOMPARE(tables[2].size(), 0);
        // Table 2 is replaced in memory by a single row, so generate must draw from the tables
        // passed in, whatever the files hold.
        tables[1] = {gmi::PartRow{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")}};
        QRandomGenerator random(3);
        const QString text = gmi::generate(tables, {QStringLiteral("P"), QStringLiteral("t"), length("", "", "", "quelques lignes")}, random);
        // After "x y z", the empty table gives three empty parts, so four blanks separate "z" from
        // "votre".
        QVERIFY2(text.contains(QLatin1String(" P x y z    votre t 4a")), qPrintable(text));
    }

    // The sheet's boxes come from the current offer; without one they are those of a missing
    // shelf and length.
    void parametersOfOffer()
    {
        Fixture f;
        Table &produits = f.ws->produits();
        // Before the products table exists, no shelf can be read, so the type is the unreadable
        // one.
        QCOMPARE(gmi::parametersOf(produits).productType, gmi::unreadableShelfType());
        produits.create();
        produits.open();
        produits.append();
        produits.setValue(field::ProductName, QStringLiteral("Lait bio"));
        produits.setValue(field::Department, QStringLiteral("Rayon Frais"));
        produits.setValue(field::Offer2, QStringLiteral("Rédigez un texte de 10 lignes minimum"));
        produits.post();
        const gmi::Parameters p = gmi::parametersOf(produits);
        QCOMPARE(p.productName, QStringLiteral("Lait bio"));
        QCOMPARE(p.productType, QStringLiteral("produit frais"));
        QCOMPARE(p.length, length("10", "lignes", "minimum"));
        produits.edit();
        // With the offer text and the shelf cleared, the length falls back to the short form and
        // the type to the bare "produit de ".
        produits.clearField(field::Offer2);
        produits.clearField(field::Department);
        produits.post();
        QCOMPARE(gmi::parametersOf(produits).length, length("", "", "", "quelques lignes"));
        QCOMPARE(gmi::parametersOf(produits).productType, QStringLiteral("produit de "));
    }

    // The tables that come with the program open and hold ten rows of three parts.
    void deliveredTables()
    {
        Fixture f;
        f.dir.seedDelivered();
        QCOMPARE(gmi::openPartTables(*f.ws), QString());
        const gmi::PartTables tables = gmi::readPartTables(*f.ws);
        for (const gmi::PartTable &t : tables) {
            QCOMPARE(t.size(), 10);
            for (const gmi::PartRow &r : t)
                for (const QString &part : r) QVERIFY(!part.trimmed().isEmpty());
        }
    }

    // One table missing or unreadable: a French message naming it, none left open, nothing
    // created or changed.
    void missingOrUnreadable_data()
    {
        QTest::addColumn<int>("table");
        // An empty content means the file is deleted and not replaced.
        QTest::addColumn<QByteArray>("content"); // empty: no file
        QTest::addColumn<QString>("why");
        QTest::newRow("missing") << 3 << QByteArray() << QStringLiteral("le fichier n'existe pas.");
        // Bytes that are not a dBase table. No reason text is checked for this case.
        QTest::newRow("not a table") << 2 << QByteArray("pas une table dBase") << QString();
        QTest::newRow("first missing") << 1 << QByteArray() << QStringLiteral("le fichier n'existe pas.");
    }
    void missingOrUnreadable()
    {
        QFETCH(int, table);
        QFETCH(QByteArray, content);
        QFETCH(QString, why);
        Fixture f;
        f.writeNumberedTables();
        QFile::remove(f.sorFile(table));
        if (!content.isEmpty()) f.dir.write(QStringLiteral("sor/sor%1.dbf").arg(table), content);
        QMap<int, QByteArray> before;
        // A copy of all four files, to show afterwards that opening changed none of them.
        for (int n = 1; n <= 4; ++n) before[n] = f.dir.read(QStringLiteral("sor/sor%1.dbf").arg(n));

        const QString message = gmi::openPartTables(*f.ws);
        // The table's name in the message uses the platform's path separators.
        const QString name = QDir::toNativeSeparators(QStringLiteral("sor/sor%1.dbf").arg(table));
        QVERIFY2(message.startsWith(QStringLiteral("La table %1 du GMI est absente ou illisible : ").arg(name)),
                 qPrintable(message));
        QVERIFY(message.endsWith(QStringLiteral("Le programme va s'arrêter.")));
        if (!why.isEmpty()) QVERIFY2(message.contains(why), qPrintable(message));
        for (int n = 1; n <= 4; ++n) {
            // No table is left open, including those opened before the failing one.
            QVERIFY(!f.ws->sor(n).isOpen());
            QCOMPARE(f.dir.read(QStringLiteral("sor/sor%1.dbf").arg(n)), before[n]);
        }
        // Opening does not create a missing table.
        QCOMPARE(QFileInfo::exists(f.sorFile(table)), !content.isEmpty());
    }

    // A table whose columns are not the three parts is refused by name.
    void wrongColumns()
    {
        Fixture f;
        f.writeNumberedTables({1, 2, 3});
        // The sor4 schema, but with LISTE1 and a foreign column instead of the three parts. The
        // message must name a missing part column.
        TableSchema other = schemas::sor(4);
        other.fields = {{field::GmiList1, FieldType::Text, 50}, {QStringLiteral("AUTRE"), FieldType::Text, 50}};
        // Created directly through Table, beside the Workspace.
        Table(other, f.dir.path()).create();
        const QString message = gmi::openPartTables(*f.ws);
        QVERIFY2(message.contains(QDir::toNativeSeparators(QStringLiteral("sor/sor4.dbf"))), qPrintable(message));
        QVERIFY2(message.contains(field::GmiList2), qPrintable(message));
        for (int n = 1; n <= 4; ++n) QVERIFY(!f.ws->sor(n).isOpen());
    }

    void helpPanel()
    {
        const QStringList &lines = gmi::helpLines();
        // The help text is 25 lines, with these lines blank and these ending in a blank where the
        // text wraps.
        QCOMPARE(lines.size(), 25);
        QCOMPARE(lines.at(0), QStringLiteral("Aide sur le GMI (Générateur de Motifs d'Insatisfaction)"));
        QVERIFY(lines.at(2).startsWith(QLatin1String("Le GMI  vous permet")));
        QCOMPARE(lines.at(22), QStringLiteral(" ODR."));
        for (int empty : {1, 4, 7, 10, 12, 15, 18, 20, 23, 24}) QVERIFY2(lines.at(empty).isEmpty(), qPrintable(QString::number(empty)));
        // Lines that wrap onto the next one end with their blank.
        for (int wrapped : {2, 3, 5, 8, 13, 16, 21}) QVERIFY(lines.at(wrapped).endsWith(u' '));
    }
};

KERBO_TEST(TestGmi)
#include "tst_gmi.moc"
