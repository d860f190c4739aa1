#pragma once
// The "Web" tab: the sheet list at the left, the browser and what surrounds it (address bar,
// site buttons and links, navigation buttons, size controls, pop-up blocking). The capture
// panels are not here: the tab tells them, by its signals, when a page can be captured or has
// given a product name.
#include "capture/NavigationButtons.h"
#include "capture/WebNavigation.h"

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSlider;
class QToolButton;

namespace kerbo {

class Browser;
class CaptureFlow;
class CommunityLink;
class LinksDialog;
class SheetSelection;
class WebEngineBrowser;
class WebSheetList;

class WebTab : public QWidget {
    Q_OBJECT
public:
    WebTab(Workspace &ws, SheetSelection &selection, CommunityLink &community, QWidget *parent = nullptr);
    ~WebTab() override;

    Browser &browser();
    WebEngineBrowser &webBrowser() { return *m_browser; }
    QLineEdit *addressBar() const { return m_address; } // Edit1
    QMenu *addressMenu() const { return m_addressMenu; } // its normal right-click menu
    QWidget *browserView() const;                       // WebBrowser1
    WebSheetList *sheetList() const { return m_sheetList; }
    SiteLink currentSite() const { return m_site; }
    NavigationButton navigationButton(int button) const { return button == 1 ? m_forum : m_forum2; }
    bool popupBoxTicked() const;
    // The capture follows the address bar and the pop-up box; the browser follows the
    // capture's pop-up blocking.
    void connectCapture(CaptureFlow &flow);

    // Start-up: start address, navigation buttons and the site button from what was read.
    void startup(const WebStartState &state);

    void refreshTab();
    void enterTab(); // also selects the alphabetical order of the sheet list
    void leaveTab();

    void openSite();
    void closeSite();
    void openTypedAddress();
    void nextSite();
    void editLinks(); // the links window, modal; its OK changes the site button
    void toggleBrowserSize();
    // "Paramétrer le bouton de navigation": the parameter panel of navigation button 1 or 2,
    // over `page` (this tab by default).
    void showNavigationPanel(int button, QWidget *page = nullptr);
    // The same menu item on `navigation`, a button that opens the address of navigation button
    // 1 or 2 (the first one has a twin on the Produits tab); its panel shows over the page that
    // holds the button and is hidden when that page is left.
    void addNavigationMenu(QPushButton *navigation, int button);
    // The portal's advertising windows closed by clicks posted to the page (never the real
    // pointer, never another program).
    void closeAdverts();

signals:
    void captureEnabled();                      // the capture button may be used
    void productNameFound(const QString &name); // for the name box
    void pageLeaving();                         // name box emptied, name panel hidden and reset
    void captureButtonsEnabled(bool enabled);   // name button and "Copie visuel"
    void namePanelHideRequested();
    void makerPageCopied(const QString &text); // a maker's sheet copied for the sheet text
    void browserEntered();                      // the focus moved into the browser
    void navigationButtonChanged(int button, const NavigationButton &values);
    // A site opens or the browser gets the focus: pop-ups are blocked again if the box asks.
    void popupBlockingDue();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildTopRows();
    void buildNavigationPanels();
    QFrame *buildNavigationPanel(int button);
    void setTabOrders();
    QWidget *pageOf(QWidget *control);
    void wireBrowser();
    void setSite(const SiteLink &site);
    void showSiteOpen(bool open);
    void openWithWarning(const QString &address);
    void applyBrowserGeometry(const BrowserGeometry &g);
    void applySize(const SizeButtonState &s);
    void saveNavigationPanel(int button);
    void addressMenuChosen(const QString &address);
    void pageLoaded();
    void focusMoved(QWidget *old, QWidget *now);

    Workspace &m_ws;
    SheetSelection &m_selection;
    CommunityLink &m_community;
    WebEngineBrowser *m_browser = nullptr;
    WebSheetList *m_sheetList = nullptr;
    QLineEdit *m_address = nullptr;
    QMenu *m_addressMenu = nullptr;
    QPushButton *m_webOn = nullptr;
    QPushButton *m_webOff = nullptr;
    QWidget *m_upDown = nullptr;
    QToolButton *m_back = nullptr;
    QPushButton *m_links = nullptr;
    QSlider *m_slider = nullptr;
    QToolButton *m_sizeButton = nullptr;
    QCheckBox *m_popupBox = nullptr;
    QLabel *m_popupLabel = nullptr;
    QPushButton *m_forumButton = nullptr;  // BoutonForum
    QPushButton *m_forum2Button = nullptr; // RbButton26
    // Shown over the page of the button used: another page may hold one for a while.
    QPointer<QFrame> m_panels[2];
    QLineEdit *m_panelCaption[2] = {nullptr, nullptr};
    QLineEdit *m_panelAddress[2] = {nullptr, nullptr};
    LinksDialog *m_linksDialog = nullptr;
    SiteLink m_site;
    NavigationButton m_forum, m_forum2;
    BrowserGeometry m_geometry;
};

} // namespace kerbo
