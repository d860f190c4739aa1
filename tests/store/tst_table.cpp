/*
 * Exercises Table directly on files created in a fresh TempWorkDir. It covers creating a table
 * from a schema, ordering through named indexes, text filters, lookups ignoring case or by prefix,
 * editing states, typed values, bulk copy between tables, and dBASE files. Most tests call
 * create() and then open() before touching a row. They read results through the row cursor (first,
 * next, eof, text, integer) or through the read-only query(). The sqlite3 shell, a stored data
 * file and raw file bytes are used to check the files from outside the class.
 */
#include "TempWorkDir.h"
#include "TestMain.h"
#include "store/Filter.h"
#include "store/Schemas.h"
#include "store/Table.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>

using namespace kerbo;

class TestTable : public QObject {
    Q_OBJECT

    static void addSheet(Table &t, const QString &name, int interest = 10, const QString &shelf = QString())
    {
        t.append();
        t.setValue(QStringLiteral("NomProduit"), name);
        t.setValue(QStringLiteral("Interet"), interest);
        t.setValue(QStringLiteral("Rayon"), shelf);
        t.post();
    }
    static QStringList names(Table &t, const QString &field = QStringLiteral("NomProduit"))
    {
        QStringList out;
        // Walks from first to eof in the view's current index and filter, so the list is exactly
        // what the view shows. The cursor is left past the last row.
        for (t.first(); !t.eof(); t.next()) out << t.text(field);
        return out;
    }

private slots:
    void createsTheFileWithTheFieldsInOrder()
    {
        test::TempWorkDir dir;
        Table t(schemas::produits(), dir.path());
        QVERIFY(!t.exists());
        t.create();
        QVERIFY(t.exists());
        t.open();
        // The produits schema gives 35 fields, with NomProduit first and width 100 and an
        // autonumber third.
        QCOMPARE(t.fields().size(), 35);
        QCOMPARE(t.fields().first().name, QStringLiteral("NomProduit"));
        QCOMPARE(t.fields()[2].type, FieldType::AutoNumber);
        QCOMPARE(t.fields()[0].width, 100);
        // Fields are found whatever the case of their names; an absent one is -1.
        QCOMPARE(t.findField(QStringLiteral("nomproduit")), 0);
        QCOMPARE(t.findField(QStringLiteral("NOMPRODUIT")), 0);
        QCOMPARE(t.findField(QStringLiteral("PasUnChamp")), -1);
        QVERIFY(!t.hasField(QStringLiteral("PasUnChamp")));
        // After close, ensureOpen reopens the table, and the lookup of a field by name still
        // ignores case.
        t.close();
        t.ensureOpen();
        QVERIFY(t.isOpen());
        t.ensureOpen(); // already open: nothing happens
        QCOMPARE(t.findField(QStringLiteral("nomProduit")), 0);
        t.close();
        // readable by the sqlite3 shell, with no journal left beside it
        QProcess p;
        // table_info prints one line per column, so 35 lines confirm the stored file has every
        // field.
        p.start(QStringLiteral("sqlite3"), {dir.file(QStringLiteral("tables/produits.db")), QStringLiteral("PRAGMA table_info(Produits);")});
        QVERIFY(p.waitForFinished());
        QCOMPARE(p.readAllStandardOutput().count('\n'), 35);
        // After close, tables holds only produits.db, with no journal file beside it.
        QCOMPARE(QDir(dir.file(QStringLiteral("tables"))).entryList(QDir::Files), QStringList{QStringLiteral("produits.db")});
    }

    // NumOrdre counts from 1: A gets 1 and B gets 2. B is then removed, and C still gets 3, not 2.
    // Setting NumOrdre by hand throws; edit() succeeded first, so cancel ends that edit.
    void autonumberIsOneMoreThanTheHighestEverAssigned()
    {
        test::TempWorkDir dir;
        Table t(schemas::produits(), dir.path());
        t.create();
        t.open();
        addSheet(t, QStringLiteral("A"));
        addSheet(t, QStringLiteral("B"));
        QCOMPARE(t.integer(QStringLiteral("NumOrdre")), 2);
        t.remove();
        addSheet(t, QStringLiteral("C"));
        QCOMPARE(t.integer(QStringLiteral("NumOrdre")), 3);
        QVERIFY_THROWS_EXCEPTION(StoreError, t.edit(), t.setValue(QStringLiteral("NumOrdre"), 9));
        t.cancel();
    }

    // Interests of 5, 20 and 1 are added with names in mixed case, to show each index's order.
    void indexesOrderTheView()
    {
        test::TempWorkDir dir;
        Table t(schemas::produits(), dir.path());
        t.create();
        t.open();
        addSheet(t, QStringLiteral("banane"), 5);
        addSheet(t, QStringLiteral("Abricot"), 20);
        addSheet(t, QStringLiteral("cerise"), 1);
        QCOMPARE(names(t), (QStringList{"Abricot", "banane", "cerise"})); // key, binary order
        t.setIndexName(QStringLiteral("idxnomproduit"));                   // name ignoring case
        QCOMPARE(names(t), (QStringList{"Abricot", "banane", "cerise"}));
        t.setIndexName(QStringLiteral("idxNumOrdre"));
        // idxNumOrdre runs from highest to lowest: cerise 3, Abricot 2, banane 1.
        QCOMPARE(names(t), (QStringList{"cerise", "Abricot", "banane"}));
        t.setIndexName(QStringLiteral("idxInteret"));
        // idxInteret also runs from highest to lowest: Abricot 20, banane 5, cerise 1.
        QCOMPARE(names(t), (QStringList{"Abricot", "banane", "cerise"}));
        // An unknown index name throws and leaves the previous index in place.
        QVERIFY_THROWS_EXCEPTION(StoreError, t.setIndexName(QStringLiteral("nope")));
        QCOMPARE(t.indexName(), QStringLiteral("idxInteret"));
    }

    // The rows are A "Rayon frais", B "Frais", C "RAYON FRAIS" and D "l'épicerie". With no star, =
    // is an exact match: only B. A trailing star matches a prefix, and ignoring case C joins A. In
    // the "and" row, Interet > 5 keeps A (10) but drops C (2). A doubled quote stands for one
    // quote inside the value.
    void filtersAndLocate_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("ignoreCase");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("exact") << "Rayon ='Frais'" << false << QStringList{"B"};
        QTest::newRow("prefix") << "Rayon ='Rayon frais*'" << false << QStringList{"A"};
        QTest::newRow("prefix ignoring case") << "Rayon ='rayon FRAIS*'" << true << QStringList{"A", "C"};
        QTest::newRow("and") << "Rayon ='Rayon*' and Interet > '5'" << true << QStringList{"A"};
        QTest::newRow("differs") << "Rayon <> 'Frais'" << false << QStringList{"A", "C", "D"};
        QTest::newRow("quote inside") << "Rayon = 'l''épicerie'" << false << QStringList{"D"};
    }
    void filtersAndLocate()
    {
        QFETCH(QString, filter);
        QFETCH(bool, ignoreCase);
        QFETCH(QStringList, expected);
        test::TempWorkDir dir;
        Table t(schemas::produits(), dir.path());
        t.create();
        t.open();
        addSheet(t, QStringLiteral("A"), 10, QStringLiteral("Rayon frais"));
        addSheet(t, QStringLiteral("B"), 3, QStringLiteral("Frais"));
        addSheet(t, QStringLiteral("C"), 2, QStringLiteral("RAYON FRAIS"));
        addSheet(t, QStringLiteral("D"), 2, QStringLiteral("l'épicerie"));
        t.setFilter(filter);
        t.setFilterIgnoreCase(ignoreCase);
        t.setFiltered(true);
        QCOMPARE(names(t), expected);
        // recordCount counts only the rows that pass the filter.
        QCOMPARE(t.recordCount(), expected.size());
    }

    // A date field added by an upgrade, and a term on the first of two fields that has a value.
    void firstFieldWithAValue_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("expected");
        // ifnull takes DateRelance when it is set, else DateEnvoi, with dates as dd/mm/yyyy. A
        // gives 10/01, B 02/03, C 01/02 and D 01/03. So A and C are before 01/03/2008, and D,
        // being equal, is not.
        QTest::newRow("reminded, else sent") << "ifnull(DateRelance,DateEnvoi) <'01/03/2008'" << QStringList{"A", "C"};
        QTest::newRow("spaced, any case") << "IFNULL( DateRelance , DateEnvoi ) >= '01/03/2008'" << QStringList{"B", "D"};
        // The plain term also requires an empty refund date, which drops C.
        QTest::newRow("with a plain term") << "DateRembours ='' and ifnull(DateRelance,DateEnvoi) <'01/03/2008'"
                                           << QStringList{"A"};
    }
    void firstFieldWithAValue()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, expected);
        test::TempWorkDir dir;
        Table t(schemas::rembours3(), dir.path());
        t.create();
        // The field is added after create and before open; it becomes the last field, as the next
        // check shows.
        t.addField({QStringLiteral("DateRelance"), FieldType::Date, 0});
        t.open();
        QCOMPARE(t.fields().last().type, FieldType::Date);
        // key, sent, reminded, refunded
        const struct {
            const char *key;
            QDate sent, reminded, refunded;
        } rows[] = {{"A", QDate(2008, 1, 10), QDate(), QDate()},
                    {"B", QDate(2008, 1, 10), QDate(2008, 3, 2), QDate()},
                    {"C", QDate(2008, 2, 1), QDate(), QDate(2008, 4, 1)},
                    {"D", QDate(2008, 3, 1), QDate(), QDate()}};
        QList<QVariantList> stored;
        for (const auto &r : rows) {
            t.append();
            t.setValue(QStringLiteral("NomRembours"), QString::fromLatin1(r.key));
            t.setValue(QStringLiteral("DateEnvoi"), r.sent);
            if (r.reminded.isValid()) t.setValue(QStringLiteral("DateRelance"), r.reminded);
            if (r.refunded.isValid()) t.setValue(QStringLiteral("DateRembours"), r.refunded);
            t.post();
            // Each stored row is kept as it was posted, so the same filter can be run on it in
            // memory below.
            stored << t.currentRow();
        }
        t.setFilter(filter);
        t.setFiltered(true);
        QCOMPARE(names(t, QStringLiteral("NomRembours")), expected);
        // The same answer where the rows are read and compared in memory (dBASE tables).
        const QVector<FilterTerm> terms = parseFilter(filter);
        QStringList inMemory;
        for (const QVariantList &row : stored)
            if (filterMatches(terms, t.fields(), row, false)) inMemory << row.value(0).toString();
        QCOMPARE(inMemory, expected);
    }

    // A value without quotes is refused as soon as the filter is set. An unknown field is accepted
    // at setFilter and only fails once the filter is applied and read.
    void badFilterIsRefusedWithAMessage()
    {
        test::TempWorkDir dir;
        Table t(schemas::produits(), dir.path());
        t.create();
        t.open();
        QVERIFY_THROWS_EXCEPTION(StoreError, t.setFilter(QStringLiteral("Rayon = frais")));
        t.setFilter(QStringLiteral("Inconnu = 'x'"));
        QVERIFY_THROWS_EXCEPTION(StoreError, t.setFiltered(true), t.recordCount());
    }

    void locateIgnoringCaseAndByPrefix()
    {
        test::TempWorkDir dir;
        Table t(schemas::memoire(), dir.path());
        t.create();
        t.open();
        for (const char *n : {"Lessive Éclat", "Café moulu", "Lessive Bleue"}) {
            t.append();
            t.setValue(QStringLiteral("NomProduit"), QString::fromUtf8(n));
            t.post();
        }
        // The field name is also matched ignoring case.
        QVERIFY(t.locate(QStringLiteral("nomproduit"), QStringLiteral("CAFÉ MOULU"), Table::IgnoreCase));
        QCOMPARE(t.text(QStringLiteral("NomProduit")), QStringLiteral("Café moulu"));
        // Without IgnoreCase, the lookup compares the exact text, so the capitals do not match.
        QVERIFY(!t.locate(QStringLiteral("NomProduit"), QStringLiteral("CAFÉ MOULU")));
        // With Prefix, "lessive" matches both Lessive rows; the test expects Lessive Éclat.
        QVERIFY(t.locate(QStringLiteral("NomProduit"), QStringLiteral("lessive"), Table::IgnoreCase | Table::Prefix));
        QCOMPARE(t.text(QStringLiteral("NomProduit")), QStringLiteral("Lessive Éclat"));
        QVERIFY_THROWS_EXCEPTION(StoreError, t.locate(QStringLiteral("Absent"), QStringLiteral("x")));
    }

    void locateIgnoringCaseFoldsEveryLatinLetter()
    {
        // Every character of Latin-1 (and a few beyond, folded another way), between letters,
        // is found from its capital and only from it.
        test::TempWorkDir dir;
        // DEL is left out, as is ß, for the reason noted at its test. Each character sits between
        // "a" and "b", so it is tested inside a word.
        Table t(schemas::memoire(), dir.path());
        t.create();
        t.open();
        QList<QChar> chars;
        for (char16_t c = 0x20; c <= 0xFF; ++c)
            if (c != 0x7F && c != 0xDF) chars << QChar(c); // ß has no one-letter capital
        for (char16_t c : {u'Œ', u'œ', u'Ÿ', u'Σ', u'ς', u'ſ'}) chars << QChar(c);
        // All the inserts are made in one transaction, committed before the lookups.
        t.beginTransaction();
        for (QChar c : chars) {
            t.append();
            t.setValue(QStringLiteral("NomProduit"), QStringLiteral("a") + c + QStringLiteral("b"));
            t.post();
        }
        t.commitTransaction();
        for (QChar c : chars) {
            const QString wanted = QStringLiteral("a") + c + QStringLiteral("b");
            // Each row must be found from its uppercase form, and the row found must equal it
            // under case folding.
            QVERIFY2(t.locate(QStringLiteral("NomProduit"), wanted.toUpper(), Table::IgnoreCase), qPrintable(wanted));
            QCOMPARE(t.text(QStringLiteral("NomProduit")).toCaseFolded(), wanted.toCaseFolded());
        }
        // A name is not found by a name it begins with, nor finds a longer one.
        QVERIFY(!t.locate(QStringLiteral("NomProduit"), QStringLiteral("AÉ"), Table::IgnoreCase));
        QVERIFY(!t.locate(QStringLiteral("NomProduit"), QStringLiteral("AÉBC"), Table::IgnoreCase));
        // Texts that part in the middle of a character: é (C3 A9) and ê (C3 AA), É (C3 89).
        QVERIFY(t.locate(QStringLiteral("NomProduit"), QStringLiteral("aéb"), Table::IgnoreCase));
        QCOMPARE(t.text(QStringLiteral("NomProduit")), QStringLiteral("aÉb")); // the first of the two in the order
        QVERIFY(t.locate(QStringLiteral("NomProduit"), QStringLiteral("aêb"), Table::IgnoreCase));
        QCOMPARE(t.text(QStringLiteral("NomProduit")).toCaseFolded(), QStringLiteral("aêb"));
        // Œ, added outside Latin-1, is found from its capital too.
        QVERIFY(t.locate(QStringLiteral("NomProduit"), QStringLiteral("AŒB"), Table::IgnoreCase));
        QCOMPARE(t.text(QStringLiteral("NomProduit")), QStringLiteral("aŒb"));
    }

    void locateIgnoringCaseSeesEveryChange()
    {
        // A name looked for ignoring case is found after each way the column can change: by
        // this table, by a second connection, and after a rollback that brings a row back.
        test::TempWorkDir dir;
        Table t(schemas::memoire(), dir.path());
        t.create();
        t.open();
        const QString field = QStringLiteral("NomProduit");
        const auto add = [&](Table &table, const QString &name) {
            table.append();
            table.setValue(field, name);
            table.post();
        };
        add(t, QStringLiteral("Café moulu"));
        // Looked up before it exists, the name is not found.
        QVERIFY(!t.locate(field, QStringLiteral("THÉ VERT"), Table::IgnoreCase));

        add(t, QStringLiteral("Thé vert"));
        QVERIFY(t.locate(field, QStringLiteral("THÉ VERT"), Table::IgnoreCase));
        // After a rename, the new name is found and the old one no longer is.
        t.edit();
        t.setValue(field, QStringLiteral("Thé noir"));
        t.post();
        QVERIFY(t.locate(field, QStringLiteral("thé NOIR"), Table::IgnoreCase));
        QVERIFY(!t.locate(field, QStringLiteral("thé vert"), Table::IgnoreCase));

        {
            // The second connection is closed at the end of its block, before t looks up its row.
            Table other(schemas::memoire(), dir.path());
            other.open();
            add(other, QStringLiteral("Œufs frais"));
        }
        QVERIFY(t.locate(field, QStringLiteral("œUFS FRAIS"), Table::IgnoreCase));

        {
            Table other(schemas::memoire(), dir.path());
            other.open();
            add(other, QStringLiteral("Pain"));
        }
        // Inside the transaction, the removed row cannot be found ignoring case. The rollback
        // brings it back, and the lookup then finds it with its stored spelling.
        t.beginTransaction();
        QVERIFY(t.locate(field, QStringLiteral("Café moulu")));
        t.remove();
        QVERIFY(!t.locate(field, QStringLiteral("café MOULU"), Table::IgnoreCase));
        t.rollbackTransaction();
        QVERIFY(t.locate(field, QStringLiteral("café MOULU"), Table::IgnoreCase));
        QCOMPARE(t.text(field), QStringLiteral("Café moulu"));
    }

    void insertionsKeepTheViewInOrder_data()
    {
        QTest::addColumn<bool>("inTransaction");
        QTest::newRow("one write each") << false;
        QTest::newRow("in a transaction") << true;
    }
    void insertionsKeepTheViewInOrder()
    {
        // The view's list is kept up to date after each insertion rather than read again: it
        // must stay exactly what the engine's order gives.
        QFETCH(bool, inTransaction);
        test::TempWorkDir dir;
        Table t(schemas::produits(), dir.path());
        t.create();
        t.open();
        QRandomGenerator random(3);
        if (inTransaction) t.beginTransaction();
        // 120 random names mix number text, uppercased names with " Éclair", and names starting
        // with é, so case and accents are both in play. A refresh before each append checks that
        // reading the view again agrees with the list kept up to date.
        for (int i = 0; i < 120; ++i) {
            t.refresh();
            t.append();
            QString name = QString::number(random.bounded(100000));
            if (i % 3 == 0) name = name.toUpper() + QStringLiteral(" Éclair");
            if (i % 5 == 0) name = QStringLiteral("é") + name;
            t.setValue(QStringLiteral("NomProduit"), name);
            t.post();
            QCOMPARE(t.text(QStringLiteral("NomProduit")), name);
            // The engine's own order uses rowid as the tie-break. Every seventh row is compared at
            // each step to keep the loop short.
            const QList<QVariantList> order = t.query(QStringLiteral("SELECT NomProduit FROM Produits ORDER BY NomProduit, rowid"));
            QCOMPARE(t.recordCount(), int(order.size()));
            QCOMPARE(t.rowAt(t.recNo()).value(0), QVariant(name)); // the current row where it is
            for (int k = 0; k < order.size(); k += 7) QCOMPARE(t.rowAt(k).value(0).toString(), order[k].value(0).toString());
        }
        const auto inOrder = [&t] {
            const QList<QVariantList> order = t.query(QStringLiteral("SELECT NomProduit FROM Produits ORDER BY NomProduit, rowid"));
            if (t.recordCount() != order.size()) return false;
            for (int k = 0; k < order.size(); ++k)
                if (t.rowAt(k).value(0).toString() != order[k].value(0).toString()) return false;
            return true;
        };
        // A row without a name goes first; the rows after it still find their place.
        t.append();
        t.setValue(QStringLiteral("Rayon"), QStringLiteral("sans nom"));
        t.post();
        for (const char *name : {"Bb", "aa", "ÉCLAIR"}) {
            t.append();
            t.setValue(QStringLiteral("NomProduit"), QString::fromUtf8(name));
            t.post();
        }
        QVERIFY(inOrder());
        // The row without a name sorts first, with a null value.
        QCOMPARE(t.rowAt(0).value(0), QVariant());
        // An edit keeps the row's place unless its key changes.
        t.moveTo(40);
        t.edit();
        t.setValue(QStringLiteral("Rayon"), QStringLiteral("Rayon frais"));
        t.post();
        QVERIFY(inOrder());
        // Only Rayon changed, so the row stays at position 40.
        QCOMPARE(t.recNo(), 40);
        t.edit();
        t.setValue(QStringLiteral("NomProduit"), QStringLiteral("zzz dernier"));
        t.post();
        QVERIFY(inOrder());
        // Renaming the key moves the row, and the cursor follows it.
        QCOMPARE(t.rowAt(t.recNo()).value(0).toString(), QStringLiteral("zzz dernier"));
        if (inTransaction) t.commitTransaction();
        // Another program's row is seen at the next refresh outside a transaction.
        {
            Table other(schemas::produits(), dir.path());
            other.open();
            other.append();
            other.setValue(QStringLiteral("NomProduit"), QStringLiteral("0 premier"));
            other.post();
        }
        t.refresh();
        // 120 random rows, 1 without a name, 3 named, and 1 from the other connection make 125.
        QCOMPARE(t.recordCount(), 125);
        QCOMPARE(t.rowAt(1).value(0).toString(), QStringLiteral("0 premier")); // after the row without a name
    }

    // On an empty table, edit() starts an insertion. 130 characters are cut to the field's width
    // of 120. insert followed by remove abandons the new row. cancel restores the stored text.
    // setValue with no edit in progress throws.
    void editingRules()
    {
        test::TempWorkDir dir;
        Table t(schemas::phrase1(), dir.path());
        t.create();
        t.open();
        t.edit(); // an empty table starts an insertion
        QCOMPARE(t.state(), Table::State::Insert);
        t.setValue(QStringLiteral("Phrase1"), QString(130, QLatin1Char('x')));
        QCOMPARE(t.text(QStringLiteral("Phrase1")).size(), 120); // cut to the width
        t.post();
        QCOMPARE(t.recordCount(), 1);
        t.insert();
        t.remove(); // abandons the insertion
        QCOMPARE(t.recordCount(), 1);
        t.edit();
        t.setValue(QStringLiteral("Phrase1"), QStringLiteral("autre"));
        t.cancel();
        QCOMPARE(t.text(QStringLiteral("Phrase1")).size(), 120);
        QVERIFY_THROWS_EXCEPTION(StoreError, t.setValue(QStringLiteral("Phrase1"), QStringLiteral("hors édition")));
    }

    // Text is parsed by field type: dates as dd/mm/yyyy and money with a decimal comma. Text that
    // does not parse throws. Identif is not in this schema (it is added by hand further on), so
    // setting it throws.
    void typedValuesAndRefusals()
    {
        test::TempWorkDir dir;
        Table t(schemas::produits(), dir.path());
        t.create();
        t.open();
        t.append();
        t.setValue(QStringLiteral("NomProduit"), QStringLiteral("X"));
        t.setValue(QStringLiteral("DateLimite"), QStringLiteral("31/12/2026"));
        t.setValue(QStringLiteral("PrixEuro"), QStringLiteral("2,50"));
        QVERIFY_THROWS_EXCEPTION(StoreError, t.setValue(QStringLiteral("DateLimite"), QStringLiteral("bientôt")));
        QVERIFY_THROWS_EXCEPTION(StoreError, t.setValue(QStringLiteral("Interet"), QStringLiteral("dix")));
        QVERIFY_THROWS_EXCEPTION(StoreError, t.setValue(QStringLiteral("Identif"), QStringLiteral("x")));
        QImage img(10, 5, QImage::Format_RGB32);
        img.fill(Qt::white);
        t.setPicture(QStringLiteral("ImageGencod"), img);
        t.post();
        t.close();
        t.open();
        // After close and reopen the values come back typed; the picture keeps its 10×5 size.
        QCOMPARE(t.date(QStringLiteral("DateLimite")), QDate(2026, 12, 31));
        QCOMPARE(t.text(QStringLiteral("DateLimite")), QStringLiteral("31/12/2026"));
        QCOMPARE(t.money(QStringLiteral("PrixEuro")), 2.5);
        QCOMPARE(t.picture(QStringLiteral("ImageGencod")).size(), QSize(10, 5));
        // An amount reads back whole, cents included, however large.
        for (const auto &[value, text] : {std::pair{2.5, "2,5"}, {123456.78, "123456,78"}, {1500000.0, "1500000"}}) {
            t.edit();
            t.setValue(QStringLiteral("PrixEuro"), value);
            t.post();
            QCOMPARE(t.text(QStringLiteral("PrixEuro")), QString::fromLatin1(text));
        }
    }

    // A second A breaks the unique name, so post throws. The row stays in Insert state so it can
    // be corrected or cancelled, and cancel leaves one row.
    void duplicateKeyIsAnErrorAndTheRowStaysInEdition()
    {
        test::TempWorkDir dir;
        Table t(schemas::produits(), dir.path());
        t.create();
        t.open();
        addSheet(t, QStringLiteral("A"));
        t.append();
        t.setValue(QStringLiteral("NomProduit"), QStringLiteral("A"));
        QVERIFY_THROWS_EXCEPTION(StoreError, t.post());
        QCOMPARE(t.state(), Table::State::Insert);
        t.cancel();
        QCOMPARE(t.recordCount(), 1);
    }

    void bulkCopyAppendUpdateAndMissingIdentif()
    {
        test::TempWorkDir dir;
        Table src(schemas::produits(), dir.path());
        src.create();
        src.open();
        // Identif is added to the source only, which makes the copies below meet a field that not
        // every target has.
        src.addTextField(QStringLiteral("Identif"), 50);
        addSheet(src, QStringLiteral("A"), 1);
        addSheet(src, QStringLiteral("B"), 2);
        Table arch(schemas::archives(), dir.path());
        arch.create();
        arch.open();
        addSheet(arch, QStringLiteral("A"), 99);
        // AppendUpdate replaces the existing A (interest 99 becomes 1) and appends B, which gives
        // 2 rows.
        arch.copyFrom(src, Table::CopyScope::AllRows, Table::CopyMode::AppendUpdate);
        QCOMPARE(arch.recordCount(), 2);
        QVERIFY(arch.locate(QStringLiteral("NomProduit"), QStringLiteral("A")));
        QCOMPARE(arch.integer(QStringLiteral("Interet")), 1);
        Table buf(schemas::produits2(), dir.path()); // no Identif: tolerated
        buf.create();
        buf.open();
        src.locate(QStringLiteral("NomProduit"), QStringLiteral("B"));
        // CurrentRow copies only B, on which the source was just located.
        buf.copyFrom(src, Table::CopyScope::CurrentRow, Table::CopyMode::Append);
        QCOMPARE(buf.recordCount(), 1);
        QCOMPARE(buf.text(QStringLiteral("NomProduit")), QStringLiteral("B"));
        Table other(schemas::memoire(), dir.path());
        other.create();
        other.open();
        // A memoire table does not match the source, so the copy throws.
        QVERIFY_THROWS_EXCEPTION(StoreError, other.copyFrom(src, Table::CopyScope::AllRows, Table::CopyMode::Append));
    }

    // empty() works on a closed table; after reopening there are no rows and the cursor is at eof.
    // drop() deletes the file.
    void emptyAndDrop()
    {
        test::TempWorkDir dir;
        Table t(schemas::visuels(), dir.path());
        t.create();
        t.open();
        t.append();
        t.setValue(QStringLiteral("NomProduit"), QStringLiteral("A"));
        t.post();
        t.close();
        t.empty(); // closed
        t.open();
        QCOMPARE(t.recordCount(), 0);
        QVERIFY(t.eof());
        t.drop();
        QVERIFY(!t.exists());
    }

    void dbaseTableRoundTripsInWindows1252()
    {
        test::TempWorkDir dir;
        Table t(schemas::liens(), dir.path());
        t.create();
        t.open();
        t.append();
        t.setValue(QStringLiteral("Libelle"), QStringLiteral("Offres à gogo €"));
        t.setValue(QStringLiteral("Lien"), QStringLiteral("https://exemple.fr/"));
        t.post();
        t.append();
        t.setValue(QStringLiteral("Libelle"), QStringLiteral("Deux"));
        t.post();
        t.first();
        t.remove();
        t.close();
        const QByteArray raw = dir.read(QStringLiteral("tables/liens.dbf"));
        // In Windows-1252, à is stored as E0 and € as 80.
        QVERIFY(raw.contains("Offres \xE0 gogo \x80"));
        QCOMPARE(quint8(raw[29]), quint8(0x57));
        t.open();
        // The first row was removed; after reopening, only Deux is read back.
        QCOMPARE(names(t, QStringLiteral("Libelle")), QStringList{QStringLiteral("Deux")});
        t.empty();
        QCOMPARE(t.recordCount(), 0);
    }

    // A header that counts millions of records in a file holding one (found by fuzzing: every
    // walk read past the end for minutes): the record present is read, and a row added is
    // stored after it with the header made right.
    void aDbaseHeaderCountingTooManyRecords()
    {
        test::TempWorkDir dir;
        QFile f(QStringLiteral(KERBO_TEST_SOURCE_DIR "/store/data/liens_count_past_end.dbf"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        dir.write(QStringLiteral("tables/liens.dbf"), f.readAll());
        Table t(schemas::liens(), dir.path());
        // There is no create(): the table is opened on the supplied file as it stands.
        t.open();
        QCOMPARE(t.recordCount(), 1);
        t.append();
        t.setValue(QStringLiteral("Libelle"), QStringLiteral("Ajouté"));
        t.post();
        t.close();
        t.open();
        // After reopening, the count is 2, and the added row is the last one.
        QCOMPARE(t.recordCount(), 2);
        t.last();
        QCOMPARE(t.text(QStringLiteral("Libelle")), QStringLiteral("Ajouté"));
    }

    // A file of 4096 'z' bytes is not a database. Opening it throws a French message that names
    // the table and its path, and the file is left unchanged byte for byte.
    void aFileThatIsNotATableGivesAFrenchMessage()
    {
        test::TempWorkDir dir;
        dir.write(QStringLiteral("tables/produits.db"), QByteArray(4096, 'z'));
        Table t(schemas::produits(), dir.path());
        try {
            t.open();
            QFAIL("opened garbage");
        } catch (const StoreError &e) {
            QCOMPARE(e.message(), QStringLiteral("La table Produits est illisible (%1) : ce fichier n'est pas une table")
                                      .arg(dir.file(QStringLiteral("tables/produits.db"))));
        }
        QCOMPARE(dir.read(QStringLiteral("tables/produits.db")), QByteArray(4096, 'z'));
    }

    void readOnlyQueriesBindTheirValues()
    {
        test::TempWorkDir dir;
        Table t(schemas::rembours3(), dir.path());
        t.create();
        t.open();
        for (int i = 1; i <= 3; ++i) {
            t.append();
            t.setValue(QStringLiteral("NomRembours"), QStringLiteral("R%1").arg(i));
            t.setValue(QStringLiteral("MontantPrevu"), i * 1.5);
            t.post();
        }
        // Amounts 1.5, 3 and 4.5 sum to 9.
        const auto sum = t.query(QStringLiteral("select sum(montantprevu) as totalprevu from Rembours3"));
        QCOMPARE(sum.first().first().toDouble(), 9.0);
        // The ? is bound to "%2%", which matches only R2.
        const auto like = t.query(QStringLiteral("select NomRembours from Rembours3 where upper(NomRembours) like ?"),
                                  {QStringLiteral("%2%")});
        QCOMPARE(like.size(), 1);
        // query() only reads: a statement that changes the table is refused.
        QVERIFY_THROWS_EXCEPTION(StoreError, t.query(QStringLiteral("delete from Rembours3")));
    }
    // Money and dates are compared as what they are: a decimal comma in an amount, dd/mm/yyyy in a
    // date; the sums cover exactly the rows of the view, and are null when no row has a value.
    void moneyAndDateFiltersAndTheirSums_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QVariantList>("sums");
        // With no filter, MontantPrevu sums to 1.5+10+11+0.5 = 23 and MontantReel to 2+10.25 =
        // 12.25. R3 and R4 have no actual amount.
        QTest::newRow("none") << QString() << QStringList{"R1", "R2", "R3", "R4"} << QVariantList{23.0, 12.25};
        // 11 > 10.5 keeps only R3. Having no actual amount, R3 gives a null second sum.
        QTest::newRow("amount with a comma") << "MontantPrevu >'10,5'" << QStringList{"R3"} << QVariantList{11.0, QVariant()};
        // R2's 10 equals the bound and is left out: R1 and R4 sum to 2.0, and R1 alone gives an
        // actual amount of 2.0.
        QTest::newRow("bound equal is out") << "MontantPrevu <'10'" << QStringList{"R1", "R4"} << QVariantList{2.0, 2.0};
        // R1's 2.0 equals the bound, so only R2 (10.25) remains.
        QTest::newRow("integer text") << "MontantReel >'2'" << QStringList{"R2"} << QVariantList{10.0, 10.25};
        QTest::newRow("date") << "DateEnvoi ='05/03/2008'" << QStringList{"R1", "R2"} << QVariantList{11.5, 12.25};
        // Of the two rows sent on 05/03, R2's actual amount of 10.25 is not below 10,25, so only
        // R1 remains.
        QTest::newRow("date and amount") << "DateEnvoi ='05/03/2008' and MontantReel <'10,25'" << QStringList{"R1"}
                                         << QVariantList{1.5, 2.0};
        QTest::newRow("nothing") << "DateRembours ='01/01/2000'" << QStringList{} << QVariantList{QVariant(), QVariant()};
    }
    void moneyAndDateFiltersAndTheirSums()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, expected);
        QFETCH(QVariantList, sums);
        test::TempWorkDir dir;
        Table t(schemas::rembours3(), dir.path());
        t.create();
        t.open();
        const struct {
            const char *key;
            double expectedAmount;
            // A null QVariant stands for a row with no actual amount, so setValue is given null
            // for R3 and R4.
            QVariant reel;
            QDate sentOn;
        } rows[] = {{"R1", 1.5, 2.0, QDate(2008, 3, 5)},
                    {"R2", 10.0, 10.25, QDate(2008, 3, 5)},
                    {"R3", 11.0, QVariant(), QDate(2008, 3, 7)},
                    {"R4", 0.5, QVariant(), QDate(2008, 4, 1)}};
        for (const auto &r : rows) {
            t.append();
            t.setValue(QStringLiteral("NomRembours"), QLatin1String(r.key));
            t.setValue(QStringLiteral("MontantPrevu"), r.expectedAmount);
            t.setValue(QStringLiteral("MontantReel"), r.reel);
            t.setValue(QStringLiteral("DateEnvoi"), r.sentOn);
            t.post();
        }
        t.setFilter(filter);
        t.setFiltered(true);
        QCOMPARE(names(t, QStringLiteral("NomRembours")), expected);
        // The sums come back in the order of the fields asked for, and are null when no row in the
        // view has a value.
        QCOMPARE(t.sums({QStringLiteral("MontantPrevu"), QStringLiteral("MontantReel")}), sums);
    }
};
KERBO_TEST(TestTable)
#include "tst_table.moc"
