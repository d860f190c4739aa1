#pragma once
// What the Web tab shows from the start: the address bar's first address, the two navigation
// buttons and the site button, as the start-up read them from the working folder.
#include <QString>

namespace kerbo {

struct NavigationButton {
    QString caption;
    QString address;
};

struct WebStartState {
    QString startAddress;            // params/Vintol.txt
    NavigationButton forum, forum2;  // params/forum.txt, params/forum2.txt
    QString siteLabel, siteLink;     // first row of the links table
    int siteCount = 0;
};

} // namespace kerbo
