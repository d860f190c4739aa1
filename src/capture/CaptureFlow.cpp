/*
 * Captures offer sheets from the embedded browser. It reads page frames or the user's selection
 * into a sheet text, proposes a product name, saves the sheet with captureSheet, then asks for
 * pictures, shares the name and plays a shutter sound. m_view holds what the capture panels show:
 * texts, captions, shown flags and next-step hints. Each change to it ends with changed(). Browser
 * reads answer through callbacks, so captureOffer queues asynchronous steps that runSteps chains,
 * while m_busy refuses a second capture until the chain ends.
 */
#include "CaptureFlow.h"

#include "Browser.h"
#include "MakerSheet.h"
#include "OfferHelpers.h"
#include "QuarmelSheet.h"
#include "SheetText.h"
#include "VintoliaSheet.h"
#include "community/CommunityLink.h"
#include "community/Identif.h"
#include "sheets/SheetSelection.h"
#include "workspace/Workspace.h"
#include "store/Fields.h"
#include "common/Titles.h"

#include <QTimer>

namespace kerbo {

namespace {

// The sheet button shows this caption while the sheet panel is closed; toggleSheetPanel compares
// against it to know which way to toggle.
const QString kEditCaption = QStringLiteral("Edition fiche");
// Likewise for the name button: this caption means the name panel is closed and a click opens it.
const QString kNameCaption = QStringLiteral("Modif. nom produit");
// Its first line holds "oui" or "non"; a missing file reads as "oui".
const QString kSoundFile = QStringLiteral("params/ParamSon.txt");

// The user answers the capture's questions, each after a beep.
class DialogChoices : public CaptureChoices {
public:
    explicit DialogChoices(Workspace &ws) : m_ws(ws) {}
    bool saveDespiteClaim(const ClaimHistoryHit &hit) override { return ask(claimHistoryQuestion(hit)); }
    bool replaceSheet(const QString &) override { return ask(kReplaceQuestion); }

private:
    // Every question of a capture is preceded by a beep; the return value is the user's yes or no.
    bool ask(const QString &text)
    {
        m_ws.services().sound.beep();
        return m_ws.services().dialogs.question(title::Warning, text);
    }
    Workspace &m_ws;
};

} // namespace

CaptureFlow::CaptureFlow(Workspace &ws, SheetSelection &selection, Browser &browser, CommunityLink &community,
                         QObject *parent)
    : QObject(parent), m_ws(ws), m_selection(selection), m_browser(browser), m_community(community)
{
    // Started after a capture from the secondary site lifts the popup block. Each 5-second timeout
    // puts the block back when the popup box is ticked, and later timeouts change nothing because
    // setPopupBlock ignores an unchanged value.
    m_popupTimer = new QTimer(this);
    m_popupTimer->setObjectName(QStringLiteral("Timer3"));
    m_popupTimer->setInterval(5000);
    connect(m_popupTimer, &QTimer::timeout, this, &CaptureFlow::blockPopupsIfAsked);
}

void CaptureFlow::setPopupBlock(bool blocked)
{
    if (m_popupBlock == blocked) return;
    m_popupBlock = blocked;
    emit popupBlockChanged(blocked);
}

void CaptureFlow::blockPopupsIfAsked()
{
    if (m_popupBoxTicked) setPopupBlock(true);
}

bool CaptureFlow::togglePopupBlocking()
{
    setPopupBlock(!m_popupBlock);
    return m_popupBlock;
}

void CaptureFlow::setCapturedText(const QString &text)
{
    // An unchanged text emits nothing, so listeners hear of each captured text once.
    if (m_capturedText == text) return;
    m_capturedText = text;
    emit capturedTextChanged(text);
}

void CaptureFlow::keepSheetTextAsCaptured()
{
    setCapturedText(m_view.sheetText);
}

QStringList CaptureFlow::lines() const
{
    return splitSheetLines(m_view.sheetText);
}

void CaptureFlow::setLines(const QStringList &lines)
{
    // The sheet text is kept as one string joined by line feeds; lines() splits it back, so edits
    // work on a copy and come back through here.
    m_view.sheetText = lines.join(QLatin1Char('\n'));
}

bool CaptureFlow::addressHas(const QString &address, const QString &word) const
{
    // contains() with an empty word would match every address, so an empty site word matches none
    // instead. Example: word "abc" matches "x.ABC.org", since case is ignored.
    return !word.isEmpty() && address.contains(word, Qt::CaseInsensitive);
}

void CaptureFlow::runSteps(QList<Step> steps)
{
    // An empty list ends the chain and frees the flow for the next capture. A step that never
    // calls its continuation leaves m_busy set, and later captures return at once.
    if (steps.isEmpty()) {
        m_busy = false;
        emit changed();
        return;
    }
    const Step step = steps.takeFirst();
    // The continuation holds its own copy of the remaining steps, so the chain goes on after this
    // call returns and the browser answers.
    step.run([this, steps] { runSteps(steps); });
}

void CaptureFlow::copySelectionInto(std::function<void(bool)> done)
{
    m_browser.copySelection([this, done](bool) {
        // With nothing selected the clipboard keeps what the user copied elsewhere.
        done(true);
    });
}

void CaptureFlow::captureOffer()
{
    // One capture at a time; runSteps clears m_busy once the last step has called on.
    if (m_busy) return;
    m_busy = true;
    // Taken once, so every step tests the same address even if m_address changes while a step
    // waits for the browser.
    const QString address = m_address;
    emit previewOutdated();
    try {
        m_ws.archives().ensureOpen();
    } catch (const StoreError &) {
        // the archives are only needed to replace a sheet, where their error is shown
    }
    // Both hints are reset here; the maker step may set nextToName again.
    m_view.nextToName = m_view.nextToCheck = false;
    emit changed();

    QList<Step> steps;
    const auto &sites = m_ws.sites;
    // Steps are queued in this order, and more than one runs when the address holds several site
    // words.
    if (addressHas(address, sites.makerWord)) {
        steps << Step{[this](auto next) {
            // Frame 1's text is appended to the sheet lines, then frame 0's markup is appended to
            // m_markup, which only clear() empties. A failed read adds nothing, and the chain
            // still goes on.
            m_browser.readFrame(1, Browser::Content::Text, [this, next](std::optional<QString> text) {
                if (text) setLines(lines() + splitSheetLines(*text));
                m_browser.readFrame(0, Browser::Content::Markup, [this, next](std::optional<QString> markup) {
                    if (markup) m_markup += splitSheetLines(*markup);
                    QStringList l = lines();
                    removeBlankLines(l);
                    setLines(l);
                    m_view.sheetPanelShown = true;
                    m_view.nextToName = true;
                    m_view.sheetButtonCaption = QStringLiteral("Fermer fiche");
                    next();
                });
            });
        }};
    }
    // Blank means empty after trimming. "  " takes the blank-address text, while an address
    // containing "about:blank" (matched case-sensitively) takes the other text. Both use today's
    // date.
    const bool blank = address.trimmed().isEmpty();
    if (blank || address.contains(QLatin1String("about:blank"))) {
        steps << Step{[this, blank](auto next) {
            toggleSheetPanel([this, blank, next] {
                QStringList l = lines();
                if (blank) prepareBlankAddressText(l, m_ws.services().clock.today());
                else prepareAboutBlankText(l, m_ws.services().clock.today());
                setLines(l);
                // The toggle may have closed a panel that was open, so the name hint is set only
                // when the panel is now shown.
                if (m_view.sheetPanelShown) m_view.nextToName = true;
                next();
            });
        }};
    }
    if (addressHas(address, sites.principalWord))
        steps << Step{[this](auto next) {
            partnerCapture(OfferSite::Principal, [this, next] {
                copySelectionInto([this, next](bool) {
                    // The text and its copy are the selection again, for another look.
                    m_view.sheetText = m_ws.services().clipboard.text();
                    setCapturedText(m_view.sheetText);
                    next();
                });
            });
        }};
    if (addressHas(address, sites.secondaryWord))
        steps << Step{[this](auto next) {
            partnerCapture(OfferSite::Secondary, [this, next] {
                // The popup block is lifted for the secondary site, and the timer puts it back
                // after 5 seconds.
                if (m_popupBoxTicked) {
                    setPopupBlock(false);
                    m_popupTimer->start();
                }
                next();
            });
        }};
    runSteps(steps);
}

void CaptureFlow::partnerCapture(OfferSite site, std::function<void()> then)
{
    // The last sheet and captured text are cleared first, so a refused capture leaves none of them
    // behind.
    emit previewOutdated();
    m_view.sheetText.clear();
    setCapturedText(QString());
    emit partnerCaptureStarting();
    // The selection is copied first: the steps below read it from the clipboard at once.
    m_browser.copySelection([this, site, then](bool) {
        // A failed copy leaves the clipboard as it was, and that older text is what gets captured.
        capturePartnerText(site, m_ws.services().clipboard.text());
        then();
    });
}

void CaptureFlow::capturePartnerText(OfferSite site, const QString &text)
{
    m_view.sheetText = text;
    // The secondary site publishes its text at once; the principal site's step publishes it after
    // a second copy of the selection.
    if (site == OfferSite::Secondary) setCapturedText(text);
    m_refused = false;
    if (!m_ws.memoire().exists()) {
        // A history that had to be made again: nothing is saved by this click.
        m_ws.memoire().create();
        m_refused = true;
        return;
    }
    DialogChoices choices(m_ws);
    // No name is given here; the saved name comes back in the outcome.
    const ImportOutcome outcome = captureSheet(m_ws, splitSheetLines(text), site, QString(), choices);
    if (refuse(outcome)) {
        m_view.sheetText.clear();
        return;
    }
    m_view.name = outcome.name;
    afterSave(outcome, site);
    readShutterSound();
}

bool CaptureFlow::refuse(const ImportOutcome &outcome)
{
    // True means the sheet was not saved; m_refused lets saveSheet skip the shutter sound.
    if (outcome.saved) return false;
    m_refused = true;
    if (outcome.emptyName) {
        m_ws.services().dialogs.message(title::Warning, QStringLiteral("Le nom du produit est vide, la fiche n'a pas été enregistrée !"),
                                        Dialogs::Icon::Warning);
    } else if (!outcome.declined && !outcome.refusal.isEmpty()) {
        m_ws.services().dialogs.message(outcome.refusalTitle, outcome.refusal, Dialogs::Icon::Warning);
    }
    return true;
}

void CaptureFlow::afterSave(const ImportOutcome &outcome, OfferSite site)
{
    Table &produits = m_ws.produits();
    m_selection.rememberSheet(outcome.name);
    // A "bon plan" sheet has no picture.
    if (site == OfferSite::Maker && produits.locate(field::ProductName, outcome.name) &&
        produits.text(field::Offer1) != QLatin1String("Offre bon plan"))
        emit makerPictureWanted(addressHas(m_address, m_ws.sites.makerWord), m_makerSheetNumber);
    if (site == OfferSite::Principal && !isDailyDeal(splitSheetLines(m_view.sheetText)))
        emit principalPictureWanted(vintoliaPhotoNumber(produits.text(field::ProductId)));
    try {
        if (produits.locate(field::ProductName, outcome.name)) {
            storeSheetIdentif(produits);
            // A sheet shared without a kind is shared as "DIV", and keeps it.
            if (produits.text(field::OfferType).isEmpty()) {
                produits.edit();
                produits.setValue(field::OfferType, QStringLiteral("DIV"));
                produits.post();
            }
            m_community.shareName(produits.text(field::Identifier), outcome.name,
                                  produits.date(field::ClosingDate), produits.text(field::OfferType));
        }
    } catch (const StoreError &) {
        // the sheet is saved; only its sharing failed
    }
    // Emitted even when sharing failed, since the sheet itself is saved.
    emit sheetSaved(outcome.name);
}

void CaptureFlow::toggleSheetPanel(std::function<void()> done)
{
    // Drops leading stub lines and blank lines, publishes the result as the captured text, and
    // calls done when one was given.
    const auto finish = [this, done] {
        QStringList l = lines();
        dropLeadingStubLines(l);
        removeBlankLines(l);
        setLines(l);
        setCapturedText(m_view.sheetText);
        emit changed();
        if (done) done();
    };
    // Any caption other than kEditCaption means the panel is open, so this click closes it and
    // keeps the current text.
    if (m_view.sheetButtonCaption != kEditCaption) {
        m_view.sheetPanelShown = false;
        m_view.sheetButtonCaption = kEditCaption;
        finish();
        return;
    }
    emit previewOutdated();
    // The text stays empty while the copy is under way. On its answer, whatever the clipboard
    // holds becomes the sheet text.
    m_view.sheetText.clear();
    m_browser.copySelection([this, finish](bool) {
        m_view.sheetText = m_ws.services().clipboard.text();
        m_view.sheetPanelShown = true;
        m_view.sheetButtonCaption = QStringLiteral("Fermer fiche");
        finish();
    });
}

void CaptureFlow::closeSheetPanel()
{
    m_view.sheetPanelShown = false;
    m_view.sheetButtonCaption = kEditCaption;
    emit changed();
}

void CaptureFlow::enterSheetPanel()
{
    QStringList l = lines();
    // Qualified so that it calls the free function on the lines, not this member of the same name.
    kerbo::enterSheetPanel(l);
    setLines(l);
    emit changed();
}

void CaptureFlow::openNamePanelWithProposal()
{
    const QStringList l = lines();
    // On the maker's page the name comes from the lines, the markup and the last sheet number;
    // elsewhere it is proposed from the lines alone.
    if (addressHas(m_address, m_ws.sites.makerWord))
        m_view.name = findMakerPageName(l, m_markup, m_makerSheetNumber);
    else
        m_view.name = proposeMakerName(l);
    m_view.nameButtonCaption = kNameCaption; // the name button opens the panel
    // On a partner page the toggle waits for a copy of the selection, so the settings below take
    // effect before the panel opens.
    toggleNamePanel();
    m_view.sheetPanelShown = false;
    m_view.sheetButtonCaption = kEditCaption;
    m_view.nextToName = false;
    m_view.nextToCheck = true;
    emit changed();
    emit nameBoxFocus();
}

void CaptureFlow::toggleNamePanel()
{
    // A non-empty name that the community proposes for the offer's address replaces the current
    // name.
    const QString address = findOfferAddress(lines());
    if (!address.isEmpty()) {
        const QString proposed = m_community.proposeName(addressIdentif(address)).trimmed();
        if (!proposed.isEmpty()) m_view.name = proposed;
    }
    // Taken before any partner copy, so cancelName goes back to this name, not to one read from
    // the fresh selection.
    m_nameBeforeEdit = m_view.name;
    const QString page = m_address;
    const bool principal = addressHas(page, m_ws.sites.principalWord);
    const bool secondary = addressHas(page, m_ws.sites.secondaryWord);
    const auto toggle = [this] {
        if (m_view.nameButtonCaption == kNameCaption) {
            m_view.namePanelShown = true;
            m_view.nameButtonCaption = QStringLiteral("Fermer nom produit");
            emit blinking(true);
        } else {
            m_view.namePanelShown = false;
            m_view.nameButtonCaption = kNameCaption;
            emit blinking(false);
        }
        emit changed();
    };
    if (!principal && !secondary) {
        toggle();
        return;
    }
    // On a partner page the name comes from a fresh copy of the selection.
    m_browser.copySelection([this, principal, toggle](bool) {
        QStringList fresh = splitSheetLines(m_ws.services().clipboard.text());
        if (principal) {
            dropLeadingBanners(fresh);
            m_view.name = proposeVintoliaName(fresh);
            // Without a proposed name, the sheet lines are emptied.
            setLines(m_view.name.isEmpty() ? QStringList() : fresh);
        } else if (isCompleteQuarmelSheet(fresh, m_ws.services().clock.today())) {
            // `TesteSiFiche5`: the completeness test of a capture, for the name only.
            m_view.sheetText = fresh.join(QLatin1Char('\n'));
            m_view.name = quarmelName(fresh);
        } else {
            // An incomplete selection is reported and its text dropped, yet the panel still
            // toggles below.
            m_ws.services().dialogs.message(kSelectionIncompleteTitle, kQuarmelIncomplete, Dialogs::Icon::Warning);
            m_view.sheetText.clear();
        }
        toggle();
    });
}

void CaptureFlow::showName(const QString &name)
{
    m_view.name = name;
    emit changed();
}

void CaptureFlow::showPageText(const QString &text)
{
    m_view.sheetText = text;
    setCapturedText(text);
    emit changed();
}

void CaptureFlow::pageLeaving()
{
    // Leaving a page drops the name and closes the name panel; the sheet text stays.
    m_view.name.clear();
    m_view.namePanelShown = false;
    m_view.nameButtonCaption = kNameCaption;
    emit blinking(false);
    emit changed();
}

void CaptureFlow::clear()
{
    m_view.sheetText.clear();
    // The only place m_markup is emptied, so maker reads keep adding to it until then.
    m_markup.clear();
    setCapturedText(QString());
    emit changed();
}

void CaptureFlow::enterNamePanel()
{
    // Leading blanks are removed; a name left empty on the maker's page is taken from the page
    // again.
    m_view.name = trimLeftBlanks(m_view.name);
    if (m_view.name.isEmpty() && addressHas(m_address, m_ws.sites.makerWord))
        m_view.name = findMakerPageName(lines(), m_markup, m_makerSheetNumber);
    emit blinking(true);
    emit changed();
}

void CaptureFlow::cancelName()
{
    m_view.namePanelShown = false;
    m_view.nameButtonCaption = kNameCaption;
    m_view.name = m_nameBeforeEdit;
    emit blinking(false);
    emit changed();
}

void CaptureFlow::saveSheet()
{
    m_view.namePanelShown = false;
    m_view.nameButtonCaption = kNameCaption;
    emit blinking(false);
    QStringList l = lines();
    // A first sheet line mentioning GestProdRemb supplies the maker sheet number used by the
    // picture request and by later name lookups.
    if (sheetLine(l, 1).contains(QLatin1String("GestProdRemb")))
        m_makerSheetNumber = sheetNumberDigits(sheetLine(l, 1));
    m_refused = false;
    ImportOutcome outcome;
    if (!isMakerSheet(l)) {
        // What the user corrected or typed stays in the panel, shown again to be mended.
        m_ws.services().dialogs.message(title::Warning, kSheetNotConform, Dialogs::Icon::Warning);
        m_refused = true;
        m_view.sheetPanelShown = true;
        m_view.sheetButtonCaption = QStringLiteral("Fermer fiche");
    } else if (!m_ws.memoire().exists()) {
        m_ws.memoire().create();
        m_refused = true;
    } else {
        DialogChoices choices(m_ws);
        outcome = captureSheet(m_ws, l, OfferSite::Maker, m_view.name, choices);
        if (!refuse(outcome)) afterSave(outcome, OfferSite::Maker);
    }
    // The shutter sound plays only for a sheet that was not refused, and m_refused is reset for
    // the next save.
    if (!m_refused) readShutterSound();
    m_refused = false;
    if (outcome.saved) m_selection.rememberSheet(outcome.name);
    m_view.nextToCheck = false;
    emit changed();
}

void CaptureFlow::readShutterSound()
{
    // A missing file reads as "oui", so the sound is on until the user turns it off.
    const QStringList value = m_ws.settings().readWithDefault(kSoundFile, {QStringLiteral("oui")});
    m_view.soundOn = SettingsFiles::line(value, 0) == QLatin1String("oui");
    // soundKnown marks that soundOn now reflects the settings file.
    m_view.soundKnown = true;
    if (m_view.soundOn) m_ws.services().sound.play(m_ws.settings().resolve(QStringLiteral("params/Appareil photo 16.wav")));
    emit changed();
}

void CaptureFlow::setShutterSound(bool on)
{
    m_view.soundOn = on;
    m_view.soundKnown = true;
    // Written as "oui" or "non" to the same file that readShutterSound reads.
    m_ws.settings().write(kSoundFile, {on ? QStringLiteral("oui") : QStringLiteral("non")});
    emit changed();
}

} // namespace kerbo
