/*
 * Turns configured site words and hosts into decisions about addresses and loaded pages, steps
 * through the links table for the site button, and writes the navigation and address-bar settings
 * files. Address tests are substring checks through `has`, with configured hosts first reduced by
 * `hostPart` so the scheme takes no part in a match. The size and advertising helpers only compute
 * positions for the tab to apply.
 */
#include "WebNavigation.h"

#include "OfferHelpers.h"
#include "store/Fields.h"

#include <QRegularExpression>

namespace kerbo {

namespace {

// An empty word is refused because every QString contains the empty string, so an unset word would
// match any address.
bool has(const QString &address, const QString &word) { return !word.isEmpty() && address.contains(word); }

// "/odr" of the portal's offers address, to be found on either of its hosts.
QString portalOdrPath(const Workspace::Sites &sites)
{
    const QString odr = hostPart(sites.portalOdr);
    const qsizetype slash = odr.indexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : odr.mid(slash);
}
} // namespace

SiteLink currentSiteLink(Table &liens)
{
    return {liens.text(field::LinkLabel), liens.text(field::Link)};
}

// With 3 rows, row 2 wraps to row 0; a recNo below 0 also starts from the first row.
SiteLink nextSite(Table &liens)
{
    // The end is the table's last row: two rows with the same label must not hide the rows after.
    if (liens.recNo() < 0 || liens.recNo() >= liens.recordCount() - 1) liens.first();
    else liens.next();
    return currentSiteLink(liens);
}

bool siteSwitcherShown(Table &liens)
{
    return liens.recordCount() > 1;
}

bool isMakerAddress(const Workspace::Sites &sites, const QString &address)
{
    return has(address, sites.makerWord);
}

bool opensAsSite(const Workspace::Sites &sites, const QString &address)
{
    return has(address, sites.makerWord) || has(address, sites.secondaryWord) || has(address, sites.principalWord);
}

QString makerSiteWarning()
{
    return QStringLiteral("Si vous utilisez un site différent que ceux livrés avec ce logiciel le fonctionnement "
                          "n'est pas garanti et veillez à vous assurer auprès du webmaster qu'il vous autorise à "
                          "utiliser son site. ");
}

QString hostPart(const QString &host)
{
    const qsizetype scheme = host.indexOf(QLatin1String("://"));
    return scheme < 0 ? host : host.mid(scheme + 3);
}

bool captureOnLeaving(const Workspace::Sites &sites, const QString &addressBar)
{
    return has(addressBar, hostPart(sites.secondaryHost));
}

// The two host tests are independent, and each portal host whose "/odr" address appears adds one
// closing, so advertClosings is 0, 1 or 2, and 0 whenever the box is unticked.
PageLoaded recognisePage(const Workspace::Sites &sites, const QString &address, bool popupBoxTicked)
{
    PageLoaded p;
    if (has(address, hostPart(sites.portalHost))) {
        p.siteOpen = true;
        p.readPortalHeading = true;
    }
    if (has(address, hostPart(sites.principalHost))) {
        p.siteOpen = true;
        p.enableCapture = true;
    }
    p.copyMakerPage = isMakerAddress(sites, address);
    const QString odr = portalOdrPath(sites);
    if (popupBoxTicked && !odr.isEmpty()) {
        if (has(address, hostPart(sites.portalHost) + odr)) ++p.advertClosings;
        if (has(address, hostPart(sites.portalBelgianHost) + odr)) ++p.advertClosings;
    }
    return p;
}

std::optional<QString> portalHeadingName(const QString &markup)
{
    static const QString marker = QStringLiteral("IMG src=\"heading.php?texttitre=");
    QStringList lines = markup.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    // The page's own browser wrote tags in capitals; this one writes them in lower case.
    for (int i = 0; i < 101 && !lines.isEmpty(); ++i) {
        // Lines are dropped from the top until one holds the marker in any letter case, 101 of
        // them at most; the line then in front is the one read.
        if (lines.first().contains(marker, Qt::CaseInsensitive)) break;
        lines.removeFirst();
    }
    if (lines.isEmpty() || lines.first().isEmpty()) return std::nullopt;
    return headingProductName(lines.first());
}

bool makerCopyCapturable(const QString &copied)
{
    if (copied.isEmpty()) return false;
    QString text = copied;
    // A final line break does not start a line of its own.
    if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
    if (text.endsWith(QLatin1Char('\r'))) text.chop(1);
    // "a\nb\n" gives 2 lines and is refused; "a\r\nb\r\nc\r\n" loses "\n" then "\r" and gives 3,
    // so it is capturable.
    return text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))).size() > 2;
}

QString forumFile(int button)
{
    return button == 1 ? QStringLiteral("Params/forum.txt") : QStringLiteral("Params/forum2.txt");
}

NavigationButton forumDefaults(int button)
{
    if (button == 1) return {QStringLiteral("Ouvrir ") + sites::productName, sites::productUrl};
    return {sites::productName, sites::productUrl};
}

NavigationButton saveNavigationButton(Workspace &ws, int button, const NavigationButton &typed)
{
    const NavigationButton defaults = forumDefaults(button);
    // Each field falls back on its own: a typed caption with an empty address keeps the caption
    // and takes the default address.
    NavigationButton b{typed.caption.isEmpty() ? defaults.caption : typed.caption,
                       typed.address.isEmpty() ? defaults.address : typed.address};
    ws.settings().write(forumFile(button), {b.caption, b.address});
    return b;
}

QString storeAddress(Workspace &ws, const QString &address)
{
    for (const char *file : {"Params/Adrorv.txt", "Params/Adrorv3.txt"})
        ws.settings().write(QString::fromLatin1(file), {address});
    return address;
}

QString storeDefaultAddress(Workspace &ws)
{
    return storeAddress(ws, ws.sites.principalUrl);
}

BrowserGeometry browserGeometryAt(int position)
{
    // The width is the position clamped to 600..1017, and the left is 1017 minus the width: 700
    // gives left 317, and 500 gives width 600 at left 417.
    const int width = qBound(kSliderMin, position, kSliderMax);
    return {kBrowserRight - width, width};
}

SizeButtonState normalSize()
{
    return {};
}

SizeButtonState toggleBrowserSize(int buttonLeft)
{
    if (buttonLeft != 184) return normalSize();
    // Enlarged, the button moves to left 0 and the browser to left 20 with width 999; the next
    // press sees 0 and returns the normal state.
    return {true, 0, {20, 999}, QStringLiteral("Réduire le navigateur")};
}

AdvertClosingPlan advertClosingPlan()
{
    AdvertClosingPlan plan{{980, 484}, {{975, 408}, {1000, 408}, {1035, 408}, {1111, 603}, {1111, 616}, {1111, 614}, {1111, 602}}};
    // Forty more clicks down x 980, from y 308 to 620 in steps of 8, follow the seven fixed ones,
    // giving 47 in all.
    for (int i = 1; i <= 40; ++i) plan.clicks << QPoint(980, 300 + 8 * i);
    return plan;
}

} // namespace kerbo
