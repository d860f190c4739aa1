#pragma once
// The rules of the "Web" tab, apart from its widgets: which links row is the site button's, which
// addresses open as offer sites and what each loaded page means to the capture, the navigation
// buttons' files, the address-bar menu's files and the browser's size.
#include "NavigationButtons.h"
#include "workspace/Workspace.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <optional>

namespace kerbo {

// The links row in use (`CurrentSiteLabel`, `CurrentSiteLink`).
struct SiteLink {
    QString label;
    QString link;
};

inline QString webOnCaption(const SiteLink &site) { return site.label; }
inline QString webOffCaption(const SiteLink &site) { return QStringLiteral("Fermer ") + site.label; }

// The current links row.
SiteLink currentSiteLink(Table &liens);
// The next links row, the first one after the last row of the table.
SiteLink nextSite(Table &liens);
// The site switcher is only worth showing with somewhere else to go.
bool siteSwitcherShown(Table &liens);

// Recognition of addresses: substring tests on the whole address, path included.
bool isMakerAddress(const Workspace::Sites &sites, const QString &address);
// The site button only opens addresses of the three known sites.
bool opensAsSite(const Workspace::Sites &sites, const QString &address);
// Shown before opening a page of the maker's site.
QString makerSiteWarning();
// A configured host may carry its scheme ("http://host"); pages are matched on the host alone,
// so that the same site is recognised over http and https.
QString hostPart(const QString &host);
// `WebBrowser1BeforeNavigate2`: the capture button is enabled when the address bar still shows
// a page of the secondary partner site.
bool captureOnLeaving(const Workspace::Sites &sites, const QString &addressBar);

// What a loaded page (`pageLoaded`) asks of the tab.
struct PageLoaded {
    bool siteOpen = false;          // the portal or the principal site: the "site open" state
    bool readPortalHeading = false; // read frame 1's markup for the product name
    bool enableCapture = false;     // the principal site's pages are captured as they are
    bool copyMakerPage = false;     // the maker's sheet is copied for the capture panel
    int advertClosings = 0;               // how many times the portal's advertising is closed
};
PageLoaded recognisePage(const Workspace::Sites &sites, const QString &address, bool popupBoxTicked);

// The product name of a portal page from the markup of its frame: the heading line found within
// the first lines, trimmed by `headingProductName`. Nothing when the first line left is empty.
std::optional<QString> portalHeadingName(const QString &markup);
// More than two lines copied from a maker's sheet: there is a sheet to capture.
bool makerCopyCapturable(const QString &copied);

// Navigation buttons: 1 is `BoutonForum` (params/forum.txt), 2 is `RbButton26` (params/forum2.txt).
QString forumFile(int button);
NavigationButton forumDefaults(int button);
// Saving a navigation button's panel: an empty caption or address takes its default; the file is written
// with both lines and the values to show are returned.
NavigationButton saveNavigationButton(Workspace &ws, int button, const NavigationButton &typed);

// Address-bar menu: writes the address as the only line of params/Adrorv.txt and
// params/Adrorv3.txt and returns it (the principal site's home for the default item).
QString storeDefaultAddress(Workspace &ws);
QString storeAddress(Workspace &ws, const QString &address);
// Captions of the site buttons after either item.
inline QString menuWebOnCaption() { return QStringLiteral("Ouvrir Vintolia"); }
inline QString menuWebOffCaption() { return QStringLiteral("Fermer Vintolia"); }

// Browser size: the slider gives the width, the browser keeps its right edge; the size button
// switches between the normal and the enlarged browser.
struct BrowserGeometry {
    int left = 182;
    int width = 835;
};
constexpr int kBrowserRight = 1017;
constexpr int kSliderMin = 600, kSliderMax = 1017, kSliderStart = 835;
BrowserGeometry browserGeometryAt(int position);
struct SizeButtonState {
    bool enlarged = false;
    int buttonLeft = 184;
    BrowserGeometry browser;
    QString hint = QStringLiteral("Agrandir le navigateur");
};
SizeButtonState normalSize();
// From the button's left: 184 enlarges, anything else goes back to the normal size.
SizeButtonState toggleBrowserSize(int buttonLeft);

// The pointer moves that close the portal's advertising: where the pointer rests, then the clicks, as offsets from the main
// window's client origin.
struct AdvertClosingPlan {
    QPoint rest;
    QList<QPoint> clicks;
};
AdvertClosingPlan advertClosingPlan();

} // namespace kerbo
