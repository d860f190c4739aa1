/*
 * Exercises EditorSession and the helpers beside it: the ten named colours and their order, the
 * font list, the ".rtf" suffix rule, and above all what happens when the window is left. A session
 * is started with startLetter or startDocument and may be told of a print from the toolbar or of
 * an opened file. mayLeave then puts the save question through FakeDialogs and writes through the
 * SaveFn that FakeSave builds. Each test reads the session's result (saved, savedPath, letterDone,
 * printed) and the dialog log to see which questions and warnings appeared, and in what order.
 */
#include "TestMain.h"
#include "common/Doubles.h"
#include "letters/EditorSession.h"

#include <QTest>

using namespace kerbo;

namespace {

// A save that records where it wrote and fails for the paths it is told to.
struct FakeSave {
    // Paths the save function wrote successfully, in call order; tests compare this list with the
    // saves they expect.
    QStringList written;
    // Paths for which the save reports failure with "Disque plein" and records nothing.
    QStringList failing;
    EditorSession::SaveFn fn()
    {
        // The lambda captures this, so the FakeSave must outlive every SaveFn it hands out; each
        // test keeps it on the stack for the whole test.
        return [this](const QString &path, QString *error) {
            if (failing.contains(path)) {
                *error = QStringLiteral("Disque plein");
                return false;
            }
            written << path;
            return true;
        };
    }
};

// Counts how often the save question was put, recognising it by kind, exact text and the title
// "Message", so warnings and file dialogs in the same log are not counted.
int questions(const FakeDialogs &d)
{
    int n = 0;
    for (const auto &e : d.log())
        if (e.kind == QLatin1String("question") && e.text == EditorSession::saveQuestion() &&
            e.title == QLatin1String("Message"))
            ++n;
    return n;
}

} // namespace

class TestEditorSession : public QObject {
    Q_OBJECT
private slots:
    // One row per named colour, in RGB; colours() looks each name up, so row order does not matter
    // here, while colourOrder checks the order itself.
    void colours_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("Noir") << "Noir" << QColor(0, 0, 0);
        QTest::newRow("Gris") << "Gris" << QColor(128, 128, 128);
        QTest::newRow("Marron") << "Marron" << QColor(128, 0, 0);
        QTest::newRow("Rouge") << "Rouge" << QColor(255, 0, 0);
        QTest::newRow("Vert") << "Vert" << QColor(0, 128, 0);
        QTest::newRow("Argent") << "Argent" << QColor(192, 192, 192);
        QTest::newRow("Vert olive") << "Vert olive" << QColor(128, 128, 0);
        QTest::newRow("Aqua") << "Aqua" << QColor(0, 255, 255);
        QTest::newRow("Bleu") << "Bleu" << QColor(0, 0, 255);
        QTest::newRow("Fuchsia") << "Fuchsia" << QColor(255, 0, 255);
    }
    void colours()
    {
        QFETCH(QString, name);
        QFETCH(QColor, colour);
        const auto &all = editorColours();
        // Ten entries are expected, as many as the rows above, so a colour added to the table
        // without a row fails here.
        QCOMPARE(all.size(), 10);
        auto it = std::find_if(all.begin(), all.end(), [&](const NamedColour &c) { return c.name == name; });
        QVERIFY(it != all.end());
        QCOMPARE(it->colour, colour);
    }

    void colourOrder()
    {
        QStringList names;
        for (const NamedColour &c : editorColours()) names << c.name;
        QCOMPARE(names, (QStringList{"Noir", "Gris", "Marron", "Rouge", "Vert", "Argent", "Vert olive", "Aqua", "Bleu",
                                     "Fuchsia"}));
    }

    void fontList()
    {
        // The input is unordered; the expected list is sorted ignoring case ("arphic" before
        // "DejaVu Sans") and gains "Times new roman" at its sorted place, since no spelling of it
        // is present.
        const QStringList list = editorFontList({QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Sans"),
                                                 QStringLiteral("arphic"), QStringLiteral("Liberation Sans")});
        QCOMPARE(list, (QStringList{QStringLiteral("arphic"), QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans"),
                                    QStringLiteral("Liberation Serif"), QStringLiteral("Times new roman")}));
        // A system that has the font under another spelling does not list it twice.
        const QStringList withTimes = editorFontList({QStringLiteral("Times New Roman"), QStringLiteral("Arial")});
        // Here "Times New Roman" is already in the input, so only the system's own spelling
        // remains.
        QCOMPARE(withTimes, (QStringList{QStringLiteral("Arial"), QStringLiteral("Times New Roman")}));
    }

    void rtfExtension()
    {
        // A path without an extension gets ".rtf", an existing ".rtf" is left alone, and an empty
        // path stays empty rather than becoming ".rtf".
        QCOMPARE(withRtfExtension(QStringLiteral("/a/lettre")), QStringLiteral("/a/lettre.rtf"));
        QCOMPARE(withRtfExtension(QStringLiteral("/a/lettre.rtf")), QStringLiteral("/a/lettre.rtf"));
        QCOMPARE(withRtfExtension(QString()), QString());
        // A letter name ends with a blank before its extension and keeps it.
        QCOMPARE(withRtfExtension(QStringLiteral("/w/courriers/Yaourt nature x8 MA .rtf")),
                 QStringLiteral("/w/courriers/Yaourt nature x8 MA .rtf"));
    }

    // How the window is left: the answers given, and what the caller learns.
    void leaving_data()
    {
        // letter picks startLetter over startDocument, yes answers the save question, and
        // saveFails makes saving the prepared path fail so that dialogPath is what the file dialog
        // returns (empty means cancelled).
        QTest::addColumn<bool>("letter");
        QTest::addColumn<bool>("printed");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("saveFails");
        QTest::addColumn<QString>("dialogPath");
        // Expected results: whether mayLeave lets the window close, the path finally written
        // (empty when nothing was), and whether the letter counts as done.
        QTest::addColumn<bool>("mayClose");
        QTest::addColumn<QString>("savedPath");
        QTest::addColumn<bool>("letterDone");

        const QString prepared = QStringLiteral("/w/courriers/Lait MA .rtf");
        const QString other = QStringLiteral("/w/autre.rtf");
        // Answering No closes without saving and leaves the letter not done; printing first, as in
        // the third row, makes it done anyway.
        QTest::newRow("No") << true << false << false << false << QString() << true << QString() << false;
        QTest::newRow("Yes, saved") << true << false << true << false << QString() << true << prepared << true;
        QTest::newRow("printed then No") << true << true << false << false << QString() << true << QString() << true;
        // A failed save shows the error and then asks for another name; a name given saves there
        // and closes, while a cancelled dialog keeps the window open with nothing saved and the
        // letter not done.
        QTest::newRow("failed save, other name") << true << false << true << true << other << true << other << true;
        QTest::newRow("failed save, dialog cancelled") << true << false << true << true << QString() << false << QString() << false;
        // For a plain document letterDone stays false whether it was saved or printed.
        QTest::newRow("not a letter, saved") << false << false << true << false << QString() << true << prepared << false;
        QTest::newRow("not a letter, printed") << false << true << false << false << QString() << true << QString() << false;
    }
    void leaving()
    {
        QFETCH(bool, letter);
        QFETCH(bool, printed);
        QFETCH(bool, yes);
        QFETCH(bool, saveFails);
        QFETCH(QString, dialogPath);
        QFETCH(bool, mayClose);
        QFETCH(QString, savedPath);
        QFETCH(bool, letterDone);

        const QString prepared = QStringLiteral("/w/courriers/Lait MA .rtf");
        FakeDialogs dialogs;
        FakeSave save;
        if (saveFails) save.failing << prepared;
        EditorSession s;
        // Both kinds of start get the same folder and prepared path, so the rows differ only in
        // the kind of session.
        if (letter) s.startLetter(QStringLiteral("/w/courriers"), prepared);
        else s.startDocument(QStringLiteral("/w/courriers"), prepared);
        if (printed) s.printedFromToolbar();
        // Answers are queued before mayLeave runs; the path answer matters only in the failing
        // rows, where the file dialog appears.
        dialogs.answer(yes);
        if (saveFails) dialogs.answerPath(dialogPath);

        QCOMPARE(s.mayLeave(dialogs, save.fn()), mayClose);
        // Whatever the row, one mayLeave puts the save question exactly once.
        QCOMPARE(questions(dialogs), 1);
        QCOMPARE(s.result().saved, !savedPath.isEmpty());
        QCOMPARE(s.result().savedPath, savedPath);
        QCOMPARE(s.result().letterDone, letterDone);
        QCOMPARE(s.result().printed, printed);
        if (saveFails) {
            QVERIFY(dialogs.shown(QStringLiteral("Disque plein")));
            // Log entry 0 is the question, so entry 1 must be the save error, shown as a warning
            // before any file dialog.
            QCOMPARE(dialogs.log().at(1).title, QStringLiteral("Attention !"));
        }
        if (!savedPath.isEmpty()) QCOMPARE(save.written, QStringList{savedPath});
        else QVERIFY(save.written.isEmpty());

        // The next way out asks again only when the window stayed open.
        s.mayLeave(dialogs, save.fn());
        // After a close the session does not ask again; when the window stayed open, the second
        // call puts the question a second time.
        QCOMPARE(questions(dialogs), mayClose ? 1 : 2);
    }

    void aNamelessDocumentAsksForAName()
    {
        FakeDialogs dialogs;
        FakeSave save;
        EditorSession s;
        // No prepared path is given, so saving after Yes has to go through the file dialog.
        s.startDocument(QStringLiteral("/w"));
        dialogs.answer(true);
        dialogs.answerPath(QStringLiteral("/w/notes"));
        QVERIFY(s.mayLeave(dialogs, save.fn()));
        // The dialog's "/w/notes" is written with ".rtf" added.
        QCOMPARE(save.written, QStringList{QStringLiteral("/w/notes.rtf")});
        QCOMPARE(dialogs.log().at(1).kind, QStringLiteral("saveFile"));
        QVERIFY(!s.result().letterDone);
    }

    void anOpenedFileEndsTheLetter()
    {
        FakeDialogs dialogs;
        FakeSave save;
        EditorSession s;
        s.startLetter(QStringLiteral("/w/courriers"), QStringLiteral("/w/courriers/Lait MA .rtf"));
        // Opening another file makes it the save target, and the session stops counting it as the
        // letter being composed.
        s.opened(QStringLiteral("/w/courriers/Ancien MA .rtf"));
        s.printedFromToolbar();
        dialogs.answer(true);
        QVERIFY(s.mayLeave(dialogs, save.fn()));
        // Saved onto itself, not over the letter just composed; and no claim follows.
        QCOMPARE(save.written, QStringList{QStringLiteral("/w/courriers/Ancien MA .rtf")});
        // The print is still reported, but letterDone stays false because what was printed is the
        // opened file.
        QVERIFY(!s.result().letterDone);
        QVERIFY(s.result().printed);
    }

    void aNewLetterHasNoRememberedName()
    {
        FakeDialogs dialogs;
        FakeSave save;
        EditorSession s;
        s.startDocument(QStringLiteral("/w"));
        dialogs.answerPath(QStringLiteral("/w/premier.rtf"));
        // saveAs takes its name from the queued path and remembers it.
        QVERIFY(s.saveAs(dialogs, save.fn()));
        QVERIFY(s.save(dialogs, save.fn())); // "Enregistrer" reuses the name without asking
        QCOMPARE(save.written, (QStringList{QStringLiteral("/w/premier.rtf"), QStringLiteral("/w/premier.rtf")}));
        // Only saveAs's single file dialog is in the log.
        QCOMPARE(dialogs.log().size(), 1);

        // Starting a letter forgets the name remembered from the earlier document.
        s.startLetter(QStringLiteral("/w/courriers"), QStringLiteral("/w/courriers/Lait MA .rtf"));
        QVERIFY(s.rememberedPath().isEmpty());
        // No path is queued this time, so the file dialog returns nothing and save reports
        // failure.
        QVERIFY(!s.save(dialogs, save.fn())); // asks for a name; cancelled
        QCOMPARE(dialogs.last().kind, QStringLiteral("saveFile"));
        // Still only the two earlier writes.
        QCOMPARE(save.written.size(), 2);
    }

    void eachShowingStartsAfresh()
    {
        FakeDialogs dialogs;
        FakeSave save;
        EditorSession s;
        s.startLetter(QStringLiteral("/w/courriers"), QStringLiteral("/w/courriers/Lait MA .rtf"));
        s.printedFromToolbar();
        // With no answer queued, leaving still closes and reports the letter done, because it was
        // printed.
        QVERIFY(s.mayLeave(dialogs, save.fn()));
        QVERIFY(s.result().letterDone);
        // startShowing clears the result, so the next showing neither reports the earlier print
        // nor skips the save question.
        s.startShowing();
        QVERIFY(!s.result().letterDone);
        QVERIFY(!s.result().printed);
        s.mayLeave(dialogs, save.fn());
        // The second mayLeave asks again, making two questions in all.
        QCOMPARE(questions(dialogs), 2);
    }
};

KERBO_TEST(TestEditorSession)
#include "tst_editorsession.moc"
