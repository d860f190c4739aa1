/*
 * The Web tab: it lays out its controls at fixed positions, owns a WebEngineBrowser whose view
 * fills the area below the two top rows, and turns browser and control events into signals for the
 * capture. The constructor builds the sheet list, then the top rows, then the browser, then the
 * navigation panels, before sizing, tab order and wiring, since each later step uses widgets made
 * earlier. `connectCapture` ties the address text and the pop-up box to a CaptureFlow in both
 * directions. `pageLoaded` recognises the loaded address and may start a frame read, a selection
 * copy or advert-closing clicks; their answers arrive later and are guarded by QPointer. The two
 * navigation panels can be moved onto another page, so the event filter and destructor follow them
 * there.
 */
#include "WebTab.h"

#include "LinksDialog.h"
#include "WebEngineBrowser.h"
#include "capture/CaptureFlow.h"
#include "community/CommunityLink.h"
#include "sheets/SheetSelection.h"
#include "sheets/ui/SheetLists.h"
#include "common/Titles.h"
#include "store/ReportErrors.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QWebEngineView>
#include <iterator>

namespace kerbo {

namespace {
// Top of the browser view; the two control rows live above it. The view's height is the tab's
// height less this and 2 pixels, at least 200: at the initial 690 that gives 628.
constexpr int kBrowserTop = 60;
// The first row is shared with the capture buttons (left of 546) and the next-step arrows.
constexpr int kCaptureRow = 4, kAddressRow = 32;
// The sheet list leaves the lower left corner to the picture preview.
constexpr int kSheetListWidth = 180, kSheetListHeight = 416;
// The browser drops clicks that come before the loaded page was first painted, which takes
// longer on a busy machine: a second is still before anyone could close the advert by hand.
constexpr int kAdvertClosingDelayMs = 1000;
// Size button text: this glyph while the browser is at its normal size, the next one while it is
// enlarged (see applySize).
const QString kEnlargeGlyph = QStringLiteral("◀▶");
const QString kReduceGlyph = QStringLiteral("▶◀");

// Makes a push button at an absolute position in `parent`; an empty hint leaves the button without
// a tooltip.
QPushButton *button(QWidget *parent, const char *name, const QString &text, const QString &hint, const QRect &at)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    if (!hint.isEmpty()) b->setToolTip(hint);
    b->setGeometry(at);
    return b;
}

// Plain text format, so a caption containing markup-like characters is shown exactly as written.
QLabel *plainLabel(QWidget *parent, const QString &text, const QRect &at)
{
    auto *l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setGeometry(at);
    return l;
}
} // namespace

WebTab::WebTab(Workspace &ws, SheetSelection &selection, CommunityLink &community, QWidget *parent)
    : QWidget(parent), m_ws(ws), m_selection(selection), m_community(community)
{
    setObjectName(QStringLiteral("WebTab"));
    // This is the height the browser is fitted to until the first resize event.
    resize(1026, 690);
    m_sheetList = new WebSheetList(ws, selection, this);
    m_sheetList->setGeometry(0, 0, kSheetListWidth, kSheetListHeight);
    buildTopRows();
    // The view becomes a child of this tab and the browser object is owned by it too, so both go
    // with the tab.
    m_browser = new WebEngineBrowser(this, nullptr, this);
    buildNavigationPanels();
    // Needs both the size button and the browser view, hence it comes after both are built.
    applySize(normalSize());
    setTabOrders();
    wireBrowser();
    connect(qApp, &QApplication::focusChanged, this, &WebTab::focusMoved);
}

WebTab::~WebTab()
{
    // Boxes going away move the focus: the signal must not reach a tab already half destroyed.
    QObject::disconnect(qApp, nullptr, this, nullptr);
    // A parameter panel left over another page goes with its tab.
    for (QFrame *panel : m_panels)
        if (panel && panel->parentWidget() != this) delete panel;
}

Browser &WebTab::browser()
{
    return *m_browser;
}

QWidget *WebTab::browserView() const
{
    return m_browser->view();
}

bool WebTab::popupBoxTicked() const
{
    return m_popupBox->isChecked();
}

// The flow first receives the current address text and box state, then follows every later change,
// so it never starts out of step with what is shown.
void WebTab::connectCapture(CaptureFlow &flow)
{
    flow.setAddressText(m_address->text());
    connect(m_address, &QLineEdit::textChanged, &flow, &CaptureFlow::setAddressText);
    flow.setPopupBoxTicked(m_popupBox->isChecked());
    connect(m_popupBox, &QCheckBox::toggled, &flow, &CaptureFlow::setPopupBoxTicked);
    // After a capture on the secondary site the box stays ticked while pop-ups pass: a click
    // then blocks them again, and the box stays ticked.
    connect(m_popupBox, &QCheckBox::clicked, &flow, [this, &flow] { m_popupBox->setChecked(flow.togglePopupBlocking()); });
    connect(this, &WebTab::popupBlockingDue, &flow, &CaptureFlow::blockPopupsIfAsked);
    // Browser blocking starts from the flow's current value and then follows popupBlockChanged.
    m_browser->setPopupsBlocked(flow.popupBlock());
    connect(&flow, &CaptureFlow::popupBlockChanged, m_browser, &WebEngineBrowser::setPopupsBlocked);
}

void WebTab::buildTopRows()
{
    m_sizeButton = new QToolButton(this);
    m_sizeButton->setObjectName(QStringLiteral("BoutonTailleNavigateur"));
    // Only an initial position: applySize moves the button to the left edge given by the size
    // state.
    m_sizeButton->setGeometry(184, kAddressRow, 26, 26);
    connect(m_sizeButton, &QToolButton::clicked, this, &WebTab::toggleBrowserSize);

    m_back = new QToolButton(this);
    m_back->setObjectName(QStringLiteral("RbButton1"));
    m_back->setArrowType(Qt::LeftArrow);
    m_back->setToolTip(QStringLiteral("Page précédente"));
    m_back->setAccessibleName(QStringLiteral("Page précédente"));
    m_back->setGeometry(214, kAddressRow, 26, 26);
    connect(m_back, &QToolButton::clicked, this, [this] { m_browser->back(); });

    m_address = new QLineEdit(QStringLiteral("about:blank"), this);
    m_address->setObjectName(QStringLiteral("Edit1"));
    m_address->setToolTip(QStringLiteral("Vous pouvez taper une adresse puis 'Entrée' pour valider"));
    m_address->setAccessibleName(QStringLiteral("Adresse")); // no caption beside it
    m_address->setGeometry(244, kAddressRow, 320, 26);
    connect(m_address, &QLineEdit::returnPressed, this, &WebTab::openTypedAddress);
    m_addressMenu = new QMenu(this);
    m_addressMenu->setObjectName(QStringLiteral("MenuAdresse"));
    // Both menu entries go through addressMenuChosen with the address the store returns, which is
    // then shown and opened.
    QAction *byDefault = m_addressMenu->addAction(QStringLiteral("A&dresse Vintolia par défaut"));
    byDefault->setObjectName(QStringLiteral("AdresseVintoliapardefaut1"));
    connect(byDefault, &QAction::triggered, this, [this] { addressMenuChosen(storeDefaultAddress(m_ws)); });
    QAction *save = m_addressMenu->addAction(QStringLiteral("E&nregistrer cette adresse sur Vintolia"));
    save->setObjectName(QStringLiteral("Enregistrercetteadresse1"));
    connect(save, &QAction::triggered, this, [this] { addressMenuChosen(storeAddress(m_ws, m_address->text())); });
    // Replaces the line edit's standard menu with the address menu, shown at the click point in
    // global coordinates.
    m_address->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_address, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { m_addressMenu->popup(m_address->mapToGlobal(at)); });

    // The open and close buttons share one rectangle; showSiteOpen keeps exactly one of them
    // visible. Their captions stay empty until setSite.
    m_webOn = button(this, "BoutonWebOn", QString(), QStringLiteral("Ouvre site ODR"), QRect(570, kAddressRow, 150, 26));
    m_webOff = button(this, "BoutonWebOff", QString(), QStringLiteral("Fermer le site ODR"), QRect(570, kAddressRow, 150, 26));
    m_webOff->hide();
    connect(m_webOn, &QPushButton::clicked, this, &WebTab::openSite);
    connect(m_webOff, &QPushButton::clicked, this, &WebTab::closeSite);

    m_upDown = new QWidget(this);
    m_upDown->setObjectName(QStringLiteral("UpDown1"));
    m_upDown->setToolTip(QStringLiteral("Changement de site"));
    m_upDown->setGeometry(722, kAddressRow, 18, 26);
    // Two 13-pixel arrows stacked in the 26-pixel-high switcher, at tops 0 and 13; both arrows
    // call nextSite.
    const struct {
        const char *name, *accessible;
        Qt::ArrowType arrow;
        int top;
    } arrows[] = {{"UpDown1Up", "Changement de site, précédent", Qt::UpArrow, 0},
                  {"UpDown1Down", "Changement de site, suivant", Qt::DownArrow, 13}};
    for (const auto &a : arrows) {
        auto *b = new QToolButton(m_upDown);
        b->setObjectName(QString::fromLatin1(a.name));
        b->setArrowType(a.arrow);
        b->setToolTip(QStringLiteral("Changement de site"));
        b->setAccessibleName(QString::fromUtf8(a.accessible));
        b->setGeometry(0, a.top, 18, 13);
        connect(b, &QToolButton::clicked, this, &WebTab::nextSite);
    }
    m_upDown->hide(); // until the links table is known to hold more than one row

    m_links = button(this, "RbButton29", QStringLiteral("Edition des liens"),
                     QStringLiteral("Paramétrage des liens sur les sites ODR"), QRect(746, kAddressRow, 110, 26));
    connect(m_links, &QPushButton::clicked, this, &WebTab::editLinks);

    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName(QStringLiteral("TrackBar1"));
    m_slider->setRange(kSliderMin, kSliderMax);
    m_slider->setValue(kSliderStart);
    m_slider->setToolTip(QStringLiteral("Modifier la taille du navigateur"));
    m_slider->setAccessibleName(QStringLiteral("Taille du navigateur"));
    m_slider->setGeometry(758, kCaptureRow, 150, 26);
    // Each slider value is turned into a browser geometry by browserGeometryAt and applied at
    // once.
    connect(m_slider, &QSlider::valueChanged, this, [this](int v) { applyBrowserGeometry(kerbo::browserGeometryAt(v)); });

    m_popupBox = new QCheckBox(this);
    m_popupBox->setObjectName(QStringLiteral("CheckBox3"));
    // Ticked from the start; the label is its buddy and supplies its accessible name without the
    // leading space.
    m_popupBox->setChecked(true);
    m_popupBox->setGeometry(550, kCaptureRow, 20, 26);
    m_popupLabel = plainLabel(this, QStringLiteral(" Bloquer les annonces pop-up"), QRect(570, kCaptureRow, 184, 26));
    m_popupLabel->setObjectName(QStringLiteral("LabelPopup"));
    m_popupLabel->setBuddy(m_popupBox);
    m_popupBox->setAccessibleName(m_popupLabel->text().trimmed());

    // Captions stay empty until startup sets them from the stored navigation buttons.
    m_forum2Button = button(this, "RbButton26", QString(), QString(), QRect(860, kAddressRow, 72, 26));
    m_forumButton = button(this, "BoutonForum", QString(), QString(), QRect(936, kAddressRow, 81, 26));
    connect(m_forumButton, &QPushButton::clicked, this, [this] { m_ws.services().desktop.openUrl(m_forum.address); });
    connect(m_forum2Button, &QPushButton::clicked, this, [this] {
        // The second button warns when its address belongs to a maker site, then opens the address
        // anyway.
        if (isMakerAddress(m_ws.sites, m_forum2.address))
            m_ws.services().dialogs.message(title::Warning, makerSiteWarning(), Dialogs::Icon::Warning);
        m_ws.services().desktop.openUrl(m_forum2.address);
    });
    addNavigationMenu(m_forumButton, 1);
    addNavigationMenu(m_forum2Button, 2);
}

// The action belongs to the button, and ActionsContextMenu makes right-click list it. pageOf is
// evaluated when the action fires, so the panel goes to the page holding the button at that
// moment.
void WebTab::addNavigationMenu(QPushButton *navigation, int button)
{
    auto *item = new QAction(QStringLiteral("Paramétrer le bouton de navigation"), navigation);
    item->setObjectName(QStringLiteral("Paramtrerleboutondenavigation%1").arg(button));
    connect(item, &QAction::triggered, this, [this, navigation, button] { showNavigationPanel(button, pageOf(navigation)); });
    navigation->addAction(item);
    navigation->setContextMenuPolicy(Qt::ActionsContextMenu);
}

// Finds the page a control sits on. A control inside this tab gives the tab itself. Otherwise the
// walk stops at the widget whose parent is a QStackedWidget, such as a tab page; with no such
// ancestor, the control's window is used.
QWidget *WebTab::pageOf(QWidget *control)
{
    if (control == this || isAncestorOf(control)) return this;
    // A twin elsewhere: the tab page (or, outside any tab, the window) that holds it.
    for (QWidget *w = control; w; w = w->parentWidget())
        if (qobject_cast<QStackedWidget *>(w->parentWidget())) return w;
    return control->window();
}

void WebTab::buildNavigationPanels()
{
    m_panels[0] = buildNavigationPanel(1);
    m_panels[1] = buildNavigationPanel(2);
}

// `button` is 1 or 2, and `i` indexes the per-button arrays. The panel starts hidden at (200, 300)
// in this tab, and its edit boxes take names built from the panel's name.
QFrame *WebTab::buildNavigationPanel(int button)
{
    const int i = button - 1;
    auto *panel = new QFrame(this);
    panel->setObjectName(button == 1 ? QStringLiteral("RbPanel44") : QStringLiteral("RbPanel48"));
    panel->setFrameShape(QFrame::Box);
    panel->setAutoFillBackground(true);
    panel->setGeometry(200, 300, 430, 132);
    plainLabel(panel, QStringLiteral("Paramètres du bouton de navigation"), QRect(10, 6, 380, 20));
    QLabel *caption = plainLabel(panel, QStringLiteral("Titre du bouton :"), QRect(10, 36, 150, 24));
    QLabel *address = plainLabel(panel, QStringLiteral("Adresse du site (URL) :"), QRect(10, 68, 150, 24));
    m_panelCaption[i] = new QLineEdit(panel);
    m_panelCaption[i]->setObjectName(panel->objectName() + QStringLiteral("Titre"));
    m_panelCaption[i]->setGeometry(165, 36, 255, 24);
    caption->setBuddy(m_panelCaption[i]);
    m_panelAddress[i] = new QLineEdit(panel);
    m_panelAddress[i]->setObjectName(panel->objectName() + QStringLiteral("Adresse"));
    m_panelAddress[i]->setGeometry(165, 68, 255, 24);
    address->setBuddy(m_panelAddress[i]);
    for (QLineEdit *e : {m_panelCaption[i], m_panelAddress[i]}) e->setAccessibleName(e == m_panelCaption[i] ? QStringLiteral("Titre du bouton") : QStringLiteral("Adresse du site (URL)"));
    QPushButton *save = ::kerbo::button(panel, button == 1 ? "RbButton28" : "RbButton33", QStringLiteral("Enregistrer"),
                                       QStringLiteral("Enregistre paramètres du bouton de navigation"), QRect(165, 100, 120, 26));
    connect(save, &QPushButton::clicked, this, [this, button] { saveNavigationPanel(button); });
    auto *close = new QToolButton(panel);
    close->setObjectName(button == 1 ? QStringLiteral("Image21") : QStringLiteral("Image1"));
    close->setText(QStringLiteral("X"));
    close->setToolTip(QStringLiteral("Fermeture"));
    close->setAccessibleName(QStringLiteral("Fermeture"));
    close->setGeometry(400, 4, 24, 22);
    // The second panel's close image stores what was typed, the first one's only closes.
    if (button == 1) connect(close, &QToolButton::clicked, panel, &QWidget::hide);
    else connect(close, &QToolButton::clicked, this, [this] { saveNavigationPanel(2); });
    // Tab order inside the panel: caption, address, save, close.
    QWidget::setTabOrder(m_panelCaption[i], m_panelAddress[i]);
    QWidget::setTabOrder(m_panelAddress[i], save);
    QWidget::setTabOrder(save, close);
    panel->hide();
    return panel;
}

void WebTab::setTabOrders()
{
    // Consecutive entries are chained pairwise, so Tab runs from the address line through the
    // top-row controls to the browser view. The switcher arrows are looked up by the names given
    // in buildTopRows.
    QWidget *chain[] = {m_address, m_webOn, m_webOff, m_upDown->findChild<QToolButton *>(QStringLiteral("UpDown1Up")),
                        m_upDown->findChild<QToolButton *>(QStringLiteral("UpDown1Down")), m_links, m_back,
                        m_sizeButton, m_slider, m_popupBox, m_forum2Button, m_forumButton, m_browser->view()};
    for (size_t i = 0; i + 1 < std::size(chain); ++i) QWidget::setTabOrder(chain[i], chain[i + 1]);
}

void WebTab::wireBrowser()
{
    // Only the main page's main-frame navigations reach this signal. The address line still shows
    // the page being left at this point, because it is updated in pageLoaded.
    connect(m_browser, &Browser::navigationStarting, this, [this] {
        // WebBrowser1BeforeNavigate2
        if (captureOnLeaving(m_ws.sites, m_address->text())) emit captureEnabled();
        emit captureButtonsEnabled(false);
        emit pageLeaving();
    });
    // WebBrowser1NavigateComplete2
    connect(m_browser, &Browser::urlChanged, this, [this] { emit captureButtonsEnabled(true); });
    connect(m_browser, &Browser::loadFinished, this, &WebTab::pageLoaded);
}

void WebTab::startup(const WebStartState &state)
{
    // InitialiseAdresse
    m_address->setText(state.startAddress);
    showSiteOpen(false);
    // The browser starts blank even though the address line shows the start address; it loads only
    // when a site is opened.
    m_browser->open(QStringLiteral("about:blank"));
    // InitialiseForum, InitialiseForum2
    m_forum = state.forum;
    m_forum2 = state.forum2;
    m_forumButton->setText(m_forum.caption);
    m_forum2Button->setText(m_forum2.caption);
    // ChargeSite1, currentSiteLink
    m_upDown->setVisible(state.siteCount > 1);
    setSite({state.siteLabel, state.siteLink});
}

void WebTab::setSite(const SiteLink &site)
{
    m_site = site;
    m_webOn->setText(webOnCaption(site));
    m_webOff->setText(webOffCaption(site));
}

// The switcher is disabled while a site is open, so the site cannot change under an open page.
void WebTab::showSiteOpen(bool open)
{
    // traitementboutons and its reverse
    m_webOn->setVisible(!open);
    m_webOff->setVisible(open);
    m_upDown->setEnabled(!open);
}

// The warning message is shown before the page load is requested.
void WebTab::openWithWarning(const QString &address)
{
    if (isMakerAddress(m_ws.sites, address))
        m_ws.services().dialogs.message(title::Warning, makerSiteWarning(), Dialogs::Icon::Warning);
    // Hidden when the site was closed; a page opened again may want the larger browser.
    m_sizeButton->show();
    m_browser->open(address);
}

void WebTab::openSite()
{
    m_community.checkVersion();
    m_community.connectChat();
    // Sent before the address is set and the page opened, so the flow can block pop-ups before the
    // new page can ask for windows.
    emit popupBlockingDue();
    m_address->setText(m_site.link);
    emit namePanelHideRequested();
    m_webOff->setText(webOffCaption(m_site));
    showSiteOpen(true);
    // The address and buttons already show the site as open; the page is loaded and capture
    // enabled only for links that open as a site.
    if (!opensAsSite(m_ws.sites, m_site.link)) return;
    openWithWarning(m_site.link);
    emit captureEnabled();
}

void WebTab::closeSite()
{
    // Resets the address line and the page together, then hides the size button that
    // openWithWarning shows again.
    m_address->setText(QStringLiteral("about:blank"));
    m_browser->open(QStringLiteral("about:blank"));
    showSiteOpen(false);
    m_sizeButton->hide();
    emit captureButtonsEnabled(false);
}

void WebTab::openTypedAddress()
{
    openWithWarning(m_address->text());
    emit captureEnabled();
}

void WebTab::nextSite()
{
    // nextSite is evaluated before setSite, so if reading the links throws, the current site stays
    // and the error goes to the dialogs.
    runReportingErrors(m_ws.services().dialogs, [this] { setSite(kerbo::nextSite(m_ws.liens())); });
}

void WebTab::editLinks()
{
    // The dialog is created once and reused, so its accepted handler is connected only once.
    if (!m_linksDialog) {
        m_linksDialog = new LinksDialog(m_ws, this);
        connect(m_linksDialog, &QDialog::accepted, this, [this] {
            const SiteLink site = m_linksDialog->site();
            // An accepted dialog that returns both label and link empty leaves the current site in
            // place.
            if (!site.label.isEmpty() || !site.link.isEmpty()) setSite(site);
            // Rows may have been added or removed: the switcher follows.
            try {
                m_upDown->setVisible(siteSwitcherShown(m_ws.liens()));
            } catch (const StoreError &) {
                // the switcher keeps its state
            }
        });
    }
    m_linksDialog->open();
}

// Shows the returned address, loads it and puts the close button up with the menu's own captions,
// as if a site had been opened.
void WebTab::addressMenuChosen(const QString &address)
{
    m_address->setText(address);
    m_sizeButton->show();
    m_browser->open(address);
    m_webOff->setText(menuWebOffCaption());
    m_webOn->setText(menuWebOnCaption());
    m_webOff->show();
    m_webOn->hide();
    emit captureEnabled();
}

// The fields are refilled from the stored values on every showing, so anything typed and not saved
// is dropped.
void WebTab::showNavigationPanel(int button, QWidget *page)
{
    const int i = button - 1;
    if (!m_panels[i]) return; // went with the page that held it, at the end of the program
    const NavigationButton values = navigationButton(button);
    m_panelCaption[i]->setText(values.caption);
    m_panelAddress[i]->setText(values.address);
    if (!page) page = this;
    // Reparenting hides the widget, which is why show and raise follow. The filter is installed
    // only when the panel moves, so it is not installed again each time the same page is used.
    if (m_panels[i]->parentWidget() != page) {
        // Shown over the page of the button whose menu was used; left with that page.
        m_panels[i]->setParent(page);
        if (page != this) page->installEventFilter(this);
    }
    m_panels[i]->move(200, 300);
    m_panels[i]->show();
    m_panels[i]->raise();
    m_panelCaption[i]->setFocus();
}

// The values returned by the store, not the raw field text, go to the button caption and the
// signal. The panel is checked before hiding because it may have gone with a foreign page.
void WebTab::saveNavigationPanel(int button)
{
    const int i = button - 1;
    const NavigationButton values =
        saveNavigationButton(m_ws, button, {m_panelCaption[i]->text(), m_panelAddress[i]->text()});
    (button == 1 ? m_forum : m_forum2) = values;
    (button == 1 ? m_forumButton : m_forum2Button)->setText(values.caption);
    if (m_panels[i]) m_panels[i]->hide();
    emit navigationButtonChanged(button, values);
}

// Left and width come from the geometry, height from the tab. The geometry is kept so resizeEvent
// can refit it.
void WebTab::applyBrowserGeometry(const BrowserGeometry &g)
{
    m_geometry = g;
    m_browser->view()->setGeometry(g.left, kBrowserTop, g.width, qMax(200, height() - kBrowserTop - 2));
}

void WebTab::applySize(const SizeButtonState &s)
{
    m_sizeButton->move(s.buttonLeft, kAddressRow);
    m_sizeButton->setText(s.enlarged ? kReduceGlyph : kEnlargeGlyph);
    m_sizeButton->setToolTip(s.hint);
    m_sizeButton->setAccessibleName(s.hint);
    applyBrowserGeometry(s.browser);
}

void WebTab::toggleBrowserSize()
{
    // The current size state is taken from the size button's x position, which applySize sets for
    // each state.
    applySize(kerbo::toggleBrowserSize(m_sizeButton->x()));
}

// Only foreign pages that received a panel are watched: hiding such a page hides any panel sitting
// on it. The event is never consumed.
bool WebTab::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Hide && watched != this)
        for (QFrame *panel : m_panels)
            if (panel && panel->parentWidget() == watched) panel->hide();
    return QWidget::eventFilter(watched, event);
}

void WebTab::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A resize changes only the view's height; its left edge and width stay those of the last
    // geometry.
    applyBrowserGeometry(m_geometry);
}

void WebTab::refreshTab()
{
    emit namePanelHideRequested();
    emit captureButtonsEnabled(true);
    // Both stores are opened in one call, so if the first throws, the second is not attempted.
    runReportingErrors(m_ws.services().dialogs, [this] {
        m_ws.visuels().ensureOpen();
        m_ws.archives().ensureOpen();
    });
    // Setting the same site again refreshes the open and close captions from it.
    setSite(m_site);
}

void WebTab::enterTab()
{
    refreshTab();
    runReportingErrors(m_ws.services().dialogs, [this] { m_selection.sort(SheetSort::Alphabetical); });
}

void WebTab::leaveTab()
{
    // Leaving the tab always returns the browser to its normal size.
    applySize(normalSize());
    emit namePanelHideRequested();
    emit captureButtonsEnabled(false);
}

void WebTab::pageLoaded()
{
    const QString address = m_browser->address();
    // The address line follows the URL actually loaded, after redirects too.
    m_address->setText(address);
    const PageLoaded page = recognisePage(m_ws.sites, address, popupBoxTicked());
    if (page.siteOpen) showSiteOpen(true);
    if (page.readPortalHeading) {
        QPointer<WebTab> self(this);
        // Reads the markup of frame index 1. The answer is posted later, possibly after the tab is
        // gone, hence the QPointer; a failed read or no heading name does nothing.
        m_browser->readFrame(1, Browser::Content::Markup, [self](std::optional<QString> markup) {
            if (!self || !markup) return;
            if (const auto name = portalHeadingName(*markup)) {
                emit self->productNameFound(*name);
                emit self->captureEnabled();
            }
        });
    }
    if (page.enableCapture) emit captureEnabled();
    if (page.copyMakerPage) {
        // Cleared first so that older clipboard text cannot pass for this copy. Without a
        // selection the copy answers false and an empty text is sent.
        m_ws.services().clipboard.clear();
        QPointer<WebTab> self(this);
        m_browser->copySelection([self](bool copied) {
            if (!self) return;
            const QString text = copied ? self->m_ws.services().clipboard.text() : QString();
            emit self->makerPageCopied(text);
            if (makerCopyCapturable(text)) emit self->captureEnabled();
        });
    }
    // One timer per closing asked for, each with the same delay, so the closing passes run one
    // after another once the page has had time to paint.
    for (int i = 0; i < page.advertClosings; ++i) QTimer::singleShot(kAdvertClosingDelayMs, this, &WebTab::closeAdverts);
}

void WebTab::closeAdverts()
{
    // Mouse events go to the view's focus proxy, the widget that takes its input; without one
    // nothing is clicked.
    QWidget *target = m_browser->view()->focusProxy();
    if (!target) return;
    QWidget *origin = window();
    QPointer<QWidget> guard(target);
    const AdvertClosingPlan plan = advertClosingPlan();
    // Plan points are in the window's coordinates and are mapped into the target. Events are
    // posted rather than sent, so they are delivered after this method returns.
    auto post = [&](QEvent::Type type, const QPoint &fromOrigin, Qt::MouseButton button, Qt::MouseButtons buttons) {
        const QPoint local = target->mapFrom(origin, fromOrigin);
        // Only the page is clicked: a point outside the browser belongs to someone else.
        if (!target->rect().contains(local)) return;
        QCoreApplication::postEvent(target, new QMouseEvent(type, QPointF(local), QPointF(target->mapToGlobal(local)),
                                                            button, buttons, Qt::NoModifier));
    };
    QApplication::setOverrideCursor(Qt::BusyCursor);
    // The pointer first moves to the plan's rest point, then each click is a press followed by a
    // release at the same point.
    post(QEvent::MouseMove, plan.rest, Qt::NoButton, Qt::NoButton);
    for (const QPoint &p : plan.clicks) {
        post(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
        post(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    }
    // Queued behind the clicks: the cursor comes back once they have been delivered.
    // The tab may be gone by then; the cursor must come back all the same.
    QMetaObject::invokeMethod(qApp, [] { QApplication::restoreOverrideCursor(); }, Qt::QueuedConnection);
}

// Acts only when focus enters the browser from outside: from the address line into the page it
// emits, while moves within the page or out of it emit nothing.
void WebTab::focusMoved(QWidget *old, QWidget *now)
{
    // WebBrowser1Enter: the focus comes into the browser from elsewhere.
    QWidget *view = m_browser->view();
    auto inside = [view](QWidget *w) { return w && (w == view || view->isAncestorOf(w)); };
    if (!inside(now) || inside(old)) return;
    emit popupBlockingDue();
    emit browserEntered();
}

} // namespace kerbo
