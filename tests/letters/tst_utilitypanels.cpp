/*
 * Tests the utility panels of the letters screen against a workspace built in a temporary
 * directory with fake services. The stamp price panel reads and writes params/Timbre.txt. The
 * postal tracking panel copies a number and opens a tracking page. The letter view panel opens an
 * RTF letter in the editor and saves it onto itself. Each test builds its own Fixture, whose fake
 * dialogs and desktop record each request and answer in the user's place. The checks then look at
 * files on disk, the clipboard, opened addresses and the dialog log.
 */
#include "Accessibility.h"
#include "TempWorkDir.h"
#include "TestMain.h"
#include "common/Doubles.h"
#include "letters/LetterUtilities.h"
#include "letters/Rtf.h"
#include "letters/ui/LetterEditor.h"
#include "letters/ui/LetterUtilityPanels.h"
#include "workspace/Workspace.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <memory>

using namespace kerbo;

namespace {

// Keeps the folder each open dialog starts in.
class FolderDialogs : public FakeDialogs {
public:
    // Records the folder and filter of each open-file request, then lets the base class give the
    // answer.
    QString openFile(const QString &title, const QString &folder, const QString &filter) override
    {
        folders << folder;
        filters << filter;
        return FakeDialogs::openFile(title, folder, filter);
    }
    // Each grows by one entry per openFile call, in call order.
    QStringList folders, filters;
};

// A desktop whose browser may fail to start.
class ScriptedDesktop : public FakeDesktop {
public:
    // The base class is always called first, so the address is recorded even when opens is false
    // and the call reports failure.
    bool openUrl(const QString &address) override { return FakeDesktop::openUrl(address) && opens; }
    bool opens = true;
};

// Members are built in declaration order: dir, then fakes writing PDFs under dir, then dialogs and
// desktop, all before the constructor body makes ws from services().
struct Fixture {
    Fixture()
    {
        // The tables, params and courriers folders must exist before the Workspace is built over
        // dir. The two tables are then created and opened, and viewedLetterIsSavedOntoItself
        // checks they stay empty.
        for (const char *sub : {"tables", "params", "courriers"}) dir.mkdir(QLatin1String(sub));
        ws = std::make_unique<Workspace>(dir.path(), services());
        for (Table *t : {&ws->rembours3(), &ws->memoire()}) {
            t->create();
            t->open();
        }
    }
    Services services()
    {
        return Services{dialogs, fakes.clock, fakes.clipboard, desktop, fakes.printer, fakes.sound};
    }
    // Finds a panel widget by object name and type, giving null when none matches.
    template <typename T = QWidget> T *child(QWidget *panel, const char *name)
    {
        return panel->findChild<T *>(QLatin1String(name));
    }

    test::TempWorkDir dir;
    FakeServices fakes{dir.file(QStringLiteral("pdf"))};
    FolderDialogs dialogs;
    ScriptedDesktop desktop;
    std::unique_ptr<Workspace> ws;
};

QByteArray handWritten(const char *text)
{
    // Minimal RTF with one Arial paragraph, standing for a letter written elsewhere.
    return QByteArray("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 ") + text + "\\par}";
}

} // namespace

class TestUtilityPanels : public QObject {
    Q_OBJECT
private slots:
    void stampPriceShownAndStored()
    {
        Fixture f;
        f.dir.write(QStringLiteral("params/Timbre.txt"), "0,56\r\n");
        StampPricePanel panel(*f.ws);
        auto *box = f.child<QLineEdit>(&panel, "MaskEditTimbre");
        auto *validate = f.child<QPushButton>(&panel, "BitBtnTimbre");
        QCOMPARE(panel.title(), QStringLiteral("Valeur timbre"));
        QCOMPARE(validate->text(), QStringLiteral("  Valider"));
        panel.show();
        QCOMPARE(box->text(), QStringLiteral("0,56"));
        QCOMPARE(test::accessibleName(box), QStringLiteral("Valeur timbre"));
        // Validate stays disabled until the box is clicked or typed in.
        QVERIFY(!validate->isEnabled());

        QTest::mouseClick(box, Qt::LeftButton);
        QVERIFY(validate->isEnabled());
        box->selectAll();
        // The box places the comma itself: typing 075 over the selection shows 0,75.
        QTest::keyClicks(box, QStringLiteral("075"));
        QCOMPARE(box->text(), QStringLiteral("0,75"));
        validate->click();
        // The value is written with CRLF, as the file was read, the button is disabled again and
        // no dialog appears.
        QCOMPARE(f.dir.read(QStringLiteral("params/Timbre.txt")), QByteArray("0,75\r\n"));
        QVERIFY(!validate->isEnabled());
        QVERIFY(f.dialogs.log().isEmpty());

        // Showing the tab again reads the file afresh.
        panel.hide();
        f.dir.write(QStringLiteral("params/Timbre.txt"), "1,20\r\n");
        panel.show();
        QCOMPARE(box->text(), QStringLiteral("1,20"));
    }

    void missingStampFileIsWrittenWithDefault()
    {
        Fixture f;
        StampPricePanel panel(*f.ws);
        panel.show();
        // With no Timbre.txt, showing the panel fills in 0,48 and writes the file.
        QCOMPARE(f.child<QLineEdit>(&panel, "MaskEditTimbre")->text(), QStringLiteral("0,48"));
        QCOMPARE(f.dir.read(QStringLiteral("params/Timbre.txt")), QByteArray("0,48\r\n"));
    }

    // A half-typed price would break every later "Ajoute timbre": it is refused, the file kept.
    void incompleteStampPriceIsRefused()
    {
        Fixture f;
        f.dir.write(QStringLiteral("params/Timbre.txt"), "0,56\r\n");
        StampPricePanel panel(*f.ws);
        panel.show();
        auto *box = f.child<QLineEdit>(&panel, "MaskEditTimbre");
        auto *validate = f.child<QPushButton>(&panel, "BitBtnTimbre");
        box->selectAll();
        QTest::keyClicks(box, QStringLiteral("2"));
        QVERIFY(validate->isEnabled()); // typing enables it as a click does
        validate->click();
        // One warning naming 0,48 is shown. The file keeps 0,56, and the button stays enabled for
        // another try.
        QCOMPARE(f.dialogs.log().size(), 1);
        QCOMPARE(f.dialogs.last().title, QStringLiteral("Attention !"));
        QVERIFY(f.dialogs.last().text.contains(QStringLiteral("0,48")));
        QCOMPARE(f.dir.read(QStringLiteral("params/Timbre.txt")), QByteArray("0,56\r\n"));
        QVERIFY(validate->isEnabled());
    }

    void trackingNumber()
    {
        Fixture f;
        f.ws->sites.postalTracking = QStringLiteral("http://127.0.0.1:9/csuivi/");
        PostalTrackingPanel panel(*f.ws);
        auto *box = f.child<QLineEdit>(&panel, "EditSuivi");
        QCOMPARE(panel.title(), QStringLiteral("Suivi du courrier"));
        QCOMPARE(f.child<QPushButton>(&panel, "BitBtn14")->text(), QStringLiteral("Voir suivi"));
        QCOMPARE(box->text(), QStringLiteral("1L"));
        QCOMPARE(box->maxLength(), 13);
        QCOMPARE(box->toolTip(), QStringLiteral("Entrez un numéro de suivi valide, il se copiera dans le presse-papier et "
                                                "sera disponible par 'coller'"));
        QCOMPARE(test::accessibleName(box), QStringLiteral("Suivi du courrier"));
        box->setText(QStringLiteral("1L01234567891"));
        f.child<QPushButton>(&panel, "BitBtn14")->click();
        // One click copies the number, opens the tracking address as given and resets the box to
        // 1L060.
        QCOMPARE(f.fakes.clipboard.text(), QStringLiteral("1L01234567891"));
        QCOMPARE(f.desktop.urls, QStringList{QStringLiteral("http://127.0.0.1:9/csuivi/")});
        QCOMPARE(box->text(), QStringLiteral("1L060"));
        QVERIFY(f.dialogs.log().isEmpty());
    }

    // A browser that does not start is said, and the number stays in the box.
    void trackingPageThatDoesNotOpen()
    {
        Fixture f;
        f.desktop.opens = false;
        Services s = f.services();
        // When the browser does not start, the number is still copied and returned for the box,
        // and one warning is shown.
        QCOMPARE(showTracking(s, sites::postalTracking, QStringLiteral("1L0607")), QStringLiteral("1L0607"));
        QCOMPARE(f.fakes.clipboard.text(), QStringLiteral("1L0607"));
        QCOMPARE(f.dialogs.log().size(), 1);
        QCOMPARE(f.dialogs.last().title, QStringLiteral("Attention !"));
    }

    void cancelledViewingDoesNothing()
    {
        Fixture f;
        LetterEditor editor(f.services());
        LetterViewPanel panel(*f.ws, editor);
        QCOMPARE(panel.title(), QStringLiteral("Courriers"));
        auto *view = f.child<QPushButton>(&panel, "BitBtn24");
        QCOMPARE(view->text(), QStringLiteral("Voir courriers"));
        // Both clicks are cancelled, since no path is queued in the fake dialogs. The editor never
        // shows.
        view->click();
        view->click();
        QVERIFY(!editor.isVisible());
        QCOMPARE(f.dialogs.filters, QStringList(2, QStringLiteral("Fichiers RTF (*.rtf)")));
        // Nothing was viewed: the dialog still starts among the letters.
        QCOMPARE(f.dialogs.folders, QStringList(2, f.dir.file(QStringLiteral("courriers"))));
        QCOMPARE(f.dialogs.log().size(), 2);
    }

    // The viewed letter is saved back onto itself, nothing else is touched, no claim recorded.
    void viewedLetterIsSavedOntoItself()
    {
        Fixture f;
        const QByteArray other = handWritten("Autre courrier");
        f.dir.write(QStringLiteral("courriers/Autre MA .rtf"), other);
        f.dir.write(QStringLiteral("courriers/Lait MA .rtf"), handWritten("Courrier lait"));
        LetterEditor editor(f.services());
        LetterViewPanel panel(*f.ws, editor);
        const QString letter = f.dir.file(QStringLiteral("courriers/Lait MA .rtf"));
        f.dialogs.answerPath(letter);
        f.dialogs.answer(true); // "Voulez-vous enregistrer ?"
        QString shown;
        bool closed = false;
        // Retries every 10 ms until the editor is visible. Then it notes the shown text, appends "
        // relu" and closes the editor, which answers yes to the save question queued above.
        std::function<void()> retouchAndClose = [&] {
            if (!editor.isVisible()) {
                QTimer::singleShot(10, &editor, retouchAndClose);
                return;
            }
            shown = editor.document()->toPlainText();
            QTextCursor c(editor.document());
            c.movePosition(QTextCursor::End);
            c.insertText(QStringLiteral(" relu"));
            closed = editor.close();
        };
        // Scheduled before the click, so that it runs while the panel has the editor open.
        QTimer::singleShot(0, &editor, retouchAndClose);
        f.child<QPushButton>(&panel, "BitBtn24")->click();

        QVERIFY(closed);
        QVERIFY(!editor.isVisible());
        QCOMPARE(shown, QStringLiteral("Courrier lait"));
        QVERIFY(editor.result().saved);
        QCOMPARE(editor.result().savedPath, letter);
        QVERIFY(!editor.result().letterDone);
        QTextDocument reread;
        QVERIFY(rtf::load(letter, reread));
        QCOMPARE(reread.toPlainText(), QStringLiteral("Courrier lait relu"));
        // The other letter's bytes and the folder's file list are unchanged: saving wrote no copy
        // and no new name.
        QCOMPARE(f.dir.read(QStringLiteral("courriers/Autre MA .rtf")), other);
        QCOMPARE(QDir(f.dir.file(QStringLiteral("courriers"))).entryList(QDir::Files),
                 QStringList({QStringLiteral("Autre MA .rtf"), QStringLiteral("Lait MA .rtf")}));
        // Viewing records no claim in either table.
        QVERIFY(f.ws->rembours3().isEmpty());
        QVERIFY(f.ws->memoire().isEmpty());

        // Once a letter has been viewed, the dialog starts in the working folder.
        f.child<QPushButton>(&panel, "BitBtn24")->click();
        // After a letter has been viewed, the second dialog starts in the working folder, not in
        // courriers.
        QCOMPARE(f.dialogs.folders, QStringList({f.dir.file(QStringLiteral("courriers")), f.dir.path()}));
        QVERIFY(!editor.isVisible());
    }
};

KERBO_TEST(TestUtilityPanels)
#include "tst_utilitypanels.moc"
