/*
 * Drives the capture flow through whole user sequences against a scripted browser, a recording
 * community link and fake dialogs, clipboard and sound, then checks the flow's view state, the
 * Produits table, the sounds and the dialog log. Each test builds a Capture, whose lambdas turn
 * the flow's outgoing signals into strings in calls so that picture requests and list re-sorting
 * can be asserted. The address is set before captureOffer because it decides which site rules
 * apply: the maker site stops at the sheet and name panels before saveSheet, while the principal
 * and secondary sites save in one click. Dialog answers are queued with answer() before the click
 * that asks and are used in order; a question with none queued is taken as No.
 */
#include "common/Titles.h"
#include "store/Fields.h"
#include "CaptureFixtures.h"
#include "TestMain.h"
#include "capture/CaptureFlow.h"
#include "capture/ScriptedBrowser.h"
#include "community/CommunityLink.h"
#include "sheets/SheetSelection.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace kerbo;
using test::CaptureWorkspace;

namespace {

// The address chosen picks which site rules captureOffer applies; the principal test expects
// ProductId 12045 and a picture named 045, its last three digits.
const QString kMakerSite = QStringLiteral("http://www.kerbo-odr.fr/odr/fiche.php?n=1234");
const QString kPrincipalSite = QStringLiteral("http://www.vintolia.fr/offre.php?id=12045");
const QString kSecondarySite = QStringLiteral("http://www.quarmel.fr/offres/42");

// Joins the fixture lines with '\n' and no final break, the form the flow's cleaned sheet text is
// compared against.
QString fixtureText(const char *name)
{
    return test::captureFixtureLines(QString::fromLatin1(name)).join(QLatin1Char('\n'));
}

// One capture screen: a folder, the scripted browser, the flow and what it called out.
struct Capture {
    CaptureWorkspace cw;
    // Members are built in declaration order, and the browser, selection and flow take references
    // to members above them, so this order must be kept.
    ScriptedBrowser browser{cw.fakes.clipboard};
    RecordingCommunityLink community;
    SheetSelection selection{cw.ws};
    CaptureFlow flow{cw.ws, selection, browser, community};
    // Each connected signal appends one string, e.g. makerPictureWanted(true, "1234") becomes
    // "makerPicture 1 1234"; tests search the list with contains().
    QStringList calls;
    Capture()
    {
        // Created first because the shutter sound is played from params/ and its setting file is
        // written there.
        cw.dir.mkdir(QStringLiteral("params"));
        test::addManagedAccounts(cw.ws, 2);
        cw.ws.accounts.ribParDefaut = QStringLiteral("RIP");
        // Recorded as "alphabetical": the principal test checks that a one-click capture emits it.
        QObject::connect(&flow, &CaptureFlow::partnerCaptureStarting, [this] { calls << QStringLiteral("alphabetical"); });
        QObject::connect(&flow, &CaptureFlow::previewOutdated, [this] { calls << QStringLiteral("clearPreview"); });
        QObject::connect(&flow, &CaptureFlow::makerPictureWanted, [this](bool download, const QString &sheetNumber) {
            calls << QStringLiteral("makerPicture %1 %2").arg(download).arg(sheetNumber);
        });
        QObject::connect(&flow, &CaptureFlow::principalPictureWanted,
                         [this](const QString &photo) { calls << QStringLiteral("principalPicture ") + photo; });
    }
    // The popup timer is looked up by its object name among the flow's children, so these tests
    // depend on that name.
    QTimer *popupTimer() { return flow.findChild<QTimer *>(QStringLiteral("Timer3")); }
    FakeDialogs &dialogs() { return cw.fakes.dialogs; }
    // Counts shutter sounds played; warning beeps are counted apart in sound.beeps.
    int sounds() const { return int(cw.fakes.sound.played.size()); }
    QStringList sheetNames()
    {
        QStringList out;
        // Sorted by name, so comparing against a list checks both the count and the stored names
        // in Produits.
        for (const QVariantList &r : cw.ws.produits().query(QStringLiteral("SELECT NomProduit FROM Produits ORDER BY NomProduit")))
            out << r.value(0).toString();
        return out;
    }
};

} // namespace

class TestCaptureFlow : public QObject {
    Q_OBJECT

private slots:
    void makerSheetFromItsFrames()
    {
        Capture c;
        c.flow.setAddressText(kMakerSite);
        QString withBlanks = fixtureText("maker_worked_example.txt");
        // Blank and blank-looking lines are inserted before each "Voir produit"; the comparison
        // against the plain fixture below shows the flow removes them.
        withBlanks.replace(QStringLiteral("Voir produit"), QStringLiteral("\n\n   \nVoir produit"));
        c.browser.texts[1] = withBlanks;
        // The link text here is the name proposal checked after openNamePanelWithProposal.
        c.browser.markups[0] = QStringLiteral("<html>\n<a href=\"fiche.php?n=1234\">Biscuits au beurre</a>\n</html>");
        c.flow.captureOffer();
        QVERIFY(c.flow.view().sheetPanelShown);
        QVERIFY(c.flow.view().nextToName);
        QCOMPARE(c.flow.view().sheetButtonCaption, QStringLiteral("Fermer fiche"));
        QCOMPARE(c.flow.view().sheetText, fixtureText("maker_worked_example.txt"));

        // Opening the name panel hides the sheet panel and moves the next step from naming to
        // checking.
        c.flow.openNamePanelWithProposal();
        QCOMPARE(c.flow.view().name, QStringLiteral("Biscuits au beurre"));
        QVERIFY(c.flow.view().namePanelShown);
        QVERIFY(!c.flow.view().sheetPanelShown);
        QVERIFY(c.flow.view().nextToCheck && !c.flow.view().nextToName);

        // With no claim history and no duplicate the save asks nothing: one row, the
        // worked-example fields, one shutter sound and a picture request with download set for
        // sheet 1234.
        c.flow.saveSheet();
        QVERIFY(c.dialogs().log().isEmpty());
        QCOMPARE(c.sheetNames(), QStringList{"Biscuits au beurre"});
        QVERIFY(c.cw.ws.produits().locate(field::ProductName, QStringLiteral("Biscuits au beurre")));
        test::compareFields(c.cw.ws.produits(), test::workedExampleFields());
        QCOMPARE(c.sounds(), 1);
        QVERIFY(c.cw.fakes.sound.played.first().endsWith(QStringLiteral("params/Appareil photo 16.wav")));
        QVERIFY(c.calls.contains(QStringLiteral("makerPicture 1 1234")));
        QCOMPARE(c.flow.makerSheetNumber(), QStringLiteral("1234"));
        QCOMPARE(c.selection.currentSheetName(), QStringLiteral("Biscuits au beurre"));
        // section('|', 1) drops the first field of the last community call, leaving the name and
        // ODR.
        QCOMPARE(c.community.calls.last().section(QLatin1Char('|'), 1), QStringLiteral("Biscuits au beurre|ODR"));
        QVERIFY(!c.flow.view().namePanelShown && !c.flow.view().nextToCheck);
    }

    void pastedText_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("firstLines");
        // The header the flow is expected to write in front of pasted text that has none.
        const QString today = QStringLiteral("Fiche créée le : 13/12/2026");
        // A list heading is dropped and the header is written above the line that follows it.
        QTest::newRow("empty address, list heading")
            << QString() << QStringLiteral("La liste des fiches\nFiche n° 7 gestprodremb\nx")
            << today + QStringLiteral("\nFiche n° 7 gestprodremb");
        // Leading empty and blank lines go, and a header already present is kept unchanged.
        QTest::newRow("blank page keeps its header")
            << QStringLiteral("about:blank") << QStringLiteral("\n\n \nFiche créée le : 01/02/2026\nx")
            << QStringLiteral("Fiche créée le : 01/02/2026\nx");
        QTest::newRow("blank page gets a header")
            << QStringLiteral("about:blank") << QStringLiteral("La liste\nProduit\nx") << today + QStringLiteral("\nProduit");
    }
    void pastedText()
    {
        QFETCH(QString, address);
        QFETCH(QString, clipboard);
        QFETCH(QString, firstLines);
        Capture c;
        c.flow.setAddressText(address);
        c.browser.selection = clipboard;
        c.flow.captureOffer();
        QVERIFY(c.flow.view().sheetPanelShown);
        QVERIFY(c.flow.view().nextToName);
        // Only the start is compared; the full text is printed on failure.
        QVERIFY2(c.flow.view().sheetText.startsWith(firstLines), qPrintable(c.flow.view().sheetText));
        QCOMPARE(c.flow.capturedText().isEmpty(), false);
    }

    void editedTextIsStoredAndQuestionsAreAsked()
    {
        Capture c;
        // An earlier claim and an existing sheet of the same name, in another letter case.
        Table &m = c.cw.ws.memoire();
        m.append();
        m.setValue(field::ProductName, QStringLiteral("BISCUITS AU BEURRE"));
        m.setValue(field::SentDate, QDate(2026, 3, 1));
        m.setValue(field::Name, QStringLiteral("MARTIN Anne"));
        m.post();
        c.browser.selection = fixtureText("maker_worked_example.txt");
        c.flow.captureOffer();
        QString edited = c.flow.view().sheetText;
        c.flow.setSheetText(edited.replace(QStringLiteral("Epicerie"), QStringLiteral("Biscuiterie")));
        c.flow.openNamePanelWithProposal();
        // Trailing blanks are trimmed: the stored name checked below has none.
        c.flow.setName(QStringLiteral("Biscuits au beurre  "));
        const QString history = QStringLiteral("Ce produit a déjà fait l'objet d'au moins un remboursement le :01/03/2026 sur le compte : "
                                               "MARTIN Anne voulez-vous l'enregistrer ?");
        // Nothing is queued, so the history question is answered No: one beep, no row and no
        // shutter sound.
        c.flow.saveSheet(); // No
        QCOMPARE(c.dialogs().last().title, title::Warning);
        QCOMPARE(c.dialogs().last().text, history);
        QCOMPARE(c.cw.fakes.sound.beeps, 1);
        QVERIFY(c.sheetNames().isEmpty());
        QCOMPARE(c.sounds(), 0);

        // This Yes is used by the history question; no duplicate exists yet, so the save goes
        // through and stores the department in lower case.
        c.dialogs().answer(true);
        c.flow.saveSheet();
        QCOMPARE(c.sheetNames(), QStringList{"Biscuits au beurre"});
        QCOMPARE(c.cw.ws.produits().text(field::Department), QStringLiteral("biscuiterie"));
        QCOMPARE(c.sounds(), 1);
        QVERIFY(c.calls.contains(QStringLiteral("makerPicture 0 1234"))); // pasted: nothing to download

        // Same name again: the replace question; No keeps everything and plays nothing.
        c.dialogs().answer(true);
        // The queued Yes answers the history question again, leaving the replace question with
        // none and so No.
        c.flow.saveSheet();
        QCOMPARE(c.dialogs().last().text, QStringLiteral("Cet enregistrement existe déjà ! Voulez-vous le remplacer ?"));
        QCOMPARE(c.sounds(), 1);
        QCOMPARE(c.cw.ws.archives().recordCount(), 0);
        // Two answers this time: Yes to the history and Yes to replace, which moves the old row to
        // archives and plays the shutter once more.
        c.dialogs().answer(true);
        c.dialogs().answer(true);
        c.flow.saveSheet();
        QCOMPARE(c.sounds(), 2);
        QCOMPARE(c.cw.ws.archives().recordCount(), 1);
        QCOMPARE(c.sheetNames(), QStringList{"Biscuits au beurre"});
    }

    void bonPlanSheetHasNoPicture()
    {
        Capture c;
        c.flow.setAddressText(kMakerSite);
        c.browser.texts[1] = fixtureText("maker_bon_plan.txt");
        c.flow.captureOffer();
        c.flow.setName(QStringLiteral("Bon plan lessive"));
        // No name panel is opened; the name is set straight into the flow before saving.
        c.flow.saveSheet();
        QVERIFY(c.sheetNames().contains(QStringLiteral("Bon plan lessive")));
        // A bon plan sheet must emit no maker picture request at all, whatever its arguments.
        for (const QString &call : std::as_const(c.calls)) QVERIFY2(!call.startsWith(QStringLiteral("makerPicture")), qPrintable(call));
    }

    void refusalsKeepTheTextAndPlayNothing()
    {
        Capture c;
        c.browser.selection = QStringLiteral("Une offre sans en-tête\nBiscuits");
        c.flow.setAddressText(QStringLiteral("about:blank"));
        c.flow.captureOffer();
        c.flow.setSheetText(QStringLiteral("Texte corrigé\nBiscuits"));
        // Without its header the edited text is refused; the text and the open sheet panel stay so
        // the user can correct it.
        c.flow.saveSheet();
        QCOMPARE(c.dialogs().last().text, QStringLiteral("Fiche non conforme, elle n'a pas été enregistrée !"));
        QCOMPARE(c.flow.view().sheetText, QStringLiteral("Texte corrigé\nBiscuits"));
        QVERIFY(c.flow.view().sheetPanelShown);
        QCOMPARE(c.sounds(), 0);

        // A conforming text without a name is refused rather than stored nameless.
        c.flow.setSheetText(fixtureText("maker_worked_example.txt"));
        c.flow.setName(QStringLiteral("   "));
        c.flow.saveSheet();
        QCOMPARE(c.dialogs().last().title, title::Warning);
        QCOMPARE(c.dialogs().last().text, QStringLiteral("Le nom du produit est vide, la fiche n'a pas été enregistrée !"));
        QVERIFY(c.sheetNames().isEmpty());
        QCOMPARE(c.sounds(), 0);

        // A claim history that has gone is made again, and nothing is saved by this click.
        c.cw.ws.memoire().drop();
        c.flow.setName(QStringLiteral("Biscuits"));
        c.flow.saveSheet();
        QVERIFY(c.cw.ws.memoire().exists());
        QVERIFY(c.sheetNames().isEmpty());
        QCOMPARE(c.sounds(), 0);
    }

    void principalOfferInOneClick()
    {
        Capture c;
        c.flow.setAddressText(kPrincipalSite);
        c.browser.selection = fixtureText("vintolia_offer.txt");
        // On the principal site one captureOffer stores the sheet; the shown and captured text are
        // the selection verbatim and the name panel never opens.
        c.flow.captureOffer();
        QCOMPARE(c.sheetNames().size(), 1);
        QCOMPARE(c.cw.ws.produits().text(field::ProductId), QStringLiteral("12045"));
        QVERIFY(c.calls.contains(QStringLiteral("principalPicture 045")));
        QVERIFY(c.calls.contains(QStringLiteral("alphabetical")));
        QCOMPARE(c.sounds(), 1);
        QCOMPARE(c.flow.view().sheetText, c.browser.selection);
        QCOMPARE(c.flow.capturedText(), c.browser.selection);
        QVERIFY(!c.flow.view().namePanelShown);

        // An incomplete selection is refused with its message.
        c.browser.selection = QStringLiteral("Biscuits\nOffre n° ab000");
        // The refusal plays no second sound.
        c.flow.captureOffer();
        QCOMPARE(c.dialogs().last().title, QStringLiteral("Attention sélection de la fiche incorrecte!"));
        QCOMPARE(c.sounds(), 1);
    }

    void popupBlockingFollowsTheBox()
    {
        Capture c;
        // Blocking starts on with the timer idle; toggling returns the new state.
        QVERIFY(c.flow.popupBlock()); // from the start
        QVERIFY(!c.popupTimer()->isActive());
        // Expected emissions: toggle to false, the ticked box blocking to true, toggle to false,
        // toggle to true; calls that change nothing emit nothing, hence four.
        QSignalSpy changes(&c.flow, &CaptureFlow::popupBlockChanged);
        QVERIFY(!c.flow.togglePopupBlocking());
        QVERIFY(!c.flow.popupBlock());
        // A site opening or the browser's focus blocks them again only while the box is ticked.
        c.flow.setPopupBoxTicked(false);
        c.flow.blockPopupsIfAsked();
        QVERIFY(!c.flow.popupBlock());
        c.flow.setPopupBoxTicked(true);
        c.flow.blockPopupsIfAsked();
        QVERIFY(c.flow.popupBlock());
        c.flow.blockPopupsIfAsked(); // already blocked: nothing to announce
        QVERIFY(!c.flow.togglePopupBlocking());
        QVERIFY(c.flow.togglePopupBlocking());
        QCOMPARE(changes.size(), 4);
        QCOMPARE(changes.at(0).first().toBool(), false);
        QCOMPARE(changes.at(1).first().toBool(), true);
        QCOMPARE(changes.at(3).first().toBool(), true);
    }

    void secondaryOfferSuspendsPopupBlocking()
    {
        Capture c;
        c.flow.setAddressText(kSecondarySite);
        QVERIFY(c.flow.popupBlock());
        QSignalSpy captured(&c.flow, &CaptureFlow::capturedTextChanged);
        c.browser.selection = fixtureText("quarmel_offer.txt");
        // The secondary capture saves in one click, lifts popup blocking and starts Timer3 at 5000
        // ms to restore it.
        c.flow.captureOffer();
        QCOMPARE(c.sheetNames().size(), 1);
        QVERIFY(!c.flow.view().namePanelShown);
        QCOMPARE(c.sounds(), 1);
        QVERIFY(!c.flow.popupBlock());
        QCOMPARE(c.flow.capturedText(), c.browser.selection);
        // capturedTextChanged carries the whole selection.
        QCOMPARE(captured.last().first().toString(), c.browser.selection);
        QTimer *timer = c.popupTimer();
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 5000);
        // Each tick blocks them again, but only while the box is ticked; the timer goes on.
        c.flow.setPopupBoxTicked(false);
        // The timeout signal is emitted directly so the tick runs now, without waiting five
        // seconds.
        QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection);
        QVERIFY(!c.flow.popupBlock());
        c.flow.setPopupBoxTicked(true);
        QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection);
        QVERIFY(c.flow.popupBlock());
        QVERIFY(timer->isActive());

        QStringList sixteen;
        for (int i = 0; i < 16; ++i) sixteen << QStringLiteral("ligne %1").arg(i);
        c.browser.selection = sixteen.join(QLatin1Char('\n'));
        // Sixteen generic lines are refused with the whole-offer message.
        c.flow.captureOffer();
        QCOMPARE(c.dialogs().last().text, QStringLiteral("Vous devez sélectionner la totalité de l'offre avec la souris"));
        QCOMPARE(c.sheetNames().size(), 1);
        QCOMPARE(c.sounds(), 1);
    }

    void secondaryNameProposalTestsTheSelection_data()
    {
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QString>("name");     // proposed in the name box; empty: refused
        QTest::addColumn<bool>("refused");
        const QString offer = fixtureText("quarmel_offer.txt");
        QStringList sixteen, three;
        for (int i = 0; i < 16; ++i) sixteen << QStringLiteral("ligne %1").arg(i);
        for (int i = 0; i < 3; ++i) three << QStringLiteral("ligne %1").arg(i);
        QStringList noDate = test::captureFixtureLines(QStringLiteral("quarmel_offer.txt"));
        // The first line keeps its form but its date cannot exist, so the selection is refused.
        noDate[0] = QStringLiteral("Gel douche (jusqu'au 99/99/2027).");
        QTest::newRow("whole offer") << offer << QStringLiteral("Gel douche Fraîcheur") << false;
        QTest::newRow("16 lines") << sixteen.join(QLatin1Char('\n')) << QString() << true;
        QTest::newRow("3 lines") << three.join(QLatin1Char('\n')) << QString() << true;
        QTest::newRow("no date") << noDate.join(QLatin1Char('\n')) << QString() << true;
    }

    void secondaryNameProposalTestsTheSelection()
    {
        QFETCH(QString, selection);
        QFETCH(QString, name);
        QFETCH(bool, refused);
        Capture c;
        c.flow.setAddressText(kSecondarySite);
        // No server name, so any proposal comes from the selection itself.
        c.community.proposedName = QString();
        // Prior text and name let a refusal be seen to clear the sheet text while keeping the
        // typed name.
        c.flow.setSheetText(QStringLiteral("texte précédent"));
        c.flow.setName(QStringLiteral("Nom tapé"));
        c.browser.selection = selection;
        // On the secondary site toggling the panel tests the selection first; the panel opens
        // either way.
        c.flow.toggleNamePanel();
        QVERIFY(c.flow.view().namePanelShown);
        if (refused) {
            QCOMPARE(c.dialogs().log().size(), 1);
            QCOMPARE(c.dialogs().last().title, QStringLiteral("Attention sélection de la fiche incorrecte!"));
            QCOMPARE(c.dialogs().last().text, QStringLiteral("Vous devez sélectionner la totalité de l'offre avec la souris"));
            QVERIFY(c.flow.view().sheetText.isEmpty());
            QCOMPARE(c.flow.view().name, QStringLiteral("Nom tapé")); // nothing proposed, nothing lost
        } else {
            QVERIFY(c.dialogs().log().isEmpty());
            QCOMPARE(c.flow.view().name, name);
            QCOMPARE(c.flow.view().sheetText, selection);
        }
        QVERIFY(c.sheetNames().isEmpty()); // only a name is proposed
    }

    void shutterSoundFollowsItsSetting()
    {
        Capture c;
        // Precondition: the setting file is absent or already says oui.
        QVERIFY(!QFile::exists(c.cw.dir.file(QStringLiteral("params/ParamSon.txt"))) ||
                c.cw.dir.read(QStringLiteral("params/ParamSon.txt")) == "oui\r\n");
        // Reading writes "oui\r\n" when the file is absent and plays the shutter once when the
        // setting is on.
        c.flow.readShutterSound();
        QCOMPARE(c.cw.dir.read(QStringLiteral("params/ParamSon.txt")), QByteArray("oui\r\n"));
        QCOMPARE(c.sounds(), 1);
        QVERIFY(c.flow.view().soundOn);
        c.flow.setShutterSound(false);
        QCOMPARE(c.cw.dir.read(QStringLiteral("params/ParamSon.txt")), QByteArray("non\r\n"));
        c.flow.readShutterSound();
        QCOMPARE(c.sounds(), 1);
        QVERIFY(!c.flow.view().soundOn);
        // The check is case-sensitive: "Oui" does not count as on, so no sound is played.
        c.cw.dir.write(QStringLiteral("params/ParamSon.txt"), "Oui\r\n");
        c.flow.readShutterSound();
        QCOMPARE(c.sounds(), 1);
    }

    void nameProposalAndItsPanel()
    {
        Capture c;
        c.browser.selection = fixtureText("maker_worked_example.txt").replace(
            QStringLiteral("Opération Biscuits au beurre"), QStringLiteral("Offre 100% remboursée - Biscuits au beurre"));
        c.flow.captureOffer();
        c.community.proposedName = QString();
        c.flow.openNamePanelWithProposal();
        QCOMPARE(c.flow.view().name, QStringLiteral("Biscuits au beurre"));
        QCOMPARE(c.flow.view().nameButtonCaption, QStringLiteral("Fermer nom produit"));
        c.flow.setName(QStringLiteral("Autre"));
        // Cancelling drops the typed name and restores the proposal.
        c.flow.cancelName();
        QCOMPARE(c.flow.view().name, QStringLiteral("Biscuits au beurre"));
        QVERIFY(!c.flow.view().namePanelShown);
        // The server's name, when it knows one, replaces the proposal.
        c.community.proposedName = QStringLiteral("  Biscuits pur beurre ");
        c.flow.toggleNamePanel();
        QCOMPARE(c.flow.view().name, QStringLiteral("Biscuits pur beurre"));
        // The name is asked of the community link with a proposeName call.
        QVERIFY(c.community.calls.first().startsWith(QStringLiteral("proposeName ")));
    }
};

KERBO_TEST(TestCaptureFlow)
#include "tst_captureflow.moc"
