/*
 * Tests the reminder letter written for a late claim. Each test builds a ReminderFixture whose
 * workspace holds one late claim, queues dialog answers on the fakes in the order the questions
 * will come, and calls remindClaim with a ScriptedEditor that stands in for the letter editor. The
 * RTF letter is then loaded back as plain text and checked. The claim table is checked as well: a
 * reminder may only set the reminder date, and only when the letter was saved or printed. The fake
 * clock fixes today's date, which sets the letter's date, its file name and the recorded reminder
 * date.
 */
#include "Office.h"
#include "ReminderFixture.h"
#include "TestMain.h"
#include "refunds/Ledger.h"
#include "refunds/Reminder.h"

#include <QFile>
#include <QTest>

using namespace kerbo;
using namespace kerbo::test;

namespace {
// The only dialog text expected when a letter is written and saved with no other question or
// warning.
const QString kSaveQuestion = QStringLiteral("Voulez-vous enregistrer ?");
// The file name the fixture's claim gets on the fixture's day: the claim key, "relance", then the
// date as day-month-year, with the .rtf extension; fileNames checks the same rule directly.
const QString kReminderName = QStringLiteral("Yaourt nature x8 MA relance 14-05-2008.rtf");

// No-break spaces (before the euro sign, inside the quotes) read as plain blanks.
QString plain(QString text)
{
    return text.replace(QChar(0x00A0), QLatin1Char(' ')).replace(QChar(0x202F), QLatin1Char(' '));
}

// Returns an empty string when the RTF does not load, so a missing or unreadable letter makes
// every later contains() check fail instead of passing silently.
QString readBack(const QString &path)
{
    QTextDocument doc;
    if (!rtf::load(path, doc)) return QString();
    return plain(doc.toPlainText());
}
} // namespace

// "Relance": the reminder letter of a late claim, where it is saved, what it says, and the one
// thing it changes in the claim, its reminder date.
class TestReminder : public QObject {
    Q_OBJECT

private slots:
    // The claim row and the memoire count are taken before the call, so the end of the test can
    // prove that nothing but the reminder date moved.
    void writesTheLetterAndRecordsOnlyItsDate()
    {
        ReminderFixture f;
        const QStringList before = f.claimRow();
        const int memories = f.ws->memoire().recordCount();
        ScriptedEditor editor(f.fakes.dialogs);
        // locate puts the claims table on the fixture's key; remindClaim acts on the current row.
        QVERIFY(f.claims().locate(QStringLiteral("NomRembours"), kKey));
        f.fakes.dialogs.answer(true); // "Voulez-vous enregistrer ?"
        QVERIFY(remindClaim(*f.ws, editor));

        // The scripted editor records the caption and font family it was opened with.
        QCOMPARE(editor.caption, QStringLiteral("Editeur de courrier"));
        QCOMPARE(editor.family, QStringLiteral("Times new roman"));
        // Exactly one dialog appears, the save question: there is no warning, and no replace
        // question because the courriers folder held no letter yet.
        QCOMPARE(f.fakes.dialogs.texts(), QStringList{kSaveQuestion});
        const QString path = f.dir.file(QStringLiteral("courriers/") + kReminderName);
        // Resolved paths are compared so that differences in how the temporary directory is
        // spelled do not matter.
        QCOMPARE(QFileInfo(editor.savePath).canonicalFilePath(), QFileInfo(path).canonicalFilePath());
        // The fragments cover the recipient's name and address, the sender block, the place and
        // date line, the reference made of the key, the date the claim was sent, the product in
        // French quotes, and the amount with a decimal comma and the euro sign.
        const QString text = readBack(path);
        for (const QString &expected :
             {QStringLiteral("MME MARTIN Anne"), QStringLiteral("12 rue des Lilas"), QStringLiteral("75011 PARIS"),
              QStringLiteral("Opération Yaourt"), QStringLiteral("13102 ROUSSET CEDEX"), QStringLiteral("Paris le 14/05/2008"),
              QStringLiteral("Référence : Yaourt nature x8 MA"), QStringLiteral("Le 05/03/2008, je vous ai adressé"),
              QStringLiteral("« Yaourt nature x8 »"), QStringLiteral("2,50 €")})
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" missing from:\n") + text));
        // A first reminder has no sentence about an earlier one.
        QVERIFY(!text.contains(QStringLiteral("déjà relancé")));

        // No claim recorded: the same rows, the same values, the reminder's day beside them.
        QCOMPARE(f.claims().recordCount(), 1);
        // No memoire record is added by a reminder.
        QCOMPARE(f.ws->memoire().recordCount(), memories);
        // Every field of the claim row is equal to its value before the call; the reminder date is
        // read separately below.
        QCOMPARE(f.claimRow(), before);
        // reminded() gives the reminder date as ISO text, or "-" when none is set, as the other
        // tests show.
        QCOMPARE(f.reminded(), QStringLiteral("2008-05-14"));
    }

    // The wait starts again at the reminder: late again 61 days later, and the second letter
    // recalls the first.
    void secondReminderCountsFromTheFirst()
    {
        ReminderFixture f;
        Ledger ledger(*f.ws);
        // The delay setting is read before recount; a count of 1 means the fixture's claim is
        // late.
        ledger.overdue().readDelay();
        ledger.overdue().recount();
        QCOMPARE(ledger.overdue().count(), 1); // sent 70 days before 14 May
        ScriptedEditor editor(f.fakes.dialogs);
        f.claims().first();
        f.fakes.dialogs.answer(true);
        QVERIFY(remindClaim(*f.ws, editor));
        // The wait now counts from the reminder date, which is today, so the claim stops being
        // late.
        ledger.overdue().recount();
        QCOMPARE(ledger.overdue().count(), 0);

        // Sixty days after the reminder the claim is still not late; on day 61 it is. The boundary
        // is therefore strictly more than 60 days.
        f.fakes.clock.set(QDateTime(QDate(2008, 7, 13), QTime(9, 0))); // 60 days on
        ledger.overdue().recount();
        QCOMPARE(ledger.overdue().count(), 0);
        f.fakes.clock.set(QDateTime(QDate(2008, 7, 14), QTime(9, 0))); // 61 days on
        ledger.overdue().recount();
        QCOMPARE(ledger.overdue().count(), 1);
        LedgerCriteria c;
        c.overdueOnly = true;
        // The overdue-only filter leaves exactly this claim in the claims view.
        ledger.applyFilter(c);
        QCOMPARE(f.column(QStringLiteral("NomRembours")), QStringList{kKey});

        f.fakes.dialogs.answer(true);
        // The second letter gets a new file name because the date in the name changed, so no
        // replace question is queued.
        QVERIFY(remindClaim(*f.ws, editor));
        const QString second = readBack(f.dir.file(QStringLiteral("courriers/Yaourt nature x8 MA relance 14-07-2008.rtf")));
        // The second letter recalls the date of the first reminder.
        QVERIFY2(second.contains(QStringLiteral("Je vous ai déjà relancé à ce sujet le 14/05/2008.")), qPrintable(second));
        // The reminder date is replaced by the second day, not kept from the first.
        QCOMPARE(f.reminded(), QStringLiteral("2008-07-14"));
    }

    // A reminder file already there is replaced only when the user says so.
    void neverOverAnExistingFileUnasked_data()
    {
        // One row keeps the existing file and the other replaces it.
        QTest::addColumn<bool>("replace");
        QTest::newRow("kept") << false;
        QTest::newRow("replaced") << true;
    }
    void neverOverAnExistingFileUnasked()
    {
        QFETCH(bool, replace);
        ReminderFixture f;
        // An older letter with marker text is placed under the name today's letter will take, so
        // the readback can tell the old file from the new one.
        f.dir.write(QStringLiteral("courriers/") + kReminderName, "{\\rtf1 ancienne relance}");
        ScriptedEditor editor(f.fakes.dialogs);
        f.claims().first();
        f.fakes.dialogs.answer(true);    // save?
        // The second queued answer goes to the replace question that follows the save question.
        f.fakes.dialogs.answer(replace); // replace the file?
        // Kept: the save dialog comes, and is cancelled; the letter is not done.
        QCOMPARE(remindClaim(*f.ws, editor), replace);
        // The replace question is asked in both rows, naming the existing file.
        QVERIFY(f.fakes.dialogs.shown(QStringLiteral("Le fichier ") + kReminderName +
                                      QStringLiteral(" existe déjà. Voulez-vous le remplacer ?")));
        const QString text = readBack(f.dir.file(QStringLiteral("courriers/") + kReminderName));
        // The marker text survives only when the file was kept.
        QCOMPARE(text.contains(QStringLiteral("ancienne relance")), !replace);
        // When the file is kept, no reminder date is recorded and the field still reads "-".
        QCOMPARE(f.reminded(), replace ? QStringLiteral("2008-05-14") : QStringLiteral("-"));
    }

    void notSavedNotPrintedRecordsNothing()
    {
        ReminderFixture f;
        ScriptedEditor editor(f.fakes.dialogs);
        f.claims().first();
        // Declining the save without printing returns false, records no date and leaves no file.
        f.fakes.dialogs.answer(false);
        QVERIFY(!remindClaim(*f.ws, editor));
        QCOMPARE(f.reminded(), QStringLiteral("-"));
        QVERIFY(!QFile::exists(f.dir.file(QStringLiteral("courriers/") + kReminderName)));

        // Printed from the editor's toolbar and not saved: it went out all the same.
        editor.print = true;
        f.fakes.dialogs.answer(false);
        QVERIFY(remindClaim(*f.ws, editor));
        QCOMPARE(f.reminded(), QStringLiteral("2008-05-14"));
    }

    // A claim that is not late is refused before the editor opens.
    void refusedWithoutALateClaim()
    {
        ReminderFixture f;
        ScriptedEditor editor(f.fakes.dialogs);
        Table &t = f.claims();
        t.first();
        t.edit();
        // Giving the claim a refund date makes it refunded. remindClaim then refuses with
        // refundedClaimMessage under the "Attention !" title.
        t.setValue(QStringLiteral("DateRembours"), QDate(2008, 4, 2));
        t.post();
        QVERIFY(!remindClaim(*f.ws, editor));
        QCOMPARE(f.fakes.dialogs.texts(), QStringList{refundedClaimMessage()});
        QCOMPARE(f.fakes.dialogs.last().title, QStringLiteral("Attention !"));
        // With the only row removed, there is no claim to remind and a different message is shown.
        t.remove();
        QVERIFY(!remindClaim(*f.ws, editor));
        QCOMPARE(f.fakes.dialogs.last().text, noClaimToRemindMessage());
        // Neither refusal opened the editor.
        QCOMPARE(editor.shown, 0);
    }

    // The sheet deleted and the account gone: the letter still names the claim, from its row.
    void withoutSheetNorAccount()
    {
        // The fixture built with both flags false is the case named in the comment above.
        ReminderFixture f(false, false);
        ScriptedEditor editor(f.fakes.dialogs);
        f.claims().first();
        f.fakes.dialogs.answer(true);
        QVERIFY(remindClaim(*f.ws, editor));
        const QStringList lines = readBack(f.dir.file(QStringLiteral("courriers/") + kReminderName)).split(QLatin1Char('\n'));
        // The first line is the name from the claim row alone, without the title the first test's
        // letter puts before it.
        QCOMPARE(lines.value(0), QStringLiteral("MARTIN Anne"));
        // The date line stands alone, with no town before it.
        QVERIFY(lines.contains(QStringLiteral("Le 14/05/2008")));
        // The sender block seen in the first test is absent.
        QVERIFY(!lines.join(QLatin1Char('\n')).contains(QStringLiteral("ROUSSET")));
        // The product name still comes from the claim row.
        QVERIFY(lines.join(QLatin1Char('\n')).contains(QStringLiteral("« Yaourt nature x8 »")));
    }

    void fileNames_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << kKey << kReminderName;
        // Backslashes are dropped from the key while the dots stay, so the name cannot lead out of
        // the courriers folder.
        QTest::newRow("separators dropped") << QStringLiteral("Lait ..\\..\\x MA") << QStringLiteral("Lait ....x MA relance 14-05-2008.rtf");
    }
    void fileNames()
    {
        QFETCH(QString, key);
        QFETCH(QString, name);
        QCOMPARE(reminderFileName(key, QDate(2008, 5, 14)), name);
        // reminderFilePath puts the file directly under the given root's courriers folder,
        // whatever the key holds.
        const QString path = reminderFilePath(QStringLiteral("/tmp/kerbo"), key, QDate(2008, 5, 14));
        QCOMPARE(QFileInfo(path).absolutePath(), QStringLiteral("/tmp/kerbo/courriers"));
    }

    // A word processor reads the same letter.
    void readByLibreOffice()
    {
        ReminderFixture f;
        ScriptedEditor editor(f.fakes.dialogs);
        f.claims().first();
        f.fakes.dialogs.answer(true);
        QVERIFY(remindClaim(*f.ws, editor));
        const QString path = f.dir.file(QStringLiteral("courriers/") + kReminderName);
        QString error;
        // officeTexts has LibreOffice read each file and returns its text keyed by base name;
        // conversion output goes to the given directory, and error is non-empty on failure.
        const QHash<QString, QString> texts = officeTexts({path}, f.dir.file(QStringLiteral("office")), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // completeBaseName strips only the final .rtf, so the key keeps the dots of the rest of
        // the name.
        const QString text = plain(texts.value(QFileInfo(path).completeBaseName()));
        for (const QString &expected : {QStringLiteral("Yaourt nature x8"), QStringLiteral("05/03/2008"),
                                        QStringLiteral("2,50 €"), QStringLiteral("Référence : Yaourt nature x8 MA")})
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" missing from:\n") + text));
    }
};

KERBO_TEST(TestReminder)
#include "tst_reminder.moc"
