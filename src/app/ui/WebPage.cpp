/*
 * Builds the Web tab from its subsystems and joins them by signals. The WebTab supplies the
 * browser that CaptureFlow reads. Pictures is shared with the preview and with the Produits tab.
 * CapturePanels and VisualPreview sit inside the tab. The constructor creates and places the
 * parts, then wire() connects capture events to the pictures, the selection and the Produits tab.
 * Start-up calls beforeStart() and then startup(); entered() and left() follow the tab being shown
 * and left.
 */
#include "WebPage.h"

#include "app/Startup.h"
#include "capture/Browser.h"
#include "capture/CaptureFlow.h"
#include "capture/Pictures.h"
#include "capture/ui/CapturePanels.h"
#include "capture/ui/VisualPreview.h"
#include "capture/ui/WebTab.h"
#include "sheets/SheetSelection.h"
#include "sheets/ui/ProductsTab.h"
#include "workspace/Workspace.h"

#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

namespace kerbo {

WebPage::WebPage(Workspace &ws, SheetSelection &selection, CommunityLink &community, QWidget *page,
                 ProductsTab &products, QObject *parent)
    : QObject(parent), m_ws(ws)
{
    // Created without a parent; adding it to the page's layout below reparents it to the page.
    m_tab = new WebTab(ws, selection, community);
    page->layout()->setContentsMargins(0, 0, 0, 0); // the tab's geometry is absolute
    page->layout()->addWidget(m_tab);
    // The flow captures through the browser embedded in the tab, so it is built only once the tab
    // exists.
    m_flow = new CaptureFlow(ws, selection, m_tab->browser(), community, this);
    m_pictures = new Pictures(ws, selection, this);
    m_preview = new VisualPreview(*m_pictures, m_tab);
    m_preview->placeAt(0, 420);
    m_panels = new CapturePanels(*m_flow, m_tab);
    // The Produits tab works on this same Pictures object, so both tabs share one picture state.
    products.setPictures(*m_pictures);
    // The first navigation button has a twin on the Produits tab.
    m_forumTwin = new QPushButton;
    m_forumTwin->setObjectName(QStringLiteral("RbButton59"));
    products.addButton(m_forumTwin);
    // Index 1 is the navigation button the twin mirrors; its caption and address are always read
    // back with navigationButton(1).
    m_tab->addNavigationMenu(m_forumTwin, 1);
    connect(&products, &ProductsTab::browserStopRequested, this, [this] { m_tab->browser().stop(); });
    connect(m_forumTwin, &QPushButton::clicked, this,
            [this] { m_ws.services().desktop.openUrl(m_tab->navigationButton(1).address); });
    connect(m_tab, &WebTab::navigationButtonChanged, this, [this](int button, const NavigationButton &values) {
        // Only button 1 updates the twin's caption; changes to other buttons are ignored.
        if (button == 1) m_forumTwin->setText(values.caption);
    });
    // Called last, because its lambdas dereference m_flow, m_pictures, m_preview and m_panels.
    wire(selection, products);
}

WebPage::~WebPage() = default;

void WebPage::wire(SheetSelection &selection, ProductsTab &products)
{
    CaptureFlow &flow = *m_flow;
    Pictures &pictures = *m_pictures;
    m_tab->connectCapture(flow);
    connect(&flow, &CaptureFlow::partnerCaptureStarting, &selection, [&selection] { selection.sort(SheetSort::Alphabetical); });
    connect(&flow, &CaptureFlow::previewOutdated, &pictures, &Pictures::clearPreview);
    // The maker picture is downloaded only when the flag asks for it, but the preview is stored as
    // the sheet's picture in both cases, without messages.
    connect(&flow, &CaptureFlow::makerPictureWanted, &pictures, [&pictures](bool download, const QString &sheetNumber) {
        if (download) pictures.fetchMakerPicture(sheetNumber);
        pictures.storePreviewAsSheetPicture(Pictures::Messages::Quiet);
    });
    connect(&flow, &CaptureFlow::principalPictureWanted, &pictures, [&pictures](const QString &photo) {
        pictures.fetchPrincipalPhoto(photo);
        pictures.storePreviewAsSheetPicture();
    });
    connect(&flow, &CaptureFlow::capturedTextChanged, &products, &ProductsTab::setCapturedText);

    // Only the capture button is switched on here; the name and copy buttons follow
    // captureButtonsEnabled through enableCaptureButtons.
    connect(m_tab, &WebTab::captureEnabled, this, [this] { m_panels->captureButton()->setEnabled(true); });
    connect(m_tab, &WebTab::productNameFound, &flow, &CaptureFlow::showName);
    connect(m_tab, &WebTab::makerPageCopied, &flow, &CaptureFlow::showPageText);
    connect(m_tab, &WebTab::pageLeaving, &flow, &CaptureFlow::pageLeaving);
    connect(m_tab, &WebTab::namePanelHideRequested, this, [this] {
        // Cancelling restores the name held before editing, so it is done only while the name
        // panel is open.
        if (m_flow->view().namePanelShown) m_flow->cancelName();
    });
    connect(m_tab, &WebTab::captureButtonsEnabled, this, &WebPage::enableCaptureButtons);
    connect(m_preview, &VisualPreview::copyVisualStarting, &flow, &CaptureFlow::blockPopupsIfAsked);
    // The copy's success flag is ignored: the sheet text becomes the captured text either way.
    connect(m_preview, &VisualPreview::copyVisualFinished, &flow, [&flow](bool) { flow.keepSheetTextAsCaptured(); });
}

void WebPage::enableCaptureButtons(bool enabled)
{
    m_panels->nameButton()->setEnabled(enabled);
    m_preview->copyButton()->setEnabled(enabled);
}

void WebPage::beforeStart()
{
    // Nothing captured and no capture buttons until a page enables them; the blank address is
    // shown before startup() sets the real one.
    m_flow->clear();
    enableCaptureButtons(false);
    m_tab->addressBar()->setText(QStringLiteral("about:blank"));
}

void WebPage::startup(const StartupState &state)
{
    m_tab->startup(state);
    // The twin takes button 1's caption once the tab has read its start-up values.
    m_forumTwin->setText(m_tab->navigationButton(1).caption);
}

void WebPage::entered()
{
    m_tab->enterTab();
    m_preview->shrinkPreview();
}

void WebPage::left()
{
    m_tab->leaveTab();
    m_panels->hidePanels();
}

} // namespace kerbo
