#pragma once
// Help mode of the main window: the "Aide en ligne" button turns the pointer into a question mark
// over the areas that have help, and a right click there offers that area's help topics. Opening
// any help menu ends the mode, so a topic is chosen with the window already back to normal.
//
// Controls are found by objectName below the main window; those that do not exist yet are
// skipped, and attach() looks for them again once later tabs have built them. A help menu is
// shown from an event filter, so a control's own context menu (and its policy) is never touched:
// outside help mode it gets its right clicks exactly as before.
#include "app/HelpTopics.h"

#include <QCursor>
#include <QHash>
#include <QObject>
#include <QPointer>

class QAction;
class QContextMenuEvent;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QTabBar;
class QWidget;

namespace kerbo {

class Workspace;

class HelpMode : public QObject {
    Q_OBJECT
public:
    HelpMode(Workspace &ws, QWidget *mainWindow);
    ~HelpMode() override;

    // "Aide en ligne" (RbButton2), for the window to place (it starts as a child of the window).
    QPushButton *button() const { return m_button; }
    // Its context menu's only item, "Fonctionnement de l'aide".
    QAction *explanationAction() const { return m_explanationAction; }

    const HelpTopics &topics() const { return m_topics; }
    // A tab attaches its own topics; the control is looked for at once.
    void add(const QString &objectName, const QList<HelpTopic> &topics, bool always = false);
    // Looks again for the controls of the table that were missing (call after building widgets).
    void attach();

    bool active() const { return m_active; }
    void start();
    void stop();

    // The help menu of a control, built from its topics on first use (even before the control
    // exists); its opening ends help mode.
    QMenu *menuFor(const QString &objectName);

    // The transparent panel over WebBrowser1; null while there is no browser.
    QWidget *overlay() const { return m_overlay; }

    // The explanation of help mode; the mail help buttons show it at their own place.
    QFrame *explanationPanel() const { return m_panel; }
    // Gives `control` the context menu "Fonctionnement de l'aide", which shows the explanation
    // beside it. Controls that want it (the mail help buttons) carry the property named here set
    // to true; the main window offers it to every such control of the Connect tab.
    static inline const char *explanationProperty = "helpExplanation";
    void offerExplanation(QWidget *control);
    void showExplanation(const QPoint &at = QPoint(360, 256));
    void hideExplanation();

signals:
    void activeChanged(bool active);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct KeptCursor {
        QPointer<QWidget> widget;
        bool own = false; // the widget had a cursor of its own
        QCursor cursor;
    };
    void watch(QWidget *control, const QString &name);
    void watchTabBars();
    void makeOverlay(QWidget *browser);
    void placeOverlay();
    void setHelpCursor(QWidget *w);
    bool tabsWithHelp(QTabBar *bar) const;
    QList<QWidget *> helpedWidgets() const;
    bool popup(const QString &name, const QPoint &globalPos);
    bool tabBarMenu(QTabBar *bar, QContextMenuEvent *event);
    void buildButton();
    void buildPanel();

    Workspace &m_ws;
    QWidget *m_window;
    HelpTopics m_topics;
    bool m_active = false;
    QPushButton *m_button = nullptr;
    QAction *m_explanationAction = nullptr;
    QFrame *m_panel = nullptr;
    QLabel *m_panelText = nullptr;
    QPointer<QWidget> m_browser;
    QPointer<QWidget> m_overlay;
    QHash<QObject *, QString> m_watched;         // control (or its viewport) -> name in the table
    QList<QPointer<QTabBar>> m_tabBars;          // a page's help is offered on its tab too
    QHash<QString, QPointer<QMenu>> m_menus;
    QList<KeptCursor> m_keptCursors;
    QPointer<QWidget> m_addressField;
    QString m_keptAddressHint;
};

} // namespace kerbo
