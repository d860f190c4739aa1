// The "Web" tab with the real browser, on pages served over loopback.
#include "common/Titles.h"
#include "store/Fields.h"
#include "Accessibility.h"
#include "LoopbackHttpServer.h"
#include "TempWorkDir.h"
#include "TestMain.h"
#include "app/Startup.h"
#include "capture/CaptureFlow.h"
#include "capture/ui/LinksDialog.h"
#include "capture/ui/WebEngineBrowser.h"
#include "capture/ui/WebTab.h"
#include "common/Doubles.h"
#include "common/ui/QtSeams.h"
#include "community/CommunityLink.h"
#include "sheets/SheetSelection.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QWebEngineView>

using namespace kerbo;

namespace {

// Unlike the capture tests' helper, it inserts body and head as raw bytes without escaping, so
// tests can serve markup and scripts.
QByteArray page(const QByteArray &body, const QByteArray &head = {})
{
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\">" + head + "</head><body>" + body + "</body></html>";
}

// Builds a WebTab on its own, without the main window, with a CaptureFlow connected to it and a
// community link that records its calls.
struct WebFixture {
    test::TempWorkDir dir;
    FakeServices fakes;
    QtClipboard clipboard; // the copy lands on the real clipboard
    RecordingCommunityLink community;
    test::LoopbackHttpServer server;
    std::unique_ptr<Workspace> ws;
    std::unique_ptr<SheetSelection> selection;
    std::unique_ptr<WebTab> tab;
    std::unique_ptr<CaptureFlow> flow; // for the pop-up blocking the tab feeds and follows
    // The start-up state handed to the tab. setLinks rewrites its site fields, and a test may
    // change it and call startup again.
    StartupState state;

    explicit WebFixture(const QStringList &links = {})
    {
        dir.mkdir(QStringLiteral("params"));
        ws = std::make_unique<Workspace>(
            dir.path(), Services{fakes.dialogs, fakes.clock, clipboard, fakes.desktop, fakes.printer, fakes.sound});
        // The sites must point at the server before startUp runs, so that start-up reads the
        // loopback addresses.
        pointSitesAtServer();
        state = kerbo::startUp(*ws);
        if (!links.isEmpty()) setLinks(links);
        selection = std::make_unique<SheetSelection>(*ws);
        tab = std::make_unique<WebTab>(*ws, *selection, community);
        flow = std::make_unique<CaptureFlow>(*ws, *selection, tab->browser(), community);
        // The tab is connected to the flow before it is shown and started, so the first page
        // events already reach the flow.
        tab->connectCapture(*flow);
        tab->show();
        tab->startup(state);
        // Tests begin only once the browser sits on about:blank, so a late start-up page cannot be
        // mistaken for a test page.
        QTRY_COMPARE(tab->browser().address(), QStringLiteral("about:blank"));
    }
    ~WebFixture()
    {
        // The flow goes first because it holds the tab's browser, then the tab, then the selection
        // that both use.
        flow.reset();
        tab.reset();
        selection.reset();
    }
    // Sites on the one loopback origin, told apart by the first part of their path; the portal's
    // Belgian host is the same server under another name.
    void pointSitesAtServer()
    {
        const QString origin = server.base().mid(7);
        auto &s = ws->sites;
        s.makerWord = QStringLiteral("/maker/");
        s.makerHost = server.base() + QStringLiteral("/maker");
        s.principalWord = QStringLiteral("/vintolia/");
        s.principalHost = server.base() + QStringLiteral("/vintolia");
        s.principalUrl = server.url(QStringLiteral("/vintolia/"));
        s.secondaryWord = QStringLiteral("/quarmel/");
        s.secondaryHost = origin + QStringLiteral("/quarmel");
        s.secondaryUrl = server.url(QStringLiteral("/quarmel/"));
        s.portalHost = origin + QStringLiteral("/portail");
        s.portalBelgianHost = QStringLiteral("localhost:%1/portail").arg(server.port());
        s.portalOdr = QStringLiteral("portail/odr");
        // The principal home page is served so that opening the principal URL always finds a page.
        server.serve(QStringLiteral("/vintolia/"), page("<p>Vintolia</p>"));
    }
    // Links point at /site/<label> on the server, and nothing is served there unless a test serves
    // it. The first row's label, link and the row count are copied into state, so startup shows
    // that site.
    void setLinks(const QStringList &labels)
    {
        Table &t = ws->liens();
        t.empty();
        t.refresh();
        for (const QString &l : labels) {
            t.append();
            t.setValue(field::LinkLabel, l);
            t.setValue(field::Link, server.url(QStringLiteral("/site/") + l));
            t.post();
        }
        t.first();
        state.siteLabel = t.text(field::LinkLabel);
        state.siteLink = t.text(field::Link);
        state.siteCount = t.recordCount();
    }
    // Searches only the tab's children, and logs any name that is missing.
    template <typename T = QPushButton> T *find(const char *name) const
    {
        T *w = tab->findChild<T *>(QString::fromLatin1(name));
        if (!w) qWarning("no control %s", name);
        return w;
    }
    QWebEngineView *view() const { return tab->webBrowser().view(); }
    // Loads a page and waits until it is shown.
    // Loaded means this address finished and its document is there: on a slow machine (the
    // sanitizer build) an earlier page's end can arrive first.
    bool load(const QString &path)
    {
        const QString url = server.url(path);
        QSignalSpy done(&tab->browser(), &Browser::loadFinished);
        tab->browser().open(url);
        const bool finished = QTest::qWaitFor(
            [&] { return !done.isEmpty() && done.last().at(0).toBool() && view()->url() == QUrl(url); }, 20000);
        // After the finish, polls the document by script until it reports complete, so the page's
        // own scripts have run.
        return finished && QTest::qWaitFor(
                               [&] {
                                   return evaluate(QStringLiteral("document.readyState")).toString() ==
                                          QLatin1String("complete");
                               },
                               20000);
    }
    // Runs a script and waits up to 20 seconds for its value. If no answer comes, it logs a
    // warning and returns an invalid QVariant.
    QVariant evaluate(const QString &script)
    {
        bool ran = false;
        QVariant value;
        view()->page()->runJavaScript(script, [&](const QVariant &v) {
            ran = true;
            value = v;
        });
        if (!QTest::qWaitFor([&] { return ran; }, 20000)) qWarning("the page script did not answer");
        return value;
    }
    // Reads one frame's text or markup through the Browser interface. nullopt means the read
    // failed, or that no answer came within 20 seconds.
    std::optional<QString> read(int frame, Browser::Content what)
    {
        bool answered = false;
        std::optional<QString> result;
        tab->browser().readFrame(frame, what, [&](std::optional<QString> r) {
            answered = true;
            result = std::move(r);
        });
        if (!QTest::qWaitFor([&] { return answered; }, 20000)) qWarning("no answer from the frame read");
        return result;
    }
    void runScript(const QString &script)
    {
        bool ran = false;
        view()->page()->runJavaScript(script, [&](const QVariant &) { ran = true; });
        if (!QTest::qWaitFor([&] { return ran; }, 20000)) qWarning("the page script did not answer");
    }
};

} // namespace

class TestWebTab : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Static, so the folder lives until the program exits; pointing XDG_CONFIG_HOME at it
        // keeps any configuration written during the tests in a throwaway place.
        static QTemporaryDir config;
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    }

    void switcherCyclesThroughTheLinks()
    {
        WebFixture f({"Vintolia", "Quarmels", "Autre"});
        // Starting on the first link, three moves go through the other two and wrap back to the
        // first.
        auto *on = f.find("BoutonWebOn");
        auto *off = f.find("BoutonWebOff");
        QVERIFY(!f.find<QWidget>("UpDown1")->isHidden());
        QCOMPARE(on->text(), QStringLiteral("Vintolia"));
        QStringList seen;
        for (int i = 0; i < 3; ++i) {
            // Either arrow moves on.
            f.find<QToolButton>(i % 2 ? "UpDown1Up" : "UpDown1Down")->click();
            seen << on->text();
            QCOMPARE(off->text(), QStringLiteral("Fermer ") + on->text());
        }
        QCOMPARE(seen, (QStringList{"Quarmels", "Autre", "Vintolia"}));
        QCOMPARE(f.tab->currentSite().link, f.server.url(QStringLiteral("/site/Vintolia")));
    }

    void oneLinkHidesTheSwitcher()
    {
        WebFixture f({"Seul"});
        QVERIFY(f.find<QWidget>("UpDown1")->isHidden());
        QCOMPARE(f.find("BoutonWebOn")->text(), QStringLiteral("Seul"));
    }

    void linksWindowChoosesTheSite()
    {
        WebFixture f({"Vintolia", "Quarmels"});
        // RbButton29 opens the links dialog. Moving the grid's current row moves the links table
        // at once, before the dialog is closed with BitBtn1.
        f.find("RbButton29")->click();
        auto *dialog = f.tab->findChild<LinksDialog *>(QStringLiteral("TForm19"));
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Edition des liens"));
        auto *grid = dialog->findChild<QTableView *>(QStringLiteral("DBGrid1"));
        QCOMPARE(grid->model()->rowCount(), 2);
        grid->setCurrentIndex(grid->model()->index(1, 0));
        QCOMPARE(f.ws->liens().text(field::LinkLabel), QStringLiteral("Quarmels"));
        dialog->findChild<QPushButton *>(QStringLiteral("BitBtn1"))->click();
        QVERIFY(!dialog->isVisible());
        QCOMPARE(f.find("BoutonWebOn")->text(), QStringLiteral("Quarmels"));
        QCOMPARE(f.tab->currentSite().link, f.server.url(QStringLiteral("/site/Quarmels")));
    }

    // The live view follows the same numbers as browserGeometryAt and toggleBrowserSize: 182/835
    // at the start, 417/600 with the slider at 600, and 20/999 when enlarged.
    void browserSizeControls()
    {
        WebFixture f;
        QWebEngineView *view = f.view();
        QCOMPARE(view->geometry().left(), 182);
        QCOMPARE(view->width(), 835);
        auto *slider = f.find<QSlider>("TrackBar1");
        QCOMPARE(slider->minimum(), 600);
        QCOMPARE(slider->maximum(), 1017);
        QCOMPARE(slider->value(), 835);
        slider->setValue(600);
        QCOMPARE(view->geometry().left(), 417);
        QCOMPARE(view->width(), 600);

        auto *size = f.find<QToolButton>("BoutonTailleNavigateur");
        QCOMPARE(size->x(), 184);
        size->click();
        QCOMPARE(size->x(), 0);
        QCOMPARE(size->toolTip(), QStringLiteral("Réduire le navigateur"));
        QCOMPARE(view->geometry().left(), 20);
        QCOMPARE(view->width(), 999);
        // Leaving the tab brings the browser back to its normal size.
        f.tab->leaveTab();
        QCOMPARE(size->x(), 184);
        QCOMPARE(size->toolTip(), QStringLiteral("Agrandir le navigateur"));
        QCOMPARE(view->geometry().left(), 182);
        QCOMPARE(view->width(), 835);
    }

    void popupsFollowTheBox()
    {
        WebFixture f;
        auto *box = f.find<QCheckBox>("CheckBox3");
        // Blocking starts on, with the box ticked.
        QVERIFY(box->isChecked());
        QVERIFY(f.flow->popupBlock());
        f.server.serve(QStringLiteral("/opener1.html"), page("<p>ouvre</p><script>window.open('/pub1.html');</script>"));
        f.server.serve(QStringLiteral("/pub1.html"), page("<p>pub</p>"));
        f.server.serve(QStringLiteral("/after.html"), page("<p>suite</p>"));
        QVERIFY(f.load(QStringLiteral("/opener1.html")));
        // Loading a second page gives the opener's window.open time to run before the request
        // count is checked.
        QVERIFY(f.load(QStringLiteral("/after.html")));
        QCOMPARE(f.server.requestCount(QStringLiteral("/pub1.html")), 0);
        QVERIFY(f.tab->webBrowser().popups().isEmpty());

        box->click();
        QVERIFY(!box->isChecked());
        QVERIFY(!f.flow->popupBlock());
        f.server.serve(QStringLiteral("/opener2.html"), page("<p>ouvre</p><script>window.open('/pub2.html');</script>"));
        f.server.serve(QStringLiteral("/pub2.html"), page("<p>pub</p>"));
        QVERIFY(f.load(QStringLiteral("/opener2.html")));
        QTRY_COMPARE_WITH_TIMEOUT(f.server.requestCount(QStringLiteral("/pub2.html")), 1, 20000);
        QCOMPARE(f.tab->webBrowser().popups().size(), 1);
        // An allowed pop-up becomes its own visible top-level view, kept in the browser's pop-up
        // list.
        QWebEngineView *popup = f.tab->webBrowser().popups().first();
        QVERIFY(popup->isWindow());
        QVERIFY(popup->isVisible());

        // The pop-up's own pages obey the same rule.
        box->click();
        QVERIFY(f.flow->popupBlock());
        f.server.serve(QStringLiteral("/pub3.html"), page("<p>pub</p>"));
        bool ran = false;
        // A window.open from the pop-up itself is blocked once the box is ticked again. Loading a
        // page in the main view serves only as a wait before the counts are checked.
        popup->page()->runJavaScript(QStringLiteral("window.open('/pub3.html'); 1"), [&](const QVariant &) { ran = true; });
        QTRY_VERIFY_WITH_TIMEOUT(ran, 20000);
        QVERIFY(f.load(QStringLiteral("/after.html")));
        QCOMPARE(f.server.requestCount(QStringLiteral("/pub3.html")), 0);
        QCOMPARE(f.tab->webBrowser().popups().size(), 1);
    }

    void framesAreRead()
    {
        WebFixture f;
        // Same port under another host name, so the third frame belongs to a different origin.
        const QString other = QStringLiteral("http://localhost:%1").arg(f.server.port());
        f.server.serve(QStringLiteral("/maker/fiche.html"),
                       "<html><frameset rows=\"30%,40%,30%\"><frame src=\"/maker/f0.html\"><frame src=\"/maker/f1.html\">"
                       "<frame src=\"" + other.toUtf8() + "/maker/f2.html\"></frameset></html>");
        f.server.serve(QStringLiteral("/maker/f0.html"), page("<a href=\"/maker/fiche.php?n=45\">Biscuits au beurre</a>"));
        f.server.serve(QStringLiteral("/maker/f1.html"), page("<p>Offre 100% remboursée</p><p>Biscuits</p>"));
        f.server.serve(QStringLiteral("/maker/f2.html"), page("<p>ailleurs</p>"));
        QVERIFY(f.load(QStringLiteral("/maker/fiche.html")));
        // Waiting for the third frame's request makes sure all frames exist before they are read.
        QTRY_COMPARE_WITH_TIMEOUT(f.server.requestCount(QStringLiteral("/maker/f2.html")), 1, 20000);

        const auto text = f.read(1, Browser::Content::Text);
        QVERIFY(text);
        // The paragraph ends in a newline, so the read text keeps the page's block structure.
        QVERIFY2(text->contains(QStringLiteral("Offre 100% remboursée\n")), qPrintable(*text));
        QVERIFY(text->contains(QStringLiteral("Biscuits")));
        const auto markup = f.read(0, Browser::Content::Markup);
        QVERIFY(markup);
        QVERIFY2(markup->contains(QStringLiteral("<a href=\"/maker/fiche.php?n=45\">Biscuits au beurre</a>")), qPrintable(*markup));
        // A missing frame and a frame of another site are failed reads.
        QVERIFY(!f.read(3, Browser::Content::Text));
        QVERIFY(!f.read(2, Browser::Content::Text));
    }

    void aReadThatComesTooLateFails()
    {
        WebFixture f;
        f.server.serve(QStringLiteral("/occupe.html"), page("<p>occupé</p>"));
        QVERIFY(f.load(QStringLiteral("/occupe.html")));
        // The page is kept busy longer than a read may wait; the read queues behind it.
        bool busyDone = false;
        // A busy loop holds the page's script thread for the reply timeout plus 3000 ms. The frame
        // read queued behind it must therefore time out first.
        f.view()->page()->runJavaScript(QStringLiteral("var e = Date.now() + %1; while (Date.now() < e) {} 1")
                                            .arg(WebEngineBrowser::kReplyTimeoutMs + 3000),
                                        [&](const QVariant &) { busyDone = true; });
        int answers = 0;
        // Starts non-empty so that a nullopt afterwards can only have come from the callback.
        std::optional<QString> result = QStringLiteral("pas de réponse");
        // Frame -1 reads the main document, as the later read of the page's own text shows.
        f.tab->browser().readFrame(-1, Browser::Content::Text, [&](std::optional<QString> r) {
            ++answers;
            result = std::move(r);
        });
        QTRY_COMPARE_WITH_TIMEOUT(answers, 1, 20000);
        QVERIFY(!result);
        // The late answer, once the page is free again, is dropped.
        QTRY_VERIFY_WITH_TIMEOUT(busyDone, 20000);
        QCOMPARE(f.read(-1, Browser::Content::Text).value_or(QString()), QStringLiteral("occupé"));
        // Still one answer: the reply that arrives after the timeout does not call the callback a
        // second time.
        QCOMPARE(answers, 1);
    }

    void copiesTheSelectionAsPlainText()
    {
        WebFixture f;
        f.clipboard.setText(QStringLiteral("copié ailleurs"));
        f.server.serve(QStringLiteral("/offre.html"), page("<p id=\"o\">Ligne&nbsp;1<br>Ligne 2</p><p>Paragraphe</p>"
                                                           "<table><tr><td>a</td><td>b</td></tr></table>"));
        QVERIFY(f.load(QStringLiteral("/offre.html")));

        // Nothing selected: the clipboard keeps what the user copied elsewhere.
        bool answered = false, copied = true;
        // With nothing selected, the callback runs before copySelection returns and reports false,
        // which is why answered is checked without waiting.
        f.tab->browser().copySelection([&](bool ok) {
            answered = true;
            copied = ok;
        });
        QVERIFY(answered);
        QVERIFY(!copied);
        QCOMPARE(f.clipboard.text(), QStringLiteral("copié ailleurs"));

        f.view()->setFocus();
        f.runScript(QStringLiteral("window.focus(); var r = document.createRange(); r.selectNodeContents(document.body);"
                                   "var s = window.getSelection(); s.removeAllRanges(); s.addRange(r);"));
        QTRY_VERIFY_WITH_TIMEOUT(f.view()->page()->hasSelection(), 20000);
        answered = false;
        f.tab->browser().copySelection([&](bool ok) {
            answered = true;
            copied = ok;
        });
        QTRY_VERIFY_WITH_TIMEOUT(answered, 20000);
        QVERIFY(copied);
        const QString text = f.clipboard.text();
        // The copy is plain text: &nbsp; becomes a space, <br> a newline, paragraphs are separated
        // by an empty line, and table cells by a tab.
        QVERIFY2(text.startsWith(QStringLiteral("Ligne 1\nLigne 2\n\nParagraphe\n")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("a\tb")), qPrintable(text));
        QVERIFY(!text.contains(QChar(0xA0)));
    }

    void portalHeadingGivesTheName()
    {
        WebFixture f;
        // The heading sits in the second frame of a portal odr page, written with an upper-case
        // IMG tag after a few leading lines.
        f.server.serve(QStringLiteral("/portail/odr/offre.html"),
                       "<html><frameset cols=\"20%,80%\"><frame src=\"/portail/odr/menu.html\">"
                       "<frame src=\"/portail/odr/titre.html\"></frameset></html>");
        f.server.serve(QStringLiteral("/portail/odr/menu.html"), page("<p>menu</p>"));
        f.server.serve(QStringLiteral("/portail/odr/titre.html"),
                       page("\n<div>\n<p>Remise</p>\n<IMG src=\"heading.php?texttitre=smurf_Yaourts nature\" alt=\"\">\n</div>\n"));
        QSignalSpy names(f.tab.get(), &WebTab::productNameFound);
        QSignalSpy capture(f.tab.get(), &WebTab::captureEnabled);
        QVERIFY(f.load(QStringLiteral("/portail/odr/offre.html")));
        // The name is found exactly once, even though the page has several frames.
        QTRY_COMPARE_WITH_TIMEOUT(names.count(), 1, 20000);
        QCOMPARE(names.first().first().toString(), QStringLiteral("Yaourts nature"));
        QVERIFY(capture.count() >= 1);
        // The address bar shows the frameset's URL, not a frame's. The open-site state hides the
        // on button, shows the off button and disables the switcher.
        QCOMPARE(f.find<QLineEdit>("Edit1")->text(), f.server.url(QStringLiteral("/portail/odr/offre.html")));
        QVERIFY(f.find("BoutonWebOn")->isHidden());
        QVERIFY(!f.find("BoutonWebOff")->isHidden());
        QVERIFY(!f.find<QWidget>("UpDown1")->isEnabled());
    }

    void portalAdvertisingIsClickedAway()
    {
        WebFixture f;
        // A layer over the whole page that closes at the first click, as the portal's do.
        f.server.serve(QStringLiteral("/portail/odr/pub.html"),
                       page("<div id=\"pub\" style=\"position:fixed;left:0;top:0;width:100%;height:100%;background:#fc0\""
                            " onmousedown=\"document.body.innerText='Publicité fermée';\">Publicité</div>"));
        QVERIFY(f.load(QStringLiteral("/portail/odr/pub.html")));
        QTRY_VERIFY_WITH_TIMEOUT(f.read(-1, Browser::Content::Text) == QStringLiteral("Publicité fermée"), 20000);
        // The override cursor set during the clicks must be gone when they are done.
        QTRY_VERIFY(!QApplication::overrideCursor());
    }

    void enterOpensTheTypedAddress_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("warned");
        QTest::newRow("any page") << "/ailleurs/page.html" << false;
        QTest::newRow("maker's site") << "/maker/fiche.html" << true;
    }
    // Return in the address bar opens the typed address. captureEnabled is counted right after the
    // key press, so it is emitted synchronously, before the page loads.
    void enterOpensTheTypedAddress()
    {
        QFETCH(QString, path);
        QFETCH(bool, warned);
        WebFixture f;
        f.server.serve(path, page("<p>page</p>"));
        QSignalSpy capture(f.tab.get(), &WebTab::captureEnabled);
        QSignalSpy loaded(&f.tab->browser(), &Browser::loadFinished);
        auto *edit = f.find<QLineEdit>("Edit1");
        QCOMPARE(edit->accessibleName(), QStringLiteral("Adresse"));
        edit->setText(f.server.url(path));
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(capture.count(), 1);
        // The blank page the browser starts on may end its loading first on a busy machine.
        QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty() && f.tab->browser().address() == f.server.url(path), 20000);
        QCOMPARE(f.server.requestCount(path), 1);
        // Only an address on the maker's site shows the warning, and it still loads.
        QCOMPARE(f.fakes.dialogs.log().size(), warned ? 1 : 0);
        if (warned) {
            QCOMPARE(f.fakes.dialogs.last().title, title::Warning);
            QCOMPARE(f.fakes.dialogs.last().text, makerSiteWarning());
        }
    }

    void siteButtonOpensKnownSites_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("opened");
        QTest::newRow("principal") << "/vintolia/" << true;
        QTest::newRow("unknown") << "/inconnu/" << false;
    }
    void siteButtonOpensKnownSites()
    {
        QFETCH(QString, path);
        QFETCH(bool, opened);
        WebFixture f({"Site"});
        f.server.serve(path, page("<p>site</p>"));
        Table &t = f.ws->liens();
        // The single link is redirected to the row's path and the tab restarted with the new
        // state, so the site button opens that path.
        t.edit();
        t.setValue(field::Link, f.server.url(path));
        t.post();
        f.state.siteLink = f.server.url(path);
        f.tab->startup(f.state);
        // Blocking is switched off first; the toggle reports false. The click can then be seen to
        // switch it back on.
        QVERIFY(!f.flow->togglePopupBlocking());
        QSignalSpy capture(f.tab.get(), &WebTab::captureEnabled);
        f.find("BoutonWebOn")->click();
        // Opening a site asks the community link to check the version and then to connect the
        // chat, in that order.
        QCOMPARE(f.community.calls, (QStringList{"checkVersion", "connectChat"}));
        QVERIFY(f.flow->popupBlock());
        QCOMPARE(f.find<QLineEdit>("Edit1")->text(), f.server.url(path));
        QVERIFY(f.find("BoutonWebOn")->isHidden());
        QCOMPARE(f.find("BoutonWebOff")->text(), QStringLiteral("Fermer Site"));
        QVERIFY(!f.find<QWidget>("UpDown1")->isEnabled());
        // An unknown site still switches the buttons but is never loaded: no capture signal, and
        // the browser stays blank.
        QCOMPARE(capture.count(), opened ? 1 : 0);
        if (opened) QTRY_COMPARE_WITH_TIMEOUT(f.server.requestCount(path), 1, 20000);
        else QCOMPARE(f.tab->browser().address(), QStringLiteral("about:blank"));

        // Closing the site blanks the address, restores the on button and the switcher, and hides
        // the size button.
        f.find("BoutonWebOff")->click();
        QCOMPARE(f.find<QLineEdit>("Edit1")->text(), QStringLiteral("about:blank"));
        QVERIFY(!f.find("BoutonWebOn")->isHidden());
        QVERIFY(f.find("BoutonWebOff")->isHidden());
        QVERIFY(f.find<QWidget>("UpDown1")->isEnabled());
        QVERIFY(f.find<QToolButton>("BoutonTailleNavigateur")->isHidden());
        QTRY_COMPARE_WITH_TIMEOUT(f.tab->browser().address(), QStringLiteral("about:blank"), 20000);
    }

    void addressMenuWritesItsFiles()
    {
        WebFixture f;
        auto *edit = f.find<QLineEdit>("Edit1");
        QSignalSpy capture(f.tab.get(), &WebTab::captureEnabled);
        const QList<QAction *> items = f.tab->addressMenu()->actions();
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0]->text(), QStringLiteral("A&dresse Vintolia par défaut"));
        QCOMPARE(items[1]->text(), QStringLiteral("E&nregistrer cette adresse sur Vintolia"));

        f.server.serve(QStringLiteral("/vintolia/odr.html"), page("<p>offres</p>"));
        edit->setText(f.server.url(QStringLiteral("/vintolia/odr.html")));
        // The second item stores the typed address in both files, then opens it as the principal
        // site, which switches the buttons to that site's captions and enables capture once.
        items[1]->trigger();
        const QByteArray line = f.server.url(QStringLiteral("/vintolia/odr.html")).toUtf8() + "\r\n";
        QCOMPARE(f.dir.read(QStringLiteral("params/Adrorv.txt")), line);
        QCOMPARE(f.dir.read(QStringLiteral("params/Adrorv3.txt")), line);
        QCOMPARE(f.find("BoutonWebOff")->text(), QStringLiteral("Fermer Vintolia"));
        QCOMPARE(f.find("BoutonWebOn")->text(), QStringLiteral("Ouvrir Vintolia"));
        QVERIFY(!f.find("BoutonWebOff")->isHidden());
        QVERIFY(f.find("BoutonWebOn")->isHidden());
        QCOMPARE(capture.count(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(f.server.requestCount(QStringLiteral("/vintolia/odr.html")), 1, 20000);

        // The first item stores the principal home URL instead, puts it in the bar and loads it.
        items[0]->trigger();
        const QByteArray home = f.server.url(QStringLiteral("/vintolia/")).toUtf8() + "\r\n";
        QCOMPARE(f.dir.read(QStringLiteral("params/Adrorv.txt")), home);
        QCOMPARE(f.dir.read(QStringLiteral("params/Adrorv3.txt")), home);
        QCOMPARE(edit->text(), f.server.url(QStringLiteral("/vintolia/")));
        QTRY_COMPARE_WITH_TIMEOUT(f.server.requestCount(QStringLiteral("/vintolia/")), 1, 20000);
    }

    void navigationButtonsAndTheirPanels()
    {
        WebFixture f;
        auto *forum = f.find("BoutonForum");
        auto *forum2 = f.find("RbButton26");
        QCOMPARE(forum->text(), QStringLiteral("Ouvrir Kerbo"));
        QCOMPARE(forum2->text(), QStringLiteral("Kerbo"));
        // The first button opens its default address through the desktop fake, not in the embedded
        // browser.
        forum->click();
        QCOMPARE(f.fakes.desktop.urls, QStringList{QStringLiteral("https://www.kerbo-odr.fr/")});

        // Second button: an empty caption takes its default, the close image stores too.
        forum2->actions().first()->trigger();
        auto *panel = f.find<QFrame>("RbPanel48");
        QVERIFY(panel->isVisible());
        QCOMPARE(panel->geometry().topLeft(), QPoint(200, 300));
        auto *caption = f.find<QLineEdit>("RbPanel48Titre");
        auto *address = f.find<QLineEdit>("RbPanel48Adresse");
        QCOMPARE(caption->text(), QStringLiteral("Kerbo"));
        caption->clear();
        address->setText(f.server.url(QStringLiteral("/maker/forum")));
        f.find<QToolButton>("Image1")->click();
        QVERIFY(!panel->isVisible());
        QCOMPARE(forum2->text(), QStringLiteral("Kerbo"));
        QCOMPARE(f.dir.read(QStringLiteral("params/forum2.txt")),
                 "Kerbo\r\n" + f.server.url(QStringLiteral("/maker/forum")).toUtf8() + "\r\n");
        // Its address is on the maker's site: warned first.
        forum2->click();
        // The button still opens its address after the warning.
        QCOMPARE(f.fakes.dialogs.last().text, makerSiteWarning());
        QCOMPARE(f.fakes.desktop.urls.last(), f.server.url(QStringLiteral("/maker/forum")));

        // First button: the close image only hides the panel, the save button stores.
        forum->actions().first()->trigger();
        auto *panel1 = f.find<QFrame>("RbPanel44");
        f.find<QLineEdit>("RbPanel44Titre")->setText(QStringLiteral("Mon forum"));
        // The close image of the first panel only hides it, so the edited caption is lost, and
        // reopening shows the stored one.
        f.find<QToolButton>("Image21")->click();
        QVERIFY(!panel1->isVisible());
        QCOMPARE(forum->text(), QStringLiteral("Ouvrir Kerbo"));
        forum->actions().first()->trigger();
        QCOMPARE(f.find<QLineEdit>("RbPanel44Titre")->text(), QStringLiteral("Ouvrir Kerbo"));
        f.find<QLineEdit>("RbPanel44Titre")->setText(QStringLiteral("Mon forum"));
        f.find<QLineEdit>("RbPanel44Adresse")->clear();
        // RbButton28 saves; the cleared address falls back to the default.
        f.find("RbButton28")->click();
        QCOMPARE(forum->text(), QStringLiteral("Mon forum"));
        QCOMPARE(f.dir.read(QStringLiteral("params/forum.txt")), QByteArray("Mon forum\r\nhttps://www.kerbo-odr.fr/\r\n"));
    }

    void pageEventsDriveTheCaptureButtons()
    {
        WebFixture f;
        f.server.serve(QStringLiteral("/quarmel/offre.html"), page("<p>offre</p>"));
        f.server.serve(QStringLiteral("/ailleurs.html"), page("<p>ailleurs</p>"));
        QSignalSpy capture(f.tab.get(), &WebTab::captureEnabled);
        QSignalSpy leaving(f.tab.get(), &WebTab::pageLeaving);
        QSignalSpy buttons(f.tab.get(), &WebTab::captureButtonsEnabled);
        // Loading a secondary-site page enables nothing yet; leaving the blank start page emits
        // pageLeaving, and the committed address turns the buttons on.
        QVERIFY(f.load(QStringLiteral("/quarmel/offre.html")));
        QCOMPARE(capture.count(), 0);
        QVERIFY(leaving.count() >= 1);
        QCOMPARE(buttons.last().first().toBool(), true); // the address committed
        // Leaving a page of the secondary site while the bar still shows it: capture allowed.
        leaving.clear();
        buttons.clear();
        // Leaving that page while the bar still shows it enables capture once. The buttons turn
        // off during the load and on again once the new address commits.
        QVERIFY(f.load(QStringLiteral("/ailleurs.html")));
        QCOMPARE(capture.count(), 1);
        QCOMPARE(leaving.count(), 1);
        QCOMPARE(buttons.first().first().toBool(), false);
        QCOMPARE(buttons.last().first().toBool(), true);
        QCOMPARE(f.find<QLineEdit>("Edit1")->text(), f.server.url(QStringLiteral("/ailleurs.html")));
    }

    void makerPagesAreCopiedWhenLoaded()
    {
        WebFixture f;
        f.clipboard.setText(QStringLiteral("copié ailleurs"));
        f.server.serve(QStringLiteral("/maker/fiche.html"), page("<p>fiche</p>"));
        QSignalSpy copied(f.tab.get(), &WebTab::makerPageCopied);
        QSignalSpy capture(f.tab.get(), &WebTab::captureEnabled);
        // A maker page is copied as soon as it loads.
        QVERIFY(f.load(QStringLiteral("/maker/fiche.html")));
        // Nothing selected yet: the sheet text gets nothing and the clipboard was emptied.
        QTRY_COMPARE(copied.count(), 1);
        QCOMPARE(copied.first().first().toString(), QString());
        QCOMPARE(capture.count(), 0);
        QCOMPARE(f.clipboard.text(), QString());
    }

    void enteringTheBrowserBlocksPopups()
    {
        WebFixture f;
        f.server.serve(QStringLiteral("/page.html"), page("<p>page</p>"));
        QVERIFY(f.load(QStringLiteral("/page.html")));
        // The window must be active for focus changes to reach the view.
        f.tab->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.tab.get()));
        f.find<QLineEdit>("Edit1")->setFocus();
        QVERIFY(!f.flow->togglePopupBlocking()); // as after a capture on the secondary site
        QSignalSpy entered(f.tab.get(), &WebTab::browserEntered);
        f.view()->setFocus();
        // Focusing the view counts as entering the browser, which switches blocking back on.
        QTRY_COMPARE(entered.count(), 1);
        QVERIFY(f.flow->popupBlock());
    }

    void showingTheTabRefreshesItsButtons()
    {
        WebFixture f({"Vintolia", "Quarmels"});
        // The address menu's first item sets the on caption to the principal site's open caption;
        // entering the tab must restore the current link's label.
        f.tab->addressMenu()->actions().at(0)->trigger();
        QCOMPARE(f.find("BoutonWebOn")->text(), QStringLiteral("Ouvrir Vintolia"));
        QSignalSpy buttons(f.tab.get(), &WebTab::captureButtonsEnabled);
        QSignalSpy panel(f.tab.get(), &WebTab::namePanelHideRequested);
        // Sorted before entering: RadioButton2 must end up checked once the tab is shown.
        f.selection->sort(SheetSort::Newest);
        f.tab->enterTab();
        QCOMPARE(f.find("BoutonWebOn")->text(), QStringLiteral("Vintolia"));
        QCOMPARE(f.find("BoutonWebOff")->text(), QStringLiteral("Fermer Vintolia"));
        // Entering emits the capture-buttons signal once with true and the name-panel hide request
        // once, and it opens the visuels and archives tables.
        QCOMPARE(buttons.count(), 1);
        QVERIFY(buttons.first().first().toBool());
        QCOMPARE(panel.count(), 1);
        QVERIFY(f.ws->visuels().isOpen());
        QVERIFY(f.ws->archives().isOpen());
        QCOMPARE(f.find<QRadioButton>("RadioButton2")->isChecked(), true);
    }

    void browserMenuSpeaksFrench()
    {
        WebFixture f;
        QWebEnginePage *p = f.view()->page();
        // The page's standard actions carry French labels.
        QCOMPARE(p->action(QWebEnginePage::Copy)->text(), QStringLiteral("Copier"));
        QCOMPARE(p->action(QWebEnginePage::CopyImageToClipboard)->text(), QStringLiteral("Copier l'image"));
        QCOMPARE(p->action(QWebEnginePage::Back)->text(), QStringLiteral("Précédent"));
        QCOMPARE(p->action(QWebEnginePage::SelectAll)->text(), QStringLiteral("Tout sélectionner"));
    }

    void controlsAreNamedForScreenReaders()
    {
        WebFixture f({"Vintolia", "Quarmels"});
        // Navigation panel 2 is shown so that its fields are part of the accessibility checks.
        f.tab->showNavigationPanel(2);
        QCOMPARE(test::unnamedControls(f.tab.get()), QStringList());
        QCOMPARE(test::mislabelled(f.tab.get()), QStringList());
        QCOMPARE(test::accessibleNameOf(f.tab.get(), "CheckBox3"), QStringLiteral("Bloquer les annonces pop-up"));
        QCOMPARE(test::accessibleNameOf(f.tab.get(), "RbPanel48Titre"), QStringLiteral("Titre du bouton"));
        const QStringList order = test::tabOrder(f.tab.get());
        const qsizetype address = order.indexOf(QStringLiteral("Edit1"));
        QVERIFY(address >= 0);
        // The tab order puts the on button after the address bar and the check box after the
        // slider.
        QVERIFY(order.indexOf(QStringLiteral("BoutonWebOn")) > address);
        QVERIFY(order.indexOf(QStringLiteral("CheckBox3")) > order.indexOf(QStringLiteral("TrackBar1")));
    }

    void backGoesToThePreviousPage()
    {
        WebFixture f;
        f.server.serve(QStringLiteral("/un.html"), page("<p>un</p>"));
        f.server.serve(QStringLiteral("/deux.html"), page("<p>deux</p>"));
        QVERIFY(f.load(QStringLiteral("/un.html")));
        QVERIFY(f.load(QStringLiteral("/deux.html")));
        // RbButton1 goes back one page, and the bar follows the earlier address.
        f.find<QToolButton>("RbButton1")->click();
        QTRY_COMPARE_WITH_TIMEOUT(f.find<QLineEdit>("Edit1")->text(), f.server.url(QStringLiteral("/un.html")), 20000);
    }
};

KERBO_TEST(TestWebTab)
#include "tst_webtab.moc"
