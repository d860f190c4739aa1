#pragma once
// The online help: for each area of the main window (known by its control's objectName), the
// topics offered by its help menu and the page each one opens on the product's help site.
// Kept as data so that every tab can attach its own topics.
#include <QList>
#include <QString>
#include <QStringList>

namespace kerbo {

class Workspace;

struct HelpTopic {
    QString caption; // the menu item
    QString path;    // page on the help site, already in address form ("images%20kerbo/x.htm#anchor")
    bool operator==(const HelpTopic &) const = default;
};

class HelpTopics {
public:
    // The transparent panel laid over the browser in help mode, so that a right click over the
    // web page reaches a help menu instead of the page.
    static inline const QString overlayName = QStringLiteral("PanelTransparent");
    // The label of the pop-up blocking check box.
    static inline const QString popupLabelName = QStringLiteral("LabelPopup");

    // The areas of the window known today, with their topics.
    HelpTopics();

    // Appends topics to a control's help menu, the control being added when it is new.
    // `always`: the menu is offered outside help mode as well.
    void add(const QString &objectName, const QList<HelpTopic> &topics, bool always = false);

    // Controls with a help menu, in the order they were added.
    QStringList controls() const;
    QList<HelpTopic> topics(const QString &objectName) const;
    bool offeredAlways(const QString &objectName) const;

    // The page's address: the help base followed by the path as it stands. The path is already
    // encoded ("%20"), so it is joined as text and never passed through an encoder again.
    static QString address(const QString &helpBase, const QString &path);
    // Opens the page in the user's browser; a failure is ignored, there is nothing to tell.
    static void open(Workspace &ws, const HelpTopic &topic);

private:
    struct Entry {
        QString objectName;
        QList<HelpTopic> topics;
        bool always = false;
    };
    const Entry *find(const QString &objectName) const;
    QList<Entry> m_entries;
};

} // namespace kerbo
