// The password in a real keyring: gnome-keyring on a session bus of the test's own
// (tests/keyring-session.sh, CTest entry community_keyring). With it no Mdp.txt is ever left, a
// password still in the file moves into the keyring, and a mail leaves with the keyring's password.
#include "MailFixture.h"
#include "TestMain.h"
#include "common/Doubles.h"
#include "community/MailFlow.h"
#include "community/MailPassword.h"
#include "workspace/Workspace.h"

#include <QSignalSpy>
#include <QTest>

using namespace kerbo;

namespace {
QString readBack(MailPassword &password)
{
    std::optional<QString> read;
    password.read([&](const QString &p) { read = p; });
    QElapsedTimer clock;
    clock.start();
    while (!read && clock.elapsed() < 30000) QTest::qWait(20);
    return read.value_or(QStringLiteral("<no answer>"));
}
} // namespace

class MailKeyringTest : public QObject {
    Q_OBJECT
private slots:
    // Skipped function by function: a skipped initTestCase would leave Qt Test skipping the
    // classes that follow in this program.
    void init()
    {
        if (!test::inPrivateKeyringSession()) QSKIP("runs under tests/keyring-session.sh only (CTest: community_keyring)");
    }

    void storedInTheKeyringOnly()
    {
        auto dir = test::mailWorkDir();
        // A file left from a time without keyring goes as soon as the keyring takes the password.
        MailPasswordFile(dir->path()).write(QStringLiteral("ancien"));
        MailPassword password(dir->path());
        std::optional<bool> stored;
        password.store(QStringLiteral("nouveau été €"), [&](bool ok) { stored = ok; });
        QTRY_VERIFY_WITH_TIMEOUT(stored.has_value(), 30000);
        QVERIFY(*stored);
        QCOMPARE(password.lastPlace(), MailPassword::Place::Keyring);
        QVERIFY(!QFile::exists(dir->file(QStringLiteral("params/Mdp.txt"))));
        MailPassword again(dir->path());
        QCOMPARE(readBack(again), QStringLiteral("nouveau été €"));
        QCOMPARE(again.lastPlace(), MailPassword::Place::Keyring);
    }

    void theFileMovesIntoTheKeyring()
    {
        auto dir = test::mailWorkDir();
        MailPasswordFile(dir->path()).write(QStringLiteral("du fichier"));
        MailPassword password(dir->path());
        QCOMPARE(readBack(password), QStringLiteral("du fichier"));
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(dir->file(QStringLiteral("params/Mdp.txt"))), 30000);
        MailPassword again(dir->path());
        QCOMPARE(readBack(again), QStringLiteral("du fichier"));
    }

    void aMailLeavesWithTheKeyringsPassword()
    {
        test::SmtpTestServer server(QStringLiteral("lucie"), QStringLiteral("clé secrète"));
        QVERIFY(server.port() != 0);
        auto dir = test::mailWorkDir();
        FakeServices fakes;
        Workspace ws(dir->path(), fakes.services());
        MailFlow flow(ws);
        bool stored = false;
        QVERIFY(flow.storeSettings(server.address(), QStringLiteral("lucie"), QStringLiteral("clé secrète"), [&] { stored = true; }));
        QTRY_VERIFY_WITH_TIMEOUT(stored, 30000);
        QVERIFY(!QFile::exists(dir->file(QStringLiteral("params/Mdp.txt"))));
        QSignalSpy ended(&flow, &MailFlow::sendingEnded);
        QVERIFY(flow.send(MailDraft{QStringLiteral("lucie@exemple.fr"), QStringLiteral("elise@exemple.fr"), QStringLiteral("Bonjour"),
                                    QStringLiteral("x"), {}}));
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 60000);
        QCOMPARE(fakes.dialogs.texts(), QStringList{mailtext::Sent});
        QVERIFY(server.message(1)[QStringLiteral("authenticated")].toBool());
        QVERIFY(!QFile::exists(dir->file(QStringLiteral("params/Mdp.txt"))));
    }
};

KERBO_TEST(MailKeyringTest)
#include "tst_mailkeyring.moc"
