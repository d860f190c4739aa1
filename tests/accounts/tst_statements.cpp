/*
 * Tests the printing of bank and postal identity statements. Accounts are written into the
 * fixture's account tables, and a BankStatement is bound to the table's current row with choose().
 * print() then goes through the fake printer, and the external pdftotext tool turns the PDF it
 * produced into text for the checks. Other cases feed damaged layout files to a statement and
 * check the warning shown by the fake dialogs, or parse layouts directly. Some layouts are
 * rendered into a PdfPrinter, and word positions are measured from pdftotext's -bbox output,
 * converted from points to millimetres.
 */
#include "TempWorkDir.h"
#include "TestMain.h"
#include "accounts/Accounts.h"
#include "accounts/BankStatement.h"
#include "accounts/StatementLayout.h"
#include "workspace/Workspace.h"
#include "common/Doubles.h"
#include "store/Schemas.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <memory>

#include "AccountsFixture.h"

using namespace kerbo;

namespace {

using Fixture = test::AccountsFixture;

// The values that differ from one test account to another; addAccount fills every other column
// with the same constants, so printed text can be traced to one account only through these.
struct Account {
    int number;
    QString name, bankCode, branchCode, accountNumber, key, iban1, bic, branch;
};

// Appends and posts one row. The constant bank address 74000 ANNECY in AdrBank2 is what the
// statement test later looks for to tell whether the bank block was printed.
void addAccount(Table &t, const Account &a)
{
    t.append();
    t.setValue(QStringLiteral("Numero"), a.number);
    t.setValue(QStringLiteral("Nom"), a.name);
    t.setValue(QStringLiteral("Mr"), QStringLiteral("MME"));
    t.setValue(QStringLiteral("Adresse1"), QStringLiteral("12 rue des Lilas"));
    t.setValue(QStringLiteral("Ville"), QStringLiteral("75011 PARIS"));
    t.setValue(QStringLiteral("Banque"), QStringLiteral("LA POSTE"));
    t.setValue(QStringLiteral("Banque2"), QStringLiteral("MONTPELLIER"));
    t.setValue(QStringLiteral("Etablissement"), a.bankCode);
    t.setValue(QStringLiteral("Guichet"), a.branchCode);
    t.setValue(QStringLiteral("NumeroCompte"), a.accountNumber);
    t.setValue(QStringLiteral("Cle"), a.key);
    t.setValue(QStringLiteral("NumSpe"), QStringLiteral("1  234  56  R"));
    t.setValue(QStringLiteral("Iban1"), a.iban1);
    t.setValue(QStringLiteral("Iban2"), QStringLiteral("2004"));
    t.setValue(QStringLiteral("Iban7"), QStringLiteral("043"));
    t.setValue(QStringLiteral("Bic"), a.bic);
    t.setValue(QStringLiteral("AdrBank1"), QStringLiteral("3 place du Port"));
    t.setValue(QStringLiteral("AdrBank2"), QStringLiteral("74000 ANNECY"));
    t.setValue(QStringLiteral("Agence"), a.branch);
    t.post();
}

// MARTIN and DURAND go into the managed account table and VOISIN into the occasional one; each has
// its own name and bank codes.
const Account kMartin{1, "MARTIN anne", "20041", "01005", "0123456R020", "43", "FR76", "PSSTFRPPMON", "Montpellier Gare"};
const Account kDurand{2, "DURAND Paul", "30002", "00550", "12345678921", "07", "FR14", "CRLYFRPPXXX", "Lyon Part-Dieu"};
const Account kVoisin{7, "VOISIN Marc", "10096", "18000", "00012345K67", "12", "FR33", "CMCIFRPPXXX", "Nantes Centre"};

// Runs pdftotext with any extra options (such as -bbox) before the file and "-" for standard
// output. After 60 seconds it returns a marker text instead of hanging, so the caller's assertions
// fail on it.
QString pdfText(const QString &pdf, const QStringList &options = {})
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), QStringList(options) << pdf << QStringLiteral("-"));
    if (!p.waitForFinished(60000)) return QStringLiteral("(pdftotext did not finish)");
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The Comptes schema's field names, which are the set a layout's {placeholders} are checked
// against; any other name is reported as an unknown field, as the Solde case shows.
QStringList accountFields()
{
    QStringList known;
    for (const FieldDef &f : schemas::comptes().fields) known << f.name;
    return known;
}

} // namespace

class TestStatements : public QObject {
    Q_OBJECT

private slots:
    // Every PDF check depends on pdftotext, so the run stops at once when it cannot be found
    // rather than failing each test on empty text.
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QFAIL("pdftotext is missing: run scripts/install-deps.sh");
    }

    // Eight rows: each of the four statement kinds, chosen from the managed table (géré) or the
    // occasional one (occasionnel). The kind travels as an int and is cast back to StatementKind;
    // title is the expected print job name.
    void eachStatementPrintsTheChosenAccount_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("occasional");
        QTest::addColumn<QString>("title");
        const struct {
            StatementKind kind;
            const char *name, *title;
        } kinds[] = {{StatementKind::RibSimple, "RIB simple", "Relevé d'identité bancaire"},
                     {StatementKind::RibInternational, "RIB international", "Relevé d'identité bancaire international"},
                     {StatementKind::RipSimple, "RIP simple", "Relevé d'identité postal"},
                     {StatementKind::RipInternational, "RIP international", "Relevé d'identité postal international"}};
        for (const auto &k : kinds)
            for (bool occasional : {false, true})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(k.name), occasional ? "occasionnel" : "géré")))
                    << int(k.kind) << occasional << QString::fromUtf8(k.title);
    }
    // With three accounts stored and the cursor left on the chosen one, exactly one job must reach
    // the fake printer with no dialog, titled for the kind. Its text must hold the chosen identity
    // but not DURAND Paul's name.
    void eachStatementPrintsTheChosenAccount()
    {
        QFETCH(int, kind);
        QFETCH(bool, occasional);
        QFETCH(QString, title);
        Fixture f;
        addAccount(f.ws->comptes(), kDurand);
        addAccount(f.ws->comptes(), kMartin);
        addAccount(f.ws->comptesOcas(), kVoisin);
        const Account &chosen = occasional ? kVoisin : kMartin;
        Table &table = occasional ? f.ws->comptesOcas() : f.ws->comptes();
        // locate() moves the table's current row onto the matching name; choose() below takes the
        // account from that row.
        QVERIFY(table.locate(QStringLiteral("Nom"), chosen.name));

        BankStatement statement(*f.ws, StatementKind(kind));
        // Before any choose(), a new statement has nothing to print.
        QVERIFY(!statement.canPrint());
        statement.choose(table);
        QVERIFY(statement.canPrint());
        QVERIFY(statement.print());
        QCOMPARE(f.fakes.dialogs.log().size(), 0);
        QCOMPARE(f.fakes.printer.outputs.size(), 1);
        QCOMPARE(f.fakes.printer.jobs.first(), title);

        const QString text = pdfText(f.fakes.printer.outputs.first());
        for (const QString &value : {chosen.name, chosen.bankCode, chosen.branchCode, chosen.accountNumber, chosen.key})
            QVERIFY2(text.contains(value), qPrintable(value + QStringLiteral(" missing from:\n") + text));
        // DURAND Paul sits in the same managed table as MARTIN, so his absence shows that only the
        // located row was printed.
        QVERIFY(!text.contains(kDurand.name));
        // IBAN prefix, BIC, branch and bank address must appear exactly for the two international
        // kinds; for RIB simple the text must contain none of FR76, PSSTFRPPMON or Montpellier
        // Gare.
        const bool international = StatementKind(kind) == StatementKind::RibInternational ||
                                   StatementKind(kind) == StatementKind::RipInternational;
        for (const QString &value : {chosen.iban1, chosen.bic, chosen.branch, QStringLiteral("74000 ANNECY")})
            QCOMPARE(text.contains(value), international);
    }

    // A statement keeps the account it had at choose() time: moving the table's cursor afterwards
    // does not change what it prints, and two statements bound to different tables keep their
    // choices apart.
    void eachPanelKeepsItsOwnChoice()
    {
        Fixture f;
        addAccount(f.ws->comptes(), kDurand);
        addAccount(f.ws->comptes(), kMartin);
        addAccount(f.ws->comptesOcas(), kVoisin);
        BankStatement ribPanel(*f.ws, StatementKind::RibSimple), ripPanel(*f.ws, StatementKind::RipSimple);
        QVERIFY(f.ws->comptes().locate(QStringLiteral("Nom"), kDurand.name));
        ribPanel.choose(f.ws->comptes());
        ripPanel.choose(f.ws->comptesOcas());
        QVERIFY(f.ws->comptes().locate(QStringLiteral("Nom"), kMartin.name)); // a grid or another list moved it since
        QVERIFY(ribPanel.print());
        QVERIFY(pdfText(f.fakes.printer.outputs.last()).contains(kDurand.name));
        QVERIFY(ripPanel.print());
        QVERIFY(pdfText(f.fakes.printer.outputs.last()).contains(kVoisin.name));

        // The chosen account was deleted meanwhile.
        QVERIFY(f.ws->comptes().locate(QStringLiteral("Nom"), kDurand.name));
        // remove() deletes the current row, which locate() has just placed on DURAND Paul, the
        // account ribPanel remembers. The failed print must show the message and add no output, so
        // the count stays at the two earlier prints.
        f.ws->comptes().remove();
        QVERIFY(!ribPanel.print());
        QCOMPARE(f.fakes.dialogs.last().text, QStringLiteral("Le compte choisi n'existe plus : choisissez-en un autre."));
        QCOMPARE(f.fakes.printer.outputs.size(), 2);

        // An empty table offers nothing to choose.
        BankStatement empty(*f.ws, StatementKind::RibSimple);
        // The occasional table holds only VOISIN, so deleting its first row leaves it empty, and
        // choose() on it yields nothing printable.
        f.ws->comptesOcas().first();
        f.ws->comptesOcas().remove();
        empty.choose(f.ws->comptesOcas());
        QVERIFY(!empty.canPrint());
    }

    // Renumbering gives the chosen account another number, and maybe its number to another one.
    void theChosenAccountIsFollowedThroughRenumbering()
    {
        Fixture f;
        Table &comptes = f.ws->comptes();
        addAccount(comptes, kMartin); // 1
        addAccount(comptes, kDurand); // 2
        // Lise shares DURAND Paul's bank codes but has her own number, name and account number.
        // Since none of her values may be printed, the statement must have followed Paul himself.
        Account lise = kDurand;
        lise.number = 5;
        lise.name = QStringLiteral("DURAND Lise");
        lise.accountNumber = QStringLiteral("99999999999");
        addAccount(comptes, lise);
        BankStatement statement(*f.ws, StatementKind::RibSimple);
        QVERIFY(comptes.locate(QStringLiteral("Nom"), kDurand.name));
        statement.choose(comptes);
        QVERIFY(comptes.locate(QStringLiteral("Nom"), kMartin.name));
        comptes.remove();
        renumberAccounts(comptes); // DURAND Paul 1, DURAND Lise 2
        // Once MARTIN (1) is removed, renumbering gives Paul 1 and Lise 2, Paul's old number.
        // chosenPosition must still find Paul, now the first row (0), and answer -1 for a table
        // the choice was not made from.
        QCOMPARE(statement.chosenPosition(comptes), 0);
        QCOMPARE(statement.chosenPosition(f.ws->comptesOcas()), -1);
        QVERIFY(statement.print());
        const QString text = pdfText(f.fakes.printer.outputs.last());
        QVERIFY2(text.contains(kDurand.name) && !text.contains(lise.name) && !text.contains(lise.accountNumber), qPrintable(text));
    }

    void aMissingOrDamagedLayoutIsTold_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: no file at all
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << QByteArray()
                                 << "Le fichier de présentation du relevé « project5.rav » est introuvable";
        QTest::newRow("not a layout") << QByteArray("\x00\x01garbage\xff", 11)
                                      << "Le fichier de présentation « project5.rav » est incorrect, ligne 1 : ce n'est pas une présentation de relevé";
        QTest::newRow("empty") << QByteArray("# nothing\n") << "Le fichier de présentation « project5.rav » est vide.";
        QTest::newRow("unknown directive") << QByteArray("kerbo-releve 1\ntitle \"T\"\nimage 1 2\n")
                                           << "ligne 3 : instruction inconnue « image »";
        QTest::newRow("unknown field") << QByteArray("kerbo-releve 1\ntext 10 10 \"{Nom} {Solde}\"\n")
                                       << "ligne 2 : champ inconnu « Solde »";
        QTest::newRow("open quote") << QByteArray("kerbo-releve 1\n\ntext 10 10 \"{Nom}\n")
                                    << "ligne 3 : guillemet non fermé";
        // The x value 250 lies outside the 0 to 210 range the parser accepts for it.
        QTest::newRow("off the page") << QByteArray("kerbo-releve 1\ntext 250 10 \"{Nom}\"\n")
                                      << "ligne 2 : la valeur 250 sort des limites (0 à 210)";
        QTest::newRow("not a number") << QByteArray("kerbo-releve 1\nline 10 dix 20 20\n")
                                      << "ligne 2 : nombre attendu au lieu de « dix »";
        QTest::newRow("bad option") << QByteArray("kerbo-releve 1\ntext 10 10 \"x\" align=middle\n")
                                    << "ligne 2 : alignement inconnu « middle »";
        QTest::newRow("open brace") << QByteArray("kerbo-releve 1\ntext 10 10 \"{Nom\"\n")
                                    << "ligne 2 : accolade non fermée";
    }
    // The delivered project5.rav is deleted first, so an empty content means no file at all. Any
    // problem must end in exactly one warning titled Attention !, a failed print() and nothing
    // sent to the printer.
    void aMissingOrDamagedLayoutIsTold()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        Fixture f;
        QFile::remove(f.dir.file(QStringLiteral("project5.rav")));
        if (!content.isEmpty()) f.dir.write(QStringLiteral("project5.rav"), content);
        addAccount(f.ws->comptes(), kMartin);
        BankStatement statement(*f.ws, StatementKind::RibSimple);
        statement.choose(f.ws->comptes());
        QVERIFY(!statement.print());
        QCOMPARE(f.fakes.dialogs.log().size(), 1);
        QCOMPARE(f.fakes.dialogs.last().title, QStringLiteral("Attention !"));
        QVERIFY2(f.fakes.dialogs.last().text.contains(message), qPrintable(f.fakes.dialogs.last().text));
        QVERIFY(f.fakes.printer.outputs.isEmpty());
    }

    // A folder standing under the layout's name exists but cannot be read as a file, and gets its
    // own message rather than the missing-file one; RipSimple reads project1.rav.
    void aFolderInPlaceOfTheLayoutCannotBeRead()
    {
        Fixture f;
        QFile::remove(f.dir.file(QStringLiteral("project1.rav")));
        f.dir.mkdir(QStringLiteral("project1.rav"));
        addAccount(f.ws->comptes(), kMartin);
        BankStatement statement(*f.ws, StatementKind::RipSimple);
        statement.choose(f.ws->comptes());
        QVERIFY(!statement.print());
        QCOMPARE(f.fakes.dialogs.last().text,
                 QStringLiteral("Le fichier de présentation du relevé « project1.rav » ne peut pas être lu."));
    }

    // The four delivered layout files; the second column marks the two international ones.
    void deliveredLayoutsShowTheWholeIdentity_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("international");
        QTest::newRow("project5") << "project5.rav" << false;
        QTest::newRow("project1") << "project1.rav" << false;
        QTest::newRow("project3") << "project3.rav" << true;
        QTest::newRow("project2") << "project2.rav" << true;
    }
    // Loads each delivered layout against the account fields and requires every identity field
    // among its placeholders. International layouts must also use all seven IBAN parts, the BIC,
    // both bank address lines and the branch.
    void deliveredLayoutsShowTheWholeIdentity()
    {
        QFETCH(QString, file);
        QFETCH(bool, international);
        test::TempWorkDir dir;
        dir.seedDelivered();
        const StatementLayout layout = loadStatementLayout(dir.file(file), accountFields());
        QStringList required{"Nom", "Banque", "Banque2", "Etablissement", "Guichet", "NumeroCompte", "Cle", "NumSpe"};
        if (international)
            required << QStringList{"Iban1", "Iban2", "Iban3", "Iban4", "Iban5", "Iban6", "Iban7", "Bic", "AdrBank1", "AdrBank2", "Agence"};
        for (const QString &field : required) QVERIFY2(layout.fields().contains(field), qPrintable(field));
    }

    // The longest values the fields hold stay in their column: the holder's lines never run
    // into the bank's, nor the bank's past the frame.
    void longValuesStayInTheirColumn_data() { deliveredLayoutsShowTheWholeIdentity_data(); }
    // Prints the longest values through renderStatement into a PdfPrinter and reads every word's
    // box from pdftotext -bbox. Holder words must end before 119 mm and bank words lie between 119
    // and 195 mm. More than 50 words must be found, so an empty or unreadable output fails.
    void longValuesStayInTheirColumn()
    {
        QFETCH(QString, file);
        test::TempWorkDir dir;
        dir.seedDelivered();
        const StatementLayout layout = loadStatementLayout(dir.file(file), accountFields());
        // Words "Lnn" for the holder's column, "Rnn" for the bank's, as many as the field holds.
        auto words = [](QChar side, int width) {
            QStringList w;
            // Each word is three characters, and words are joined by spaces, so i words plus one
            // more need (i+1)*4-1 characters. Width 50 gives 12 words (47 characters), and width
            // 60 gives 15 (59 characters).
            for (int i = 0; (i + 1) * 4 - 1 <= width; ++i) w << QStringLiteral("%1%2").arg(side).arg(i, 2, 10, QLatin1Char('0'));
            return w.join(QLatin1Char(' '));
        };
        const QHash<QString, QString> values{{"Mr", "L99"},
                                             {"Nom", words('L', 50)},
                                             {"Adresse1", words('L', 60)},
                                             {"Adresse2", words('L', 60)},
                                             {"Ville", words('L', 70)},
                                             {"Banque", words('R', 50)},
                                             {"Banque2", words('R', 50)},
                                             {"AdrBank1", words('R', 60)},
                                             {"AdrBank2", words('R', 60)},
                                             {"Agence", words('R', 60)}};
        PdfPrinter printer(dir.path());
        printer.print(QStringLiteral("essai"), [&](QPainter &p, QPagedPaintDevice &d) {
            renderStatement(layout, [&](const QString &f) { return values.value(f); }, p, d);
        });
        const QString bbox = pdfText(printer.outputs.first(), {QStringLiteral("-bbox")});
        // 72 points per inch over 25.4 mm per inch, about 2.835 points per millimetre.
        const double pt = 72 / 25.4;
        // Matches only the three-character words built above, capturing xMin, xMax and the side
        // letter; vertical positions are not checked.
        const QRegularExpression re(QStringLiteral("xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\" yMax=\"[0-9.]+\">([LR])[0-9][0-9]<"));
        int seen = 0;
        for (auto it = re.globalMatch(bbox); it.hasNext(); ++seen) {
            const auto m = it.next();
            const double left = m.captured(1).toDouble() / pt, right = m.captured(2).toDouble() / pt;
            if (m.captured(3) == QLatin1String("L"))
                QVERIFY2(right < 119, qPrintable(QStringLiteral("holder's word ends at %1 mm").arg(right)));
            else
                QVERIFY2(left >= 119 && right < 195, qPrintable(QStringLiteral("bank's word at %1-%2 mm").arg(left).arg(right)));
        }
        QVERIFY(seen > 50);
    }

    // Comment lines, blank lines, CRLF endings and spaces before the header are all accepted, and
    // a doubled quote inside quotes gives one quote. Placeholders match without regard to case and
    // are rewritten as the schema spells them, so {nom} and {NOM} both become {Nom}.
    void layoutTextsAndPlaces()
    {
        const StatementLayout layout = parseStatementLayout(
            QStringLiteral("# comment\r\n\r\n  kerbo-releve 1\r\ntitle \"Relevé \"\"test\"\"\"\r\n"
                           "font \"Times New Roman\" 12 bold italic\r\n"
                           "text 100 50 \"{nom} / {NOM} ({Cle})\" align=right width=60\r\n"
                           "box 10 20 30 40 pen=1\r\n"),
            accountFields(), QStringLiteral("essai.rav"));
        QCOMPARE(layout.title, QStringLiteral("Relevé \"test\""));
        // title and font lines make no item, so only the text and the box count; the font settings
        // are carried by the text item that follows them.
        QCOMPARE(layout.items.size(), 2);
        const LayoutItem &text = layout.items[0];
        QCOMPARE(text.text, QStringLiteral("{Nom} / {Nom} ({Cle})"));
        QCOMPARE(text.family, QStringLiteral("Times New Roman"));
        QCOMPARE(text.pointSize, 12.0);
        QVERIFY(text.bold && text.italic);
        QCOMPARE(text.align, Qt::AlignRight);
        QCOMPARE(text.width, 60.0);
        QCOMPARE(layout.items[1].kind, LayoutItem::Kind::Box);
        QCOMPARE(layout.items[1].to, QPointF(30, 40));
        QCOMPARE(layout.items[1].pen, 1.0);
        // Each used field is listed once, in order of first use.
        QCOMPARE(layout.fields(), (QStringList{"Nom", "Cle"}));
        // fillPlaceholders replaces each {Field} with the callback's value for that name.
        QCOMPARE(fillPlaceholders(text.text, [](const QString &f) { return f == "Nom" ? QStringLiteral("X") : QStringLiteral("42"); }),
                 QStringLiteral("X / X (42)"));
    }

    // Positions are millimetres from the page's top-left corner. A left-aligned text starts at its
    // x and y (100 mm across, 50 mm down); a right-aligned text at x 20 with width 100 ends at 120
    // mm. The tolerance is 2 points.
    void textsAreCountedFromThePageCorner()
    {
        test::TempWorkDir dir;
        const StatementLayout layout = parseStatementLayout(
            QStringLiteral("kerbo-releve 1\nfont Arial 12\ntext 100 50 \"PLACE\"\ntext 20 200 \"LOIN\" align=right width=100\n"),
            accountFields(), QStringLiteral("essai.rav"));
        PdfPrinter printer(dir.path());
        printer.print(QStringLiteral("essai"), [&](QPainter &p, QPagedPaintDevice &d) {
            renderStatement(layout, [](const QString &) { return QString(); }, p, d);
        });
        const QString bbox = pdfText(printer.outputs.first(), {QStringLiteral("-bbox")});
        // Finds one word's box in the -bbox output. Only its top edge is kept vertically, so the
        // rectangle is one point tall, and a null QRectF means the word was not found.
        auto box = [&](const QString &word) {
            const QRegularExpression re(QStringLiteral("xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"[0-9.]+\">%1<").arg(word));
            const auto m = re.match(bbox);
            return m.hasMatch() ? QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                         QPointF(m.captured(3).toDouble(), m.captured(2).toDouble() + 1))
                                : QRectF();
        };
        const double pt = 72 / 25.4; // points per millimetre
        const QRectF place = box(QStringLiteral("PLACE")), loin = box(QStringLiteral("LOIN"));
        QVERIFY2(!place.isNull() && !loin.isNull(), qPrintable(bbox));
        QVERIFY2(qAbs(place.left() - 100 * pt) < 2, qPrintable(QString::number(place.left())));
        QVERIFY2(qAbs(place.top() - 50 * pt) < 2, qPrintable(QString::number(place.top())));
        QVERIFY2(qAbs(loin.right() - 120 * pt) < 2, qPrintable(QString::number(loin.right())));
    }
};

KERBO_TEST(TestStatements)
#include "tst_statements.moc"
