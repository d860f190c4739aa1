/*
 * Checks the bank-account helpers. letterDigit and numericAccountNumber turn letters into digits,
 * and ribKey computes the two-character key from the bank, branch and account codes, or returns an
 * empty string for malformed input. The default-document functions keep the RIB or RIP choice in
 * params/ribsav.txt. One test runs two Workspaces over the same directory to show that the choice
 * survives.
 */
#include "TempWorkDir.h"
#include "TestMain.h"
#include "accounts/Rib.h"
#include "app/Startup.h"
#include "workspace/Workspace.h"
#include "common/Doubles.h"

#include <QTest>

using namespace kerbo;

class TestRib : public QObject {
    Q_OBJECT

private slots:
    void lettersBecomeDigits()
    {
        // Row n holds the letters that become digit n: A and J give 1, and I, R and Z give 9.
        const QString rows[9] = {"AJ", "BKS", "CLT", "DMU", "ENV", "FOW", "GPX", "HQY", "IRZ"};
        for (int digit = 1; digit <= 9; ++digit)
            for (QChar letter : rows[digit - 1]) QCOMPARE(letterDigit(letter), QChar('0' + digit));
        // Lower case, digits, blanks, punctuation, the accented É, and '@' and '[' (the characters
        // either side of A–Z in ASCII) all come back unchanged.
        for (QChar other : QStringLiteral("a0 9-É@["))
            QCOMPARE(letterDigit(other), other);
        // R is in the row for 9, so 0123456R020 becomes 01234569020.
        QCOMPARE(numericAccountNumber(QStringLiteral("0123456R020")), QStringLiteral("01234569020"));
        // Thirteen letters convert to 1234567891234, and only the first eleven digits are expected
        // back.
        QCOMPARE(numericAccountNumber(QStringLiteral("ABCDEFGHIJKLM")), QStringLiteral("12345678912"));
    }

    void key_data()
    {
        QTest::addColumn<QString>("etablissement");
        QTest::addColumn<QString>("guichet");
        QTest::addColumn<QString>("numero");
        QTest::addColumn<QString>("cle");
        QTest::newRow("digits") << "12345" << "67890" << "12345678901" << "04";
        // "1234567890A" gets the same key 04 as "12345678901", since A becomes 1. The I R Z row
        // and the short and six-digit branch rows likewise match their all-digit twins, so the
        // branch code counts by value, not by length.
        QTest::newRow("A counts as 1") << "12345" << "67890" << "1234567890A" << "04";
        QTest::newRow("postal account") << "20041" << "01005" << "0123456R020" << "43";
        QTest::newRow("leading zero kept") << "30002" << "00550" << "12345678921" << "07";
        QTest::newRow("remainder 0 gives 97") << "30002" << "00550" << "12345678988" << "97";
        QTest::newRow("all zeros") << "0" << "0" << "00000000000" << "97";
        QTest::newRow("I R Z count as 9") << "30004" << "00123" << "0000IRZ0000" << "45";
        QTest::newRow("same digits") << "30004" << "00123" << "00009990000" << "45";
        QTest::newRow("short branch code") << "30004" << "123" << "0000IRZ0000" << "45";
        QTest::newRow("letters A-K") << "10000" << "00001" << "ABCDEFGHIJK" << "58";
        QTest::newRow("letters L-V") << "10000" << "00001" << "LMNOPQRSTUV" << "06";
        QTest::newRow("letters W-Z") << "10000" << "00001" << "WXYZ0000000" << "91";
        QTest::newRow("six-digit branch code") << "12345" << "067890" << "12345678901" << "04";
        // No key
        QTest::newRow("number of 10") << "12345" << "67890" << "1234567890" << "";
        QTest::newRow("number of 12") << "12345" << "67890" << "123456789012" << "";
        QTest::newRow("empty number") << "12345" << "67890" << "" << "";
        QTest::newRow("empty bank code") << "" << "67890" << "12345678901" << "";
        QTest::newRow("empty branch code") << "12345" << "" << "12345678901" << "";
        QTest::newRow("letter in bank code") << "1234A" << "67890" << "12345678901" << "";
        QTest::newRow("blank in branch code") << "12345" << "678 0" << "12345678901" << "";
        QTest::newRow("sign in branch code") << "12345" << "-7890" << "12345678901" << "";
        QTest::newRow("lower-case letter") << "12345" << "67890" << "1234567890a" << "";
        QTest::newRow("blank in number") << "12345" << "67890" << "12345 78901" << "";
    }
    void key()
    {
        QFETCH(QString, etablissement);
        QFETCH(QString, guichet);
        QFETCH(QString, numero);
        QFETCH(QString, cle);
        QCOMPARE(ribKey(etablissement, guichet, numero), cle);
    }

    void defaultDocumentRoundTrips()
    {
        test::TempWorkDir dir;
        dir.mkdir(QStringLiteral("params"));
        FakeServices fakes;
        {
            Workspace ws(dir.path(), fakes.services());
            // With no file present, loading picks RIB and writes it with a CRLF ending.
            loadDefaultBankDocument(ws); // first run: no file
            QCOMPARE(ws.accounts.ribParDefaut, QStringLiteral("RIB"));
            QVERIFY(ribIsDefault(ws));
            QCOMPARE(dir.read(QStringLiteral("params/ribsav.txt")), QByteArray("RIB\r\n"));
            // Passing false selects RIP, and the file is rewritten at once.
            setDefaultBankDocument(ws, false);
            QCOMPARE(ws.accounts.ribParDefaut, QStringLiteral("RIP"));
            QVERIFY(!ribIsDefault(ws));
            QCOMPARE(dir.read(QStringLiteral("params/ribsav.txt")), QByteArray("RIP\r\n"));
        }
        // A second Workspace over the same directory reads RIP back from the file.
        Workspace again(dir.path(), fakes.services());
        loadDefaultBankDocument(again);
        QCOMPARE(again.accounts.ribParDefaut, QStringLiteral("RIP"));
        setDefaultBankDocument(again, true);
        QCOMPARE(dir.read(QStringLiteral("params/ribsav.txt")), QByteArray("RIB\r\n"));
    }

    void existingSpellingOfTheFileIsKept()
    {
        test::TempWorkDir dir;
        // The file exists only under a mixed-case name.
        dir.write(QStringLiteral("params/RibSav.TXT"), "RIP\r\n");
        FakeServices fakes;
        Workspace ws(dir.path(), fakes.services());
        loadDefaultBankDocument(ws);
        QVERIFY(!ribIsDefault(ws));
        // The setting is written into that existing file, and no lower-case ribsav.txt is created.
        setDefaultBankDocument(ws, true);
        QCOMPARE(dir.read(QStringLiteral("params/RibSav.TXT")), QByteArray("RIB\r\n"));
        QVERIFY(!QFile::exists(dir.file(QStringLiteral("params/ribsav.txt"))));
    }
};

KERBO_TEST(TestRib)
#include "tst_rib.moc"
