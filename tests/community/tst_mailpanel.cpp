// The "Email" page driven by its controls: the settings panel, the help buttons, the file chooser,
// the addresses from the presence list, and a failed sending that keeps the form.
#include "Accessibility.h"
#include "MailFixture.h"
#include "TestMain.h"
#include "common/Doubles.h"
#include "common/Titles.h"
#include "community/MailFlow.h"
#include "community/MailPassword.h"
#include "community/ui/MailPanel.h"
#include "workspace/Workspace.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace kerbo;

namespace {

// Keeps where and for what the file chooser was opened.
class ChooserDialogs : public FakeDialogs {
public:
    // Records the folder and the filter, then defers to FakeDialogs, so a queued answer is still
    // returned.
    QString openFile(const QString &title, const QString &folder, const QString &filter) override
    {
        folders << folder;
        filters << filter;
        return FakeDialogs::openFile(title, folder, filter);
    }
    QStringList folders, filters;
};

// One mail page over a temporary work dir. Members are built in declaration order, so dir, dialogs
// and fakes exist before ws, which takes dialogs in place of fakes.dialogs. Members are destroyed
// in reverse order, so the panel goes before the workspace it uses.
struct Page {
    explicit Page(const QString &login = QString())
    {
        ws = std::make_unique<Workspace>(dir->path(), Services{dialogs, fakes.clock, fakes.clipboard, fakes.desktop,
                                                               fakes.printer, fakes.sound});
        // An empty login by default, the case in which the settings panel opens with the page.
        ws->community.login = login;
        ws->community.email = QStringLiteral("lucie@exemple.fr");
        panel = std::make_unique<MailPanel>(*ws);
        panel->resize(700, 520);
    }
    // Looks a control up by object name; a missing control gives a null pointer.
    template <typename T = QWidget> T *child(const char *name) const
    {
        return panel->findChild<T *>(QLatin1String(name));
    }
    QLineEdit *edit(const char *name) const { return child<QLineEdit>(name); }
    QWidget *settings() const { return child("PanelParametresConnexion"); }

    std::unique_ptr<test::TempWorkDir> dir = test::mailWorkDir();
    ChooserDialogs dialogs;
    FakeServices fakes;
    std::unique_ptr<Workspace> ws;
    std::unique_ptr<MailPanel> panel;
};

} // namespace

class MailPanelTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { test::leaveEveryKeyringAlone(); }

    void controlsNamedAndLabelled()
    {
        Page page;
        page.panel->show();
        // QVERIFY2 reports the name of the missing control.
        for (const char *name : {"PanelAdresses", "EditExpediteur", "EditDestinataire", "PanelPieceJointe", "EditFichier",
                                 "BoutonParcourir", "PanelMessage", "EditSujet", "MemoMessage", "BoutonEnvoyer", "BoutonAnnuler",
                                 "BoutonParametres", "PanelParametresConnexion", "EditServeurSmtp", "EditLogin", "EditMotDePasse",
                                 "ImageValiderParametres", "BoutonAideServeurSmtp", "BoutonAideLogin", "BoutonAideMotDePasse",
                                 "StatusBarEmail"})
            QVERIFY2(page.child(name), name);
        QCOMPARE(page.child<QPushButton>("BoutonEnvoyer")->toolTip(), QStringLiteral("Envoyer le mail"));
        QCOMPARE(page.child<QPushButton>("BoutonAnnuler")->toolTip(), QStringLiteral("Abandon du mail"));
        QCOMPARE(page.child<QPushButton>("BoutonParametres")->toolTip(), QStringLiteral("Edite les paramètes de connexion"));
        QCOMPARE(page.child("ImageValiderParametres")->toolTip(), QStringLiteral("Valider les paramètres de connexion"));
        QCOMPARE(page.child("BoutonAideServeurSmtp")->accessibleName(), QStringLiteral("Aide serveur SMTP"));
        QCOMPARE(page.child("BoutonAideLogin")->accessibleName(), QStringLiteral("Aide login"));
        QCOMPARE(page.child("BoutonAideMotDePasse")->accessibleName(), QStringLiteral("Aide mot de passe"));
        // The password is never shown.
        QCOMPARE(page.edit("EditMotDePasse")->echoMode(), QLineEdit::Password);
        QCOMPARE(test::accessibleNameOf(page.panel.get(), "EditExpediteur"), QStringLiteral("Expéditeur :"));
        QCOMPARE(test::accessibleNameOf(page.panel.get(), "EditMotDePasse"), QStringLiteral("Mot de passe :"));
        QCOMPARE(test::accessibleNameOf(page.panel.get(), "MemoMessage"), QStringLiteral("Message"));
        // Both helpers list the offending controls, so an empty list means every control is named
        // and correctly labelled.
        QCOMPARE(test::unnamedControls(page.panel.get()), QStringList());
        QCOMPARE(test::mislabelled(page.panel.get()), QStringList());
        // Only the first six controls in tab order are pinned.
        QCOMPARE(test::tabOrder(page.panel.get()).mid(0, 6),
                 (QStringList{"EditExpediteur", "EditDestinataire", "EditFichier", "BoutonParcourir", "EditSujet", "MemoMessage"}));
    }

    // No stored login: the settings panel opens with the page, 120 pixels from the left, and its
    // password field shows the stored password (masked).
    void settingsPanelFollowsTheLogin()
    {
        {
            Page page;
            // Written before the page is shown, so the panel has a password to load.
            MailPasswordFile(page.dir->path()).write(QStringLiteral("s3cret"));
            page.ws->community.smtp = QStringLiteral("smtp.exemple.fr");
            page.panel->show();
            QVERIFY(page.settings()->isVisible());
            QCOMPARE(page.settings()->x(), MailPanel::settingsLeft);
            QCOMPARE(page.edit("EditServeurSmtp")->text(), QStringLiteral("smtp.exemple.fr"));
            // The password reaches its field asynchronously, hence the wait.
            QTRY_COMPARE_WITH_TIMEOUT(page.edit("EditMotDePasse")->text(), QStringLiteral("s3cret"), 30000);
        }
        {
            Page page(QStringLiteral("lucie"));
            page.panel->show();
            QVERIFY(!page.settings()->isVisible());
            // With a login stored and the panel closed, the password is not loaded.
            QCOMPARE(page.edit("EditMotDePasse")->text(), QString());
            // Clicking the settings button opens the panel at the same left offset and fills it
            // from the workspace.
            QTest::mouseClick(page.child<QPushButton>("BoutonParametres"), Qt::LeftButton);
            QVERIFY(page.settings()->isVisible());
            QCOMPARE(page.settings()->x(), MailPanel::settingsLeft);
            QCOMPARE(page.edit("EditLogin")->text(), QStringLiteral("lucie"));
        }
    }

    void validateStoresAndCloses()
    {
        Page page;
        page.panel->show();
        page.edit("EditServeurSmtp")->setText(QStringLiteral("smtp.exemple.fr:587"));
        page.edit("EditLogin")->setText(QStringLiteral("lucie"));
        // Typed key by key, the way a user would enter it.
        QTest::keyClicks(page.edit("EditMotDePasse"), QStringLiteral("mot de passe"));
        QTest::mouseClick(page.child<QToolButton>("ImageValiderParametres"), Qt::LeftButton);
        // Validating hides the panel straight away.
        QVERIFY(!page.settings()->isVisible());
        QCOMPARE(page.edit("EditMotDePasse")->text(), QString()); // not kept in a hidden field
        QCOMPARE(page.dir->read(QStringLiteral("params/Smtp.txt")), QByteArray("smtp.exemple.fr:587\r\n"));
        QCOMPARE(page.dir->read(QStringLiteral("params/Login.txt")), QByteArray("lucie\r\n"));
        // The server and login files are written at once, but the password file only appears once
        // the asynchronous store ends.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(page.dir->file(QStringLiteral("params/Mdp.txt"))), 30000);
        QCOMPARE(MailPasswordFile(page.dir->path()).read(), QStringLiteral("mot de passe"));
        // No dialog at all on success.
        QVERIFY(page.dialogs.log().isEmpty());
        // Shown again, the panel holds what was stored.
        QTest::mouseClick(page.child<QPushButton>("BoutonParametres"), Qt::LeftButton);
        QCOMPARE(page.edit("EditServeurSmtp")->text(), QStringLiteral("smtp.exemple.fr:587"));
        QCOMPARE(page.edit("EditLogin")->text(), QStringLiteral("lucie"));
        QTRY_COMPARE_WITH_TIMEOUT(page.edit("EditMotDePasse")->text(), QStringLiteral("mot de passe"), 30000);
    }

    // Validated at once, before the stored password even fills its field: the password stays.
    void untouchedPasswordStays()
    {
        Page page;
        MailPasswordFile(page.dir->path()).write(QStringLiteral("gardé"));
        page.panel->show();
        QVERIFY(page.settings()->isVisible());
        page.edit("EditLogin")->setText(QStringLiteral("lucie"));
        // Validated before the stored password has filled its field; leaving the field untouched
        // must not overwrite the stored password with an empty one.
        QTest::mouseClick(page.child<QToolButton>("ImageValiderParametres"), Qt::LeftButton);
        QVERIFY(!page.settings()->isVisible());
        // Leaves time for any late store to happen before the file is read.
        QTest::qWait(200);
        QCOMPARE(MailPasswordFile(page.dir->path()).read(), QStringLiteral("gardé"));
        QCOMPARE(page.ws->community.login, QStringLiteral("lucie"));
        // "Paramètres" again while the panel is open keeps what is being typed.
        QTest::mouseClick(page.child<QPushButton>("BoutonParametres"), Qt::LeftButton);
        page.edit("EditServeurSmtp")->setText(QStringLiteral("en cours"));
        // A second click while the panel is open does not reload the fields.
        QTest::mouseClick(page.child<QPushButton>("BoutonParametres"), Qt::LeftButton);
        QCOMPARE(page.edit("EditServeurSmtp")->text(), QStringLiteral("en cours"));
    }

    void helpButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("text");
        // The full server text is taken from MailPanel itself, and only its start is pinned
        // further down.
        QTest::newRow("server") << QStringLiteral("BoutonAideServeurSmtp") << MailPanel::helpServerText;
        QTest::newRow("login") << QStringLiteral("BoutonAideLogin")
                               << QStringLiteral("Vous devez saisir ici votre nom d'utilisateur : soit de votre connexion "
                                                 "internet, soit de votre messagerie Outlook ou Outlook Express, soit celui "
                                                 "d'une messagerie  externe (yahoo, hotmail...). Le login devra correspondre "
                                                 "au serveur SMTP.");
        QTest::newRow("password") << QStringLiteral("BoutonAideMotDePasse")
                                  << QStringLiteral("Vous devez saisir ici votre mot de passe (correspondant au login).");
    }
    void helpButtons()
    {
        QFETCH(QString, button);
        QFETCH(QString, text);
        Page page;
        page.panel->show();
        auto *help = page.panel->findChild<QToolButton *>(button);
        QTest::mouseClick(help, Qt::LeftButton);
        // Each help button shows one message dialog with its text.
        QCOMPARE(page.dialogs.texts(), QStringList{text});
        QCOMPARE(page.dialogs.last().title, title::Message);
        QVERIFY(MailPanel::helpServerText.startsWith(QStringLiteral("Saisir votre serveur SMTP :  connexion internet (ex: ")));
        // Its menu asks the window for the explanation of help mode, under the button.
        QSignalSpy explained(page.panel.get(), &MailPanel::helpExplanationRequested);
        // The help button carries a menu with a single action.
        auto *menu = help->findChild<QMenu *>();
        QVERIFY(menu);
        QCOMPARE(menu->actions().size(), 1);
        QCOMPARE(menu->actions().first()->text(), QStringLiteral("Fonctionnement de l'aide"));
        menu->actions().first()->trigger();
        QCOMPARE(explained.count(), 1);
        // The point sent is the bottom-left corner of the button, mapped into the window's
        // coordinates.
        QCOMPARE(explained.first().first().toPoint(), help->mapTo(page.panel->window(), QPoint(0, help->height())));
    }

    void browseFillsTheFile()
    {
        Page page(QStringLiteral("lucie"));
        page.panel->show();
        // Queues the path the fake chooser will return.
        page.dialogs.answerPath(page.dir->file(QStringLiteral("courriers/lettre.rtf")));
        QTest::mouseClick(page.child<QPushButton>("BoutonParcourir"), Qt::LeftButton);
        QCOMPARE(page.edit("EditFichier")->text(), page.dir->file(QStringLiteral("courriers/lettre.rtf")));
        // The chooser offers RTF files only and opens in the courriers folder under the work dir.
        QCOMPARE(page.dialogs.filters, QStringList{QStringLiteral("Fichiers RTF (*.rtf)")});
        QCOMPARE(page.dialogs.folders, QStringList{page.dir->file(QStringLiteral("courriers"))});
        // Cancelled: the field keeps its path.
        QTest::mouseClick(page.child<QPushButton>("BoutonParcourir"), Qt::LeftButton);
        // With no answer queued, the second browse acts as a cancel and the field is unchanged.
        QCOMPARE(page.edit("EditFichier")->text(), page.dir->file(QStringLiteral("courriers/lettre.rtf")));
    }

    void addressedFromThePresenceList()
    {
        Page page(QStringLiteral("lucie"));
        page.panel->show();
        // Fills the sender from the workspace's email and the recipient from the list, then moves
        // focus to the subject.
        page.panel->addressTo(QStringLiteral("elise@exemple.fr"));
        QCOMPARE(page.edit("EditExpediteur")->text(), QStringLiteral("lucie@exemple.fr"));
        QCOMPARE(page.edit("EditDestinataire")->text(), QStringLiteral("elise@exemple.fr"));
        QCOMPARE(page.panel->focusWidget(), page.edit("EditSujet"));
    }

    // A closed port: the message, the form as it was, "Envoyer" ready again.
    void failedSendingKeepsTheForm()
    {
        Page page(QStringLiteral("lucie"));
        // A closed port makes the sending fail quickly.
        page.ws->community.smtp = QStringLiteral("127.0.0.1:%1").arg(test::closedPort());
        page.panel->show();
        page.edit("EditExpediteur")->setText(QStringLiteral("lucie@exemple.fr"));
        page.edit("EditDestinataire")->setText(QStringLiteral("elise@exemple.fr"));
        page.edit("EditSujet")->setText(QStringLiteral("Bonjour"));
        page.child<QPlainTextEdit>("MemoMessage")->setPlainText(QStringLiteral("ligne 1\nligne 2"));
        auto *send = page.child<QPushButton>("BoutonEnvoyer");
        auto *cancel = page.child<QPushButton>("BoutonAnnuler");
        // Cancel is disabled while nothing is being sent.
        QVERIFY(!cancel->isEnabled());
        QTest::mouseClick(send, Qt::LeftButton);
        // During the attempt the buttons swap: Send is off and Cancel is on, and the status reads
        // Connecting at once.
        QVERIFY(!send->isEnabled());
        QVERIFY(cancel->isEnabled());
        QCOMPARE(page.child<QLabel>("StatusBarEmail")->text(), mailtext::Connecting);
        // Send comes back once the attempt fails.
        QTRY_VERIFY_WITH_TIMEOUT(send->isEnabled(), 30000);
        QVERIFY(!cancel->isEnabled());
        QCOMPARE(page.dialogs.texts(), QStringList{mailtext::ConnectionFailed});
        // The status bar may carry more after the failure message, so only its start is compared.
        QVERIFY(page.child<QLabel>("StatusBarEmail")->text().startsWith(mailtext::ConnectionFailed));
        // Every field of the form is left as typed.
        QCOMPARE(page.edit("EditExpediteur")->text(), QStringLiteral("lucie@exemple.fr"));
        QCOMPARE(page.edit("EditDestinataire")->text(), QStringLiteral("elise@exemple.fr"));
        QCOMPARE(page.edit("EditSujet")->text(), QStringLiteral("Bonjour"));
        QCOMPARE(page.child<QPlainTextEdit>("MemoMessage")->toPlainText(), QStringLiteral("ligne 1\nligne 2"));
    }
};

// Each class is registered with KERBO_TEST.
KERBO_TEST(MailPanelTest)
#include "tst_mailpanel.moc"
