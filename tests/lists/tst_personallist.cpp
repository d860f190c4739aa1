/*
 * Tests the personal list built from the mini sheets. It covers the column choice saved in
 * params/Select.txt, the column captions and output order, and the proof wording. It also covers
 * the lines of the text list, the QTextDocument made from them, and showing that document in a
 * LetterEditor through the ShownEditor adapter. For the workbook it tests cell-name parsing,
 * writing maliste.xls and reading it back through test::xlrdRead, how write failures and other
 * spellings of the file name are handled, and opening the file. Most tests start from Listed,
 * whose three sheets, in a fixed order, fix the expected rows.
 */
#include "../refunds/WorkbookJudges.h"
#include "MiniSheetsFixture.h"
#include "TestMain.h"
#include "letters/ui/LetterEditor.h"
#include "lists/MiniSheets.h"
#include "lists/PersonalList.h"
#include "refunds/Workbook.h"
#include "store/Fields.h"

#include <QFile>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

using namespace kerbo;
using test::ListsFolder;
using test::SheetSpec;

namespace {

// proofWord maps the first two texts to OUI and NON, and any other text to "à vérifier".
const QString kProofYes = QStringLiteral("Attention ! Preuve d'achat spécifique nécessaire.");
const QString kProofNo = QStringLiteral("Aucune preuve d'achat spécifique n'est réclamée.");
const QString kProofCheck =
    QStringLiteral("Attention ! Modalités non vérifiées par nos soins. Contrôlez les modalités dans votre magasin !");

// Builds a column choice from box indices; value-initialisation leaves every box not listed
// unticked.
ColumnChoice ticked(std::initializer_list<int> boxes)
{
    ColumnChoice c{};
    for (int b : boxes) c[b] = true;
    return c;
}

// Three sheets whose proofs read yes, no and "to check"; the last without price nor department.
struct Listed {
    // Declared before lists so it is built first, since lists is built on f.ws.
    ListsFolder f;
    MiniSheetLists lists{f.ws};
    Listed()
    {
        SheetSpec a{QStringLiteral("Biscuits Lu")};
        a.price = 2.5;
        a.proof = kProofYes;
        a.department = QStringLiteral("Rayon épicerie");
        SheetSpec b{QStringLiteral("Crème brûlée")};
        b.price = 2.35;
        b.proof = kProofNo;
        b.code = test::ean13(QStringLiteral("301762042200"));
        SheetSpec c{QStringLiteral("Eau Vive")};
        // Null values, so the text list leaves these fields out and the workbook falls back to its
        // defaults.
        c.price = QVariant();
        c.department = QVariant();
        c.proof = kProofCheck;
        // Sheets are added in this order, and each list and workbook row follows it.
        for (const SheetSpec &s : {a, b, c}) f.add(s);
        // Candidates must be loaded before the working list is created from them.
        lists.loadCandidates();
        lists.createList();
    }
    Table &list() { return lists.workingList(); }
};

// The editor window as the list sees it, shown without a loop of its own: the test closes it.
class ShownEditor : public ListEditorPort {
public:
    // Keeps only a reference, so the editor must outlive this adapter.
    explicit ShownEditor(LetterEditor &editor) : m_editor(editor) {}
    QTextDocument &listDocument() override { return *m_editor.document(); }
    void prepareDocument(const QString &folder, const QString &path) override { m_editor.prepareDocument(folder, path); }
    void setCaption(const QString &caption) override { m_editor.setCaption(caption); }
    void setSelectorFont(const QString &family, int size) override { m_editor.setSelectorFont(family, size); }
    // Shown and left at once: the question on leaving is answered by what the test scripted.
    EditorResult showModal() override
    {
        // beginShowing must come before show; close then asks the save question, which is answered
        // from the test's queued answers, so result already holds the outcome when it is returned.
        m_editor.beginShowing();
        m_editor.show();
        m_editor.close();
        return m_editor.result();
    }

private:
    LetterEditor &m_editor;
};

} // namespace

class TestPersonalList : public QObject {
    Q_OBJECT

private slots:
    // The choice survives a restart line for line; "oui" ticks, anything else does not.
    void selectFileRoundTrip()
    {
        ListsFolder f;
        const SettingsFiles &settings = f.ws.settings();
        // Reading with no file gives an empty choice.
        QCOMPARE(loadColumnChoice(settings), ColumnChoice{});
        QVERIFY(!QFile::exists(f.dir.file(QStringLiteral("params/Select.txt")))); // not made by reading
        // Without a params folder, saving returns false and raises no dialog.
        QVERIFY(!saveColumnChoice(settings, ticked({0, 9}))); // no params folder: silently nothing
        QVERIFY(f.fakes.dialogs.log().isEmpty());
        f.dir.mkdir(QStringLiteral("params"));
        QVERIFY(saveColumnChoice(settings, ticked({0, 9})));
        // One line per box, 15 in all, ending in CRLF; "oui" marks ticked boxes 0 and 9.
        QCOMPARE(f.dir.read(QStringLiteral("params/Select.txt")),
                 QByteArray("oui\r\nnon\r\nnon\r\nnon\r\nnon\r\nnon\r\nnon\r\nnon\r\nnon\r\noui\r\n"
                            "non\r\nnon\r\nnon\r\nnon\r\nnon\r\n"));
        QCOMPARE(loadColumnChoice(settings), ticked({0, 9}));
        // Only the exact "oui" ticks a box: "Oui" and "oui " do not, so only box 3 is ticked, and
        // missing lines leave their boxes unticked.
        f.dir.write(QStringLiteral("params/select.TXT"), "non\r\nOui\r\noui \r\noui\r\n");
        // Removing the correctly cased file forces the lookup to find select.TXT.
        QFile::remove(f.dir.file(QStringLiteral("params/Select.txt")));
        QCOMPARE(loadColumnChoice(settings), ticked({3})); // the file found whatever its case
    }

    void boxesAndOrder()
    {
        QCOMPARE(listColumns()[3].caption, QStringLiteral("Date fiche"));
        QCOMPARE(listColumns()[10].caption, QStringLiteral("Gencod défaut"));
        QStringList order;
        // listOutputOrder gives box indices in the order the columns are written, which is not the
        // order of the boxes.
        for (int box : listOutputOrder()) order << listColumns()[box].caption;
        QCOMPARE(order, QStringList({"Nom du produit", "Rayon", "Date fiche", "Type d'offre", "Preuve d'achat", "Prix",
                                     "Gencod défaut", "Gencod 1", "Gencod 2", "Gencod 3", "Gencod 4", "Enseigne",
                                     "Note du produit", "Reste", "Date limite"}));
    }

    void proofWords_data()
    {
        QTest::addColumn<QString>("proof");
        QTest::addColumn<QString>("word");
        QTest::newRow("needed") << kProofYes << "preuve=OUI";
        QTest::newRow("none") << kProofNo << "preuve=NON";
        QTest::newRow("to check") << kProofCheck << "preuve=à vérifier";
        QTest::newRow("anything else") << "Ticket de caisse" << "preuve=à vérifier";
    }
    void proofWords()
    {
        QFETCH(QString, proof);
        QFETCH(QString, word);
        QCOMPARE(proofWord(proof), word);
    }

    // Two blanks before each value; a field without value adds nothing.
    void textLines()
    {
        Listed l;
        // The boxes are listed out of order on purpose: the values still come out in output order.
        const ColumnChoice choice = ticked({0, 4, 2, 6, 9});
        // Prices use a decimal comma; Eau Vive has no department or price, so those two fields
        // simply vanish from its line.
        QCOMPARE(textListLines(l.list(), choice),
                 QStringList({"  Biscuits Lu  Rayon épicerie  preuve=OUI  2,5€  31/01/2027",
                              "  Crème brûlée  Rayon frais  preuve=NON  2,35€  31/01/2027",
                              "  Eau Vive  preuve=à vérifier  31/01/2027"}));
        // The filter on "frais" leaves only Crème brûlée.
        l.lists.applyFilter({true, QStringLiteral("frais"), false, {}, false, {}});
        // test::ean13 adds the check digit to the twelve given digits, and the code is shown
        // grouped after its first digit.
        QCOMPARE(textListLines(l.list(), ticked({0, 10})), QStringList({"  Crème brûlée  3 017 620 422 003"}));
    }

    void textDocument()
    {
        QTextDocument doc;
        fillTextList(doc, QDate(2026, 12, 13), {QStringLiteral("  Lu  2,5€")});
        // The title has two blanks before the date, an empty line of two blanks follows it, and
        // the text ends with a block of two blanks.
        QCOMPARE(doc.toPlainText(), QStringLiteral("Ma liste du  13/12/2026\n  \n  Lu  2,5€\n  "));
        const QTextBlock title = doc.begin();
        QCOMPARE(title.charFormat().fontWeight(), int(QFont::Bold));
        QCOMPARE(title.begin().fragment().charFormat().fontWeight(), int(QFont::Bold));
        // The third block is the first list line, after the title and the blank line.
        const QTextBlock line = title.next().next();
        const QTextCharFormat regular = line.begin().fragment().charFormat();
        QCOMPARE(regular.fontWeight(), int(QFont::Normal));
        QCOMPARE(regular.fontFamilies().toStringList(), QStringList{QStringLiteral("Times new roman")});
        QCOMPARE(regular.fontPointSize(), 10.0);
        QCOMPARE(line.blockFormat().textIndent(), 10.0);
        QCOMPARE(line.blockFormat().rightMargin(), 10.0);
        // Filling again replaces the earlier content instead of adding to it.
        fillTextList(doc, QDate(2026, 12, 13), {});
        QCOMPARE(doc.toPlainText(), QStringLiteral("Ma liste du  13/12/2026\n  ")); // an empty list: its title
    }

    // In the editor window titled "Editeur de liste", saved on leaving as "Ma liste.rtf"; saving
    // the list never counts a letter as sent, neither now nor for the next letter left unsaved.
    void textListInTheEditor()
    {
        Listed l;
        LetterEditor editor(l.f.fakes.services());
        ShownEditor shown(editor);
        // Queued for the question asked when the editor closes.
        l.f.fakes.dialogs.answer(true); // "Voulez-vous enregistrer ?"
        const EditorResult saved = showTextList(l.f.ws, l.list(), ticked({0}), shown);
        QCOMPARE(editor.windowTitle(), kListEditorCaption);
        QCOMPARE(l.f.fakes.dialogs.last().text, QStringLiteral("Voulez-vous enregistrer ?"));
        QVERIFY(saved.saved);
        // Saved in the folder root, under the name the list gives it.
        QCOMPARE(saved.savedPath, l.f.dir.file(QStringLiteral("Ma liste.rtf")));
        QVERIFY(QFile::exists(l.f.dir.file(QStringLiteral("Ma liste.rtf"))));
        // Saving the list does not count as a letter being done.
        QVERIFY(!saved.letterDone);
        QVERIFY(editor.document()->toPlainText().contains(QStringLiteral("  Crème brûlée")));

        // A letter prepared in the same editor afterwards and closed without being saved must not
        // inherit the list's saved state.
        editor.prepareLetter(l.f.dir.file(QStringLiteral("courriers")), l.f.dir.file(QStringLiteral("courriers/x.rtf")));
        editor.beginShowing();
        editor.show();
        editor.close(); // "Voulez-vous enregistrer ?" answered No
        QVERIFY(!editor.result().letterDone);
    }

    void cellNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::newRow("A1") << "A1" << 0 << 0;
        QTest::newRow("O12") << "O12" << 11 << 14;
        QTest::newRow("lower case") << "c4" << 3 << 2;
        // IV65536 is the last cell in the old spreadsheet grid: column 255 and row 65535, counting
        // from zero.
        QTest::newRow("last cell") << "IV65536" << 65535 << 255;
        // Rejected names: no row, no column, row 0, three letters, a column past IV, a row past
        // 65536, trailing text, a sign, the digits first, a non-ASCII letter and a non-ASCII
        // digit. The empty name gets the row tag "empty".
        for (const char *bad : {"", "A", "12", "A0", "AAA1", "IW1", "A65537", "A1x", "A-1", "1A", "É1", "A١"})
            QTest::newRow(bad[0] ? bad : "empty") << QString::fromUtf8(bad) << -1 << -1;
    }
    void cellNames()
    {
        QFETCH(QString, name);
        QFETCH(int, row);
        QFETCH(int, column);
        // Returns a zero-based (row, column) pair, so O12 gives (11, 14).
        const auto at = workbook::cellPosition(name);
        QCOMPARE(at.has_value(), row >= 0);
        if (at) QCOMPARE(*at, std::make_pair(row, column));
        WorkbookSheet sheet;
        // A sheet only accepts names that cellPosition accepts; a refused name adds no cell.
        QCOMPARE(sheet.setText(name, QStringLiteral("x")), row >= 0);
        QCOMPARE(sheet.cellCount(), row >= 0 ? 1 : 0);
    }

    // Read back by xlrd: the title cells, rows 2 and 3 empty, one row per sheet from row 4,
    // column A the name when ticked, the other ticked columns from B on, every value a text.
    void workbook_data()
    {
        QTest::addColumn<QList<int>>("boxes");
        QTest::addColumn<QStringList>("row4");
        QTest::addColumn<QStringList>("row6");
        QTest::newRow("department and price, no name")
            << QList<int>{4, 6} << QStringList{"", "Rayon épicerie", "2,5"} << QStringList{"", "", "0 €"};
        QTest::newRow("name and closing date") << QList<int>{0, 9} << QStringList{"Biscuits Lu", "31/01/2027"}
                                               << QStringList{"Eau Vive", "31/01/2027"};
        QTest::newRow("proof in full") << QList<int>{2} << QStringList{"", kProofYes} << QStringList{"", kProofCheck};
        // All fifteen boxes, written in output order from column A on.
        QTest::newRow("every box")
            << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}
            << QStringList{"Biscuits Lu", "Rayon épicerie", "Fiche créé le : 05/01/2027", "ODR", kProofYes, "2,5",
                           "0000000000000", "", "", "", "", "Carrefour, Leclerc", "10", "2", "31/01/2027"}
            << QStringList{"Eau Vive", "", "Fiche créé le : 05/01/2027", "ODR", kProofCheck, "0 €",
                           "0000000000000", "", "", "", "", "Carrefour, Leclerc", "10", "2", "31/01/2027"};
    }
    void workbook()
    {
        QFETCH(QList<int>, boxes);
        QFETCH(QStringList, row4);
        QFETCH(QStringList, row6);
        Listed l;
        ColumnChoice choice{};
        for (int b : boxes) choice[b] = true;
        QVERIFY(writePersonalWorkbook(l.f.ws, l.list(), choice));
        QString error;
        const QList<test::XlrdSheet> sheets = test::xlrdRead(l.f.dir.file(QStringLiteral("maliste.xls")), &error);
        QVERIFY2(sheets.size() == 1, qPrintable(error));
        const test::XlrdSheet &s = sheets.first();
        // The title row has three cells: the title and the same link twice.
        QCOMPARE(s.at(0, 0).value.toString(), QStringLiteral("Ma liste du  13/12/2026"));
        QCOMPARE(s.at(0, 1).value.toString(), QStringLiteral("https://www.kerbo-odr.fr/"));
        QCOMPARE(s.at(0, 2).value.toString(), QStringLiteral("https://www.kerbo-odr.fr/"));
        // In xlrd, type 0 is an empty cell and type 1 is text; types are never negative, so a sum
        // of 0 means both cells are empty.
        for (int c = 0; c < 16; ++c) QCOMPARE(s.at(1, c).type + s.at(2, c).type, 0);
        // The title row, two empty rows, and one row for each of the three sheets.
        QCOMPARE(s.rows, 6);
        // Zero-based rows 3 and 5 are the first and third sheets, Biscuits Lu and Eau Vive.
        for (const auto &[row, wanted] : {std::pair{3, row4}, std::pair{5, row6}}) {
            for (int c = 0; c < 16; ++c) {
                const test::XlrdCell cell = s.at(row, c);
                // value() returns an empty string past the end of the expected list, so columns
                // beyond it must be empty.
                QCOMPARE(cell.value.toString(), wanted.value(c));
                if (!wanted.value(c).isEmpty()) QCOMPARE(cell.type, 1); // text
            }
        }
    }

    void emptyListWorkbook()
    {
        Listed l;
        // An empty shop keeps no sheet, so the list is empty.
        l.lists.selectShop(QString()); // keeps nothing
        QVERIFY(writePersonalWorkbook(l.f.ws, l.list(), ticked({0, 1})));
        QString error;
        const QList<test::XlrdSheet> sheets = test::xlrdRead(l.f.dir.file(QStringLiteral("maliste.xls")), &error);
        QVERIFY2(sheets.size() == 1, qPrintable(error));
        QCOMPARE(sheets.first().rows, 1);
        // Only the title row is written, with its three cells.
        QCOMPARE(sheets.first().cells.size(), 3);
    }

    // The list replaces the same name in other cases, only once it is written; a list that
    // cannot be written leaves every file as it was, and says so.
    void otherSpellingsAndFailures()
    {
        Listed l;
        l.f.dir.write(QStringLiteral("MaListe.xls"), "ancienne liste");
        l.f.dir.write(QStringLiteral("MALISTE.XLS"), "autre");
        // A directory with the workbook's name makes the write fail.
        l.f.dir.mkdir(QStringLiteral("maliste.xls")); // nothing can be written under that name
        QVERIFY(!writePersonalWorkbook(l.f.ws, l.list(), ticked({0})));
        QCOMPARE(l.f.fakes.dialogs.last().title, QStringLiteral("Attention !"));
        QVERIFY(l.f.fakes.dialogs.last().text.contains(QStringLiteral("Le classeur maliste.xls n'a pas pu être enregistré")));
        // After the failure, the other spellings are still there unchanged.
        QCOMPARE(l.f.dir.read(QStringLiteral("MaListe.xls")), QByteArray("ancienne liste"));
        QVERIFY(QDir().rmdir(l.f.dir.file(QStringLiteral("maliste.xls"))));
        QVERIFY(writePersonalWorkbook(l.f.ws, l.list(), ticked({0})));
        // After a successful write, the other spellings are gone and only the new file is left.
        QStringList left = QDir(l.f.dir.path()).entryList({QStringLiteral("*.xls"), QStringLiteral("*.XLS")}, QDir::Files);
        QCOMPARE(left, QStringList{QStringLiteral("maliste.xls")});
    }

    void viewTheWorkbook()
    {
        ListsFolder f;
        // With no workbook, a message is shown and the desktop is never asked to open anything.
        QVERIFY(!openPersonalWorkbook(f.ws));
        QCOMPARE(f.fakes.dialogs.last().text, noWorkbookMessage());
        QVERIFY(f.fakes.desktop.files.isEmpty());
        f.dir.write(QStringLiteral("maliste.xls"), "x");
        QVERIFY(openPersonalWorkbook(f.ws));
        QCOMPARE(f.fakes.desktop.files, QStringList{f.dir.file(QStringLiteral("maliste.xls"))});

        // A desktop that cannot open the file, wired into a second workspace on the same folder,
        // so opening an existing workbook fails and shows the message about the missing
        // spreadsheet program.
        struct NoProgram : FakeDesktop {
            bool openFile(const QString &) override { return false; }
        } none;
        FakeServices fakes;
        Services services{fakes.dialogs, fakes.clock, fakes.clipboard, none, fakes.printer, fakes.sound};
        Workspace ws(f.dir.path(), services);
        QVERIFY(!openPersonalWorkbook(ws));
        QCOMPARE(fakes.dialogs.last().text, noSpreadsheetMessage());
        QCOMPARE(fakes.dialogs.last().title, QStringLiteral("Attention !"));
    }
};

KERBO_TEST(TestPersonalList)
#include "tst_personallist.moc"
