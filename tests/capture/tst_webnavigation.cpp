/*
 * Tests the navigation rules of the capture module without a browser: which addresses count as
 * known sites, what a loaded page triggers, how the site switcher walks the links table, how
 * navigation buttons and the default address are stored in the params folder, and the fixed
 * geometry and click plan of the browser area. Most cases are data-driven tables. loopbackSites
 * puts every site on one origin, told apart by path. Folder builds a real workspace in a temporary
 * folder, so the functions that write files can be checked by reading back their bytes.
 */
#include "store/Fields.h"
#include "TempWorkDir.h"
#include "TestMain.h"
#include "app/Startup.h"
#include "capture/WebNavigation.h"
#include "common/Doubles.h"

#include <QTest>

using namespace kerbo;

namespace {
// Sites on one loopback origin, told apart by the first part of their path.
Workspace::Sites loopbackSites()
{
    Workspace::Sites s;
    const QString origin = QStringLiteral("127.0.0.1:8080");
    s.makerWord = QStringLiteral("/maker/");
    s.principalWord = QStringLiteral("/vintolia/");
    // The principal host carries a scheme while the secondary and portal hosts do not, so matching
    // is exercised with both spellings.
    s.principalHost = QStringLiteral("http://") + origin + QStringLiteral("/vintolia");
    s.secondaryWord = QStringLiteral("/quarmel/");
    s.secondaryHost = origin + QStringLiteral("/quarmel");
    s.portalHost = origin + QStringLiteral("/portail");
    // The Belgian portal host is the same port under the name localhost, so it can be matched
    // apart from the main portal host.
    s.portalBelgianHost = QStringLiteral("localhost:8080/portail");
    s.portalOdr = QStringLiteral("portail/odr");
    return s;
}
} // namespace

class TestWebNavigation : public QObject {
    Q_OBJECT

    struct Folder {
        test::TempWorkDir dir;
        FakeServices fakes;
        std::unique_ptr<Workspace> ws;
        Folder()
        {
            // params must exist before the workspace is built on the folder; the work folders are
            // created afterwards.
            dir.mkdir(QStringLiteral("params"));
            ws = std::make_unique<Workspace>(dir.path(), fakes.services());
            createWorkFolders(dir.path());
        }
        void links(const QStringList &labels)
        {
            Table &t = ws->liens();
            createTableIfMissing(t);
            if (!t.isOpen()) t.open();
            t.empty();
            t.refresh();
            for (const QString &l : labels) {
                t.append();
                t.setValue(field::LinkLabel, l);
                t.setValue(field::Link, QStringLiteral("http://") + l.toLower() + QStringLiteral(".example/"));
                t.post();
            }
            t.first();
        }
    };

private slots:
    // Each visited list is what successive nextSite calls return, starting from the first row.
    // With A, B, C that gives B, C, then a wrap to A and on to B. A single row returns itself
    // every time.
    void switcherVisitsEveryRowAndWraps_data()
    {
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QStringList>("visited");
        QTest::newRow("three") << QStringList{"A", "B", "C"} << QStringList{"B", "C", "A", "B"};
        // Equal neighbours do not pass for the end of the table.
        QTest::newRow("equal labels") << QStringList{"A", "B", "B", "C"} << QStringList{"B", "B", "C", "A"};
        QTest::newRow("one") << QStringList{"A"} << QStringList{"A", "A"};
    }
    void switcherVisitsEveryRowAndWraps()
    {
        QFETCH(QStringList, labels);
        QFETCH(QStringList, visited);
        Folder f;
        f.links(labels);
        // The switcher is shown only when there is more than one link.
        QCOMPARE(siteSwitcherShown(f.ws->liens()), labels.size() > 1);
        QCOMPARE(currentSiteLink(f.ws->liens()).label, labels.first());
        QStringList seen;
        for (int i = 0; i < visited.size(); ++i) {
            const SiteLink s = nextSite(f.ws->liens());
            // Each returned link must match its own label, which proves that nextSite moves whole
            // rows rather than mixing fields.
            QCOMPARE(s.link, QStringLiteral("http://") + s.label.toLower() + QStringLiteral(".example/"));
            seen << s.label;
        }
        QCOMPARE(seen, visited);
    }

    void captions()
    {
        const SiteLink s{QStringLiteral("Vintolia"), QStringLiteral("https://www.vintolia.fr/")};
        QCOMPARE(webOnCaption(s), QStringLiteral("Vintolia"));
        QCOMPARE(webOffCaption(s), QStringLiteral("Fermer Vintolia"));
    }

    // Only the principal, secondary and maker paths open as sites, and only the maker path counts
    // as a maker address. Unknown paths and the empty string open nothing.
    void siteButtonOpensKnownSitesOnly_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<bool>("maker");
        QTest::newRow("principal") << "http://127.0.0.1:8080/vintolia/" << true << false;
        QTest::newRow("secondary") << "http://127.0.0.1:8080/quarmel/offres" << true << false;
        QTest::newRow("maker") << "http://127.0.0.1:8080/maker/fiche.php" << true << true;
        QTest::newRow("other") << "http://127.0.0.1:8080/ailleurs/" << false << false;
        QTest::newRow("empty") << "" << false << false;
    }
    void siteButtonOpensKnownSitesOnly()
    {
        QFETCH(QString, address);
        QFETCH(bool, opens);
        QFETCH(bool, maker);
        const auto sites = loopbackSites();
        QCOMPARE(opensAsSite(sites, address), opens);
        QCOMPARE(isMakerAddress(sites, address), maker);
    }

    // Uses a default-constructed Sites value. hostPart strips a leading scheme and leaves a
    // scheme-less host as it is.
    void defaultSitesAreRecognisedOverHttps()
    {
        const Workspace::Sites sites; // the program's own
        QVERIFY(opensAsSite(sites, sites.principalUrl));
        QVERIFY(opensAsSite(sites, sites.secondaryUrl));
        QVERIFY(recognisePage(sites, sites.principalUrl, true).enableCapture);
        QVERIFY(captureOnLeaving(sites, sites.secondaryUrl + QStringLiteral("offre/12")));
        QCOMPARE(hostPart(QStringLiteral("http://www.vintolia.fr")), QStringLiteral("www.vintolia.fr"));
        QCOMPARE(hostPart(QStringLiteral("www.quarmel.fr")), QStringLiteral("www.quarmel.fr"));
    }

    // The ticked column gates the advert closings: the portal's odr page gets one closing when
    // ticked and none when not. The portal home reads the heading but closes nothing. The Belgian
    // host is not an open site, yet it still gets one closing. Principal pages enable capture, and
    // maker pages ask for a copy.
    void loadedPages_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<bool>("siteOpen");
        QTest::addColumn<bool>("heading");
        QTest::addColumn<bool>("capture");
        QTest::addColumn<bool>("copy");
        QTest::addColumn<int>("advertClosings");
        QTest::newRow("portal odr") << "http://127.0.0.1:8080/portail/odr/1" << true << true << true << false << false << 1;
        QTest::newRow("portal odr unticked") << "http://127.0.0.1:8080/portail/odr/1" << false << true << true << false << false << 0;
        QTest::newRow("portal home") << "http://127.0.0.1:8080/portail/" << true << true << true << false << false << 0;
        QTest::newRow("belgian odr") << "http://localhost:8080/portail/odr/1" << true << false << false << false << false << 1;
        QTest::newRow("principal") << "http://127.0.0.1:8080/vintolia/offre" << true << true << false << true << false << 0;
        QTest::newRow("maker") << "http://127.0.0.1:8080/maker/fiche" << true << false << false << false << true << 0;
        QTest::newRow("other") << "http://127.0.0.1:8080/autre" << true << false << false << false << false << 0;
    }
    // QTEST compares each field with the data column of that name; only address and ticked are
    // inputs.
    void loadedPages()
    {
        QFETCH(QString, address);
        QFETCH(bool, ticked);
        const PageLoaded p = recognisePage(loopbackSites(), address, ticked);
        QTEST(p.siteOpen, "siteOpen");
        QTEST(p.readPortalHeading, "heading");
        QTEST(p.enableCapture, "capture");
        QTEST(p.copyMakerPage, "copy");
        QTEST(p.advertClosings, "advertClosings");
    }

    // Leaving a secondary-site page triggers a capture, while leaving the principal site does not.
    void leavingASecondarySitePage()
    {
        const auto sites = loopbackSites();
        QVERIFY(captureOnLeaving(sites, QStringLiteral("http://127.0.0.1:8080/quarmel/offre")));
        QVERIFY(!captureOnLeaving(sites, QStringLiteral("http://127.0.0.1:8080/vintolia/")));
    }

    void portalHeading_data()
    {
        QTest::addColumn<QString>("markup");
        QTest::addColumn<QVariant>("name"); // invalid: no name at all
        const QString heading = QStringLiteral("<img src=\"heading.php?texttitre=smurf_Yaourts nature\" width=\"300\">");
        QString lines;
        for (int i = 0; i < 100; ++i) lines += QStringLiteral("<p>ligne %1</p>\n").arg(i);
        QTest::newRow("lower case tag") << QStringLiteral("<div>\n<p>x</p>\n") + heading << QVariant(QStringLiteral("Yaourts nature"));
        // Upper-case tags, CRLF line ends and a space before the name are accepted.
        QTest::newRow("capitals") << QStringLiteral("<P>x</P>\r\n<IMG src=\"heading.php?texttitre=smurf Lait\">") << QVariant(QStringLiteral("Lait"));
        QTest::newRow("first line") << heading << QVariant(QStringLiteral("Yaourts nature"));
        // 101 lines dropped at most: the heading at line 101 is still found.
        QTest::newRow("line 101") << lines + QStringLiteral("<p>y</p>\n") + heading << QVariant(QStringLiteral("Yaourts nature"));
        // Further down, the line left first gives the name, which is empty.
        QTest::newRow("line 102") << lines + QStringLiteral("<p>y</p>\n<p>z</p>\n") + heading << QVariant(QString());
        // An invalid QVariant means no name is expected, so portalHeadingName must return nullopt.
        QTest::newRow("no heading") << QStringLiteral("<p>a</p>\n<p>b</p>") << QVariant();
        QTest::newRow("empty") << QString() << QVariant();
    }
    void portalHeading()
    {
        QFETCH(QString, markup);
        QFETCH(QVariant, name);
        const auto found = portalHeadingName(markup);
        // The presence of a result is checked first; the value is compared only when there is one.
        QCOMPARE(found.has_value(), name.isValid());
        if (found) QCOMPARE(*found, name.toString());
    }

    // A copy is capturable only with three or more lines. In "a\nb\n" the trailing newline does
    // not make a third line, while CRLF line ends and empty lines do count.
    void makerCopyNeedsMoreThanTwoLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("capturable");
        QTest::newRow("empty") << "" << false;
        QTest::newRow("two") << "a\nb\n" << false;
        QTest::newRow("three") << "a\r\nb\r\nc" << true;
        QTest::newRow("empty lines count") << "a\n\nc" << true;
    }
    void makerCopyNeedsMoreThanTwoLines()
    {
        QFETCH(QString, text);
        QTEST(makerCopyCapturable(text), "capturable");
    }

    // An empty caption takes the button's own default caption, and the two buttons' defaults
    // differ. An empty address takes the default address. Each file is two CRLF-terminated lines.
    void navigationButtonsKeepTheirDefaults_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("first, empty caption") << 1 << "" << "http://forum.example/"
                                              << QByteArray("Ouvrir Kerbo\r\nhttp://forum.example/\r\n");
        QTest::newRow("second, empty caption") << 2 << "" << "http://forum.example/" << QByteArray("Kerbo\r\nhttp://forum.example/\r\n");
        QTest::newRow("second, empty address") << 2 << "Mon forum" << ""
                                               << QByteArray("Mon forum\r\nhttps://www.kerbo-odr.fr/\r\n");
        QTest::newRow("first, both") << 1 << "Forum" << "http://f.example/" << QByteArray("Forum\r\nhttp://f.example/\r\n");
    }
    void navigationButtonsKeepTheirDefaults()
    {
        QFETCH(int, button);
        QFETCH(QString, caption);
        QFETCH(QString, address);
        QFETCH(QByteArray, file);
        Folder f;
        const NavigationButton b = saveNavigationButton(*f.ws, button, {caption, address});
        // Button 1 is stored in forum.txt and any other button in forum2.txt.
        QCOMPARE(f.dir.read(button == 1 ? QStringLiteral("params/forum.txt") : QStringLiteral("params/forum2.txt")), file);
        // Splitting the expected bytes on CRLF gives the caption, the address and an empty
        // trailing piece, so lines[0] and lines[1] are what the function must have returned.
        const QStringList lines = QString::fromLatin1(file).split(QStringLiteral("\r\n"));
        QCOMPARE(b.caption, lines[0]);
        QCOMPARE(b.address, lines[1]);
        // What start-up reads back is what was stored.
        const NavigationButton read = loadNavigationButton(*f.ws, forumFile(button), forumDefaults(button));
        QCOMPARE(read.caption, b.caption);
        QCOMPARE(read.address, b.address);
    }

    // Storing the default address writes the principal URL as one CRLF line to both Adrorv.txt and
    // Adrorv3.txt, and returns it.
    void addressMenuWritesBothFiles()
    {
        Folder f;
        f.ws->sites.principalUrl = QStringLiteral("http://127.0.0.1:8080/vintolia/");
        QCOMPARE(storeDefaultAddress(*f.ws), QStringLiteral("http://127.0.0.1:8080/vintolia/"));
        QCOMPARE(f.dir.read(QStringLiteral("params/Adrorv.txt")), QByteArray("http://127.0.0.1:8080/vintolia/\r\n"));
        QCOMPARE(f.dir.read(QStringLiteral("params/Adrorv3.txt")), QByteArray("http://127.0.0.1:8080/vintolia/\r\n"));
    }

    // An existing upper-case ADRORV.TXT is overwritten in place, its two old lines replaced by
    // one, and no second file with the other spelling is created. Adrorv3.txt is written as usual.
    void addressMenuKeepsAFileSpelling()
    {
        Folder f;
        f.dir.write(QStringLiteral("params/ADRORV.TXT"), "ancienne\r\nadresse\r\n");
        QCOMPARE(storeAddress(*f.ws, QStringLiteral("http://exemple.fr/odr")), QStringLiteral("http://exemple.fr/odr"));
        QCOMPARE(f.dir.read(QStringLiteral("params/ADRORV.TXT")), QByteArray("http://exemple.fr/odr\r\n"));
        QCOMPARE(f.dir.read(QStringLiteral("params/Adrorv3.txt")), QByteArray("http://exemple.fr/odr\r\n"));
        QVERIFY(!QFile::exists(f.dir.file(QStringLiteral("params/Adrorv.txt"))));
    }

    // In every row left plus width is 1017: 417+600, 182+835 and 0+1017.
    void browserSize_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("width");
        QTest::newRow("600") << 600 << 417 << 600;
        QTest::newRow("start") << 835 << 182 << 835;
        QTest::newRow("1017") << 1017 << 0 << 1017;
    }
    void browserSize()
    {
        QFETCH(int, position);
        const BrowserGeometry g = browserGeometryAt(position);
        QTEST(g.left, "left");
        QTEST(g.width, "width");
    }

    // Enlarging moves the size button from 184 to 0 and widens the browser to 999 from left 20.
    // Toggling again from 0 restores position 184 and the geometry that browserGeometryAt(835)
    // gives.
    void sizeButtonToggles()
    {
        const SizeButtonState big = toggleBrowserSize(184);
        QVERIFY(big.enlarged);
        QCOMPARE(big.buttonLeft, 0);
        QCOMPARE(big.browser.left, 20);
        QCOMPARE(big.browser.width, 999);
        QCOMPARE(big.hint, QStringLiteral("Réduire le navigateur"));
        const SizeButtonState back = toggleBrowserSize(big.buttonLeft);
        QVERIFY(!back.enlarged);
        QCOMPARE(back.buttonLeft, 184);
        QCOMPARE(back.browser.left, 182);
        QCOMPARE(back.browser.width, 835);
        QCOMPARE(back.hint, QStringLiteral("Agrandir le navigateur"));
    }

    // The plan is a resting point plus 47 click points; the first point, the eighth (index 7) and
    // the last are pinned.
    void advertClosingPoints()
    {
        const AdvertClosingPlan plan = advertClosingPlan();
        QCOMPARE(plan.rest, QPoint(980, 484));
        QCOMPARE(plan.clicks.size(), 47);
        QCOMPARE(plan.clicks.first(), QPoint(975, 408));
        QCOMPARE(plan.clicks.at(7), QPoint(980, 308));
        QCOMPARE(plan.clicks.last(), QPoint(980, 620));
    }
};

KERBO_TEST(TestWebNavigation)
#include "tst_webnavigation.moc"
