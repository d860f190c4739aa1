/*
 * Runs the online help mode of the main window. The help button starts a mode in which every
 * control with help topics shows a what's-this cursor, and a right click on it pops up a menu of
 * its topics. Opening that menu ends the mode, and choosing a topic opens its page through
 * HelpTopics::open. Controls are looked up by object name in the window, and attach runs again on
 * each add and each start to catch controls made later. One event filter handles the watched
 * controls, their viewports, the tab bars, the web browser and the explanation panel's label. The
 * web browser is covered by a transparent overlay while the mode is on. Saved cursors and the
 * address field's tooltip are put back by stop.
 */
#include "HelpMode.h"

#include "workspace/Workspace.h"

#include <QAbstractScrollArea>
#include <QContextMenuEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

namespace kerbo {

namespace {
const QString explanationText = QStringLiteral(
    "Fonctionnement de l'aide :\n"
    "1 - Cliquez sur le bouton \"Aide en ligne\" : au-dessus des objets qui ont une aide, le pointeur "
    "prend la forme d'un point d'interrogation.\n"
    "2 - Cliquez avec le bouton droit de la souris sur l'objet dont vous voulez l'aide.\n"
    "3 - Choisissez un sujet dans le menu qui s'affiche : sa page d'aide s'ouvre dans votre navigateur internet.");
}

// The object is parented to the main window, so it is deleted with that window. attach runs last,
// once the button and the panel exist.
HelpMode::HelpMode(Workspace &ws, QWidget *mainWindow) : QObject(mainWindow), m_ws(ws), m_window(mainWindow)
{
    setObjectName(QStringLiteral("HelpMode"));
    buildButton();
    buildPanel();
    attach();
}

HelpMode::~HelpMode() = default;

void HelpMode::buildButton()
{
    m_button = new QPushButton(QStringLiteral("Aide en ligne"), m_window);
    m_button->setObjectName(QStringLiteral("RbButton2"));
    connect(m_button, &QPushButton::clicked, this, &HelpMode::start);
    auto *menu = new QMenu(m_button);
    menu->setObjectName(QStringLiteral("PopupAideEnLigne"));
    m_explanationAction = menu->addAction(QStringLiteral("Fonctionnement de l'aide"));
    connect(m_explanationAction, &QAction::triggered, this, [this] { showExplanation(); });
    // The button's own right-click menu offers only the explanation panel.
    m_button->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_button, &QWidget::customContextMenuRequested, menu,
            [this, menu](const QPoint &pos) { menu->popup(m_button->mapToGlobal(pos)); });
}

void HelpMode::buildPanel()
{
    m_panel = new QFrame(m_window);
    m_panel->setObjectName(QStringLiteral("PanelFonctionnementAide"));
    m_panel->setFrameShape(QFrame::Box);
    m_panel->setAutoFillBackground(true);
    QPalette palette = m_panel->palette();
    palette.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0xE1)); // the colour of a hint
    palette.setColor(QPalette::WindowText, Qt::black);
    m_panel->setPalette(palette);
    m_panelText = new QLabel(explanationText, m_panel);
    m_panelText->setObjectName(QStringLiteral("LabelFonctionnementAide"));
    m_panelText->setTextFormat(Qt::PlainText);
    m_panelText->setWordWrap(true);
    // A fixed width lets word wrap give the label a stable height. The filter lets a click on the
    // text close the panel.
    m_panelText->setFixedWidth(380);
    m_panelText->installEventFilter(this);
    auto *close = new QPushButton(QStringLiteral("[X]"), m_panel);
    close->setObjectName(QStringLiteral("BoutonFermeAide"));
    close->setFlat(true);
    close->setAccessibleName(QStringLiteral("Fermer l'explication de l'aide"));
    connect(close, &QPushButton::clicked, this, &HelpMode::hideExplanation);
    auto *layout = new QHBoxLayout(m_panel);
    layout->addWidget(m_panelText);
    layout->addWidget(close, 0, Qt::AlignTop);
    // The panel is sized once, while it is still hidden, so a later show needs no layout pass.
    m_panel->adjustSize();
    m_panel->hide();
}

void HelpMode::offerExplanation(QWidget *control)
{
    // A control that already carries this menu is left alone, so calling this twice adds no second
    // menu.
    if (control->findChild<QMenu *>(QStringLiteral("PopupFonctionnementAide"), Qt::FindDirectChildrenOnly)) return;
    auto *menu = new QMenu(control);
    menu->setObjectName(QStringLiteral("PopupFonctionnementAide"));
    QAction *action = menu->addAction(QStringLiteral("Fonctionnement de l'aide"));
    connect(action, &QAction::triggered, this, [this, control] {
        // The panel is a child of the window, so the control's bottom-left corner is mapped into
        // window coordinates. This opens the panel just below the control.
        showExplanation(control->mapTo(m_window, QPoint(0, control->height())));
    });
    control->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(control, &QWidget::customContextMenuRequested, menu,
            [control, menu](const QPoint &pos) { menu->popup(control->mapToGlobal(pos)); });
}

void HelpMode::showExplanation(const QPoint &at)
{
    // raise puts the panel above the other children of the window, which would otherwise cover it.
    m_panel->move(at);
    m_panel->raise();
    m_panel->show();
}

void HelpMode::hideExplanation()
{
    m_panel->hide();
}

void HelpMode::add(const QString &objectName, const QList<HelpTopic> &topics, bool always)
{
    m_topics.add(objectName, topics, always);
    // A cached menu built from the old topics is dropped. The next right click then builds a new
    // one, and attach watches the control if it now exists.
    if (QMenu *old = m_menus.take(objectName)) old->deleteLater();
    attach();
}

void HelpMode::attach()
{
    for (const QString &name : m_topics.controls()) {
        QWidget *control = nullptr;
        if (name == HelpTopics::overlayName) {
            // The overlay is made once, as soon as a widget named WebBrowser1 exists. Until then
            // the control stays null and nothing is watched under that name.
            if (!m_browser)
                if (QWidget *browser = m_window->findChild<QWidget *>(QStringLiteral("WebBrowser1"))) makeOverlay(browser);
            control = m_overlay;
        } else {
            control = m_window->findChild<QWidget *>(name);
        }
        // m_watched keeps the filter from being installed twice on the same control.
        if (control && !m_watched.contains(control)) watch(control, name);
    }
    if (!m_addressField) m_addressField = m_window->findChild<QWidget *>(QStringLiteral("Edit1"));
    watchTabBars();
}

void HelpMode::watch(QWidget *control, const QString &name)
{
    control->installEventFilter(this);
    m_watched.insert(control, name);
    // Destroyed widgets leave the map, so a later lookup never meets a dead pointer.
    connect(control, &QObject::destroyed, this, [this](QObject *gone) { m_watched.remove(gone); });
    // A list or a grid gets its right clicks on its viewport.
    if (auto *area = qobject_cast<QAbstractScrollArea *>(control)) {
        QWidget *viewport = area->viewport();
        viewport->installEventFilter(this);
        m_watched.insert(viewport, name);
        connect(viewport, &QObject::destroyed, this, [this](QObject *gone) { m_watched.remove(gone); });
    }
    // A control found while the mode is on joins it at once. Its cursor is recorded in
    // m_keptCursors, so stop restores it too.
    if (m_active) setHelpCursor(control);
}

void HelpMode::watchTabBars()
{
    for (QTabWidget *tabs : m_window->findChildren<QTabWidget *>()) {
        QTabBar *bar = tabs->tabBar();
        if (!bar || m_tabBars.contains(bar)) continue;
        bar->installEventFilter(this);
        m_tabBars.append(bar);
        // Only bars that have at least one tab with help get the cursor.
        if (m_active && tabsWithHelp(bar)) setHelpCursor(bar);
    }
}

void HelpMode::makeOverlay(QWidget *browser)
{
    m_browser = browser;
    // The overlay is a sibling of the browser, not its child, so it sits over the page with the
    // same geometry.
    m_overlay = new QWidget(browser->parentWidget());
    m_overlay->setObjectName(HelpTopics::overlayName);
    // Paints nothing: the page stays visible through it while it takes the mouse.
    m_overlay->setAttribute(Qt::WA_NoSystemBackground);
    m_overlay->hide();
    // The overlay stays hidden and disabled until start, so it never takes the browser's mouse
    // outside help mode.
    m_overlay->setEnabled(false);
    browser->installEventFilter(this);
    placeOverlay();
}

void HelpMode::placeOverlay()
{
    if (!m_overlay || !m_browser) return;
    if (m_overlay->parentWidget() != m_browser->parentWidget()) {
        const bool shown = m_overlay->isVisible();
        // Qt hides a widget when it is reparented, so the visibility from before is applied again.
        m_overlay->setParent(m_browser->parentWidget());
        m_overlay->setVisible(shown);
    }
    // Both widgets share a parent, so the browser's geometry is already in the overlay's
    // coordinates.
    m_overlay->setGeometry(m_browser->geometry());
    m_overlay->raise();
}

QList<QWidget *> HelpMode::helpedWidgets() const
{
    QList<QWidget *> widgets;
    for (auto it = m_watched.cbegin(); it != m_watched.cend(); ++it) {
        auto *w = static_cast<QWidget *>(it.key());
        // A viewport takes its scroll area's cursor.
        if (w->parentWidget() && m_watched.contains(w->parentWidget()) && qobject_cast<QAbstractScrollArea *>(w->parentWidget()))
            continue;
        widgets << w;
    }
    for (const QPointer<QTabBar> &bar : m_tabBars)
        if (bar && tabsWithHelp(bar)) widgets << bar.data();
    return widgets;
}

bool HelpMode::tabsWithHelp(QTabBar *bar) const
{
    auto *tabs = qobject_cast<QTabWidget *>(bar->parentWidget());
    if (!tabs) return false;
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->widget(i) && !m_topics.topics(tabs->widget(i)->objectName()).isEmpty()) return true;
    return false;
}

void HelpMode::setHelpCursor(QWidget *w)
{
    // Whether the cursor was set explicitly is recorded, so stop can either restore that cursor or
    // unset it and let the parent's cursor show again.
    m_keptCursors.append({w, w->testAttribute(Qt::WA_SetCursor), w->cursor()});
    w->setCursor(Qt::WhatsThisCursor);
}

void HelpMode::start()
{
    // A second start while the mode is active does nothing, so the cursors saved by the first
    // start are not lost.
    if (m_active) return;
    attach();
    m_active = true;
    m_button->setEnabled(false);
    m_keptCursors.clear();
    for (QWidget *w : helpedWidgets()) setHelpCursor(w);
    if (m_overlay) {
        placeOverlay();
        m_overlay->setEnabled(true);
        m_overlay->show();
    }
    if (m_addressField) {
        // The address field's tooltip is cleared while the mode is on and given back by stop.
        m_keptAddressHint = m_addressField->toolTip();
        m_addressField->setToolTip(QString());
    }
    emit activeChanged(true);
}

void HelpMode::stop()
{
    if (!m_active) return;
    m_active = false;
    m_button->setEnabled(true);
    for (const KeptCursor &kept : std::as_const(m_keptCursors)) {
        // A widget deleted during the mode is skipped.
        if (!kept.widget) continue;
        if (kept.own)
            kept.widget->setCursor(kept.cursor);
        else
            kept.widget->unsetCursor();
    }
    m_keptCursors.clear();
    if (m_overlay) {
        m_overlay->hide();
        m_overlay->setEnabled(false);
    }
    if (m_addressField) m_addressField->setToolTip(m_keptAddressHint);
    emit activeChanged(false);
}

QMenu *HelpMode::menuFor(const QString &objectName)
{
    if (QMenu *menu = m_menus.value(objectName)) return menu;
    const QList<HelpTopic> topics = m_topics.topics(objectName);
    // With no topics, nullptr is returned and the right click passes on to the control.
    if (topics.isEmpty()) return nullptr;
    auto *menu = new QMenu(m_window);
    menu->setObjectName(QStringLiteral("PopupAide") + objectName);
    for (const HelpTopic &topic : topics) {
        QAction *action = menu->addAction(topic.caption);
        // The topic is captured by value, so each action keeps its own copy.
        connect(action, &QAction::triggered, this, [this, topic] { HelpTopics::open(m_ws, topic); });
    }
    // Showing any topic menu ends the mode first, so the cursors are back to normal before the
    // menu appears.
    connect(menu, &QMenu::aboutToShow, this, &HelpMode::stop);
    m_menus.insert(objectName, menu);
    return menu;
}

bool HelpMode::popup(const QString &name, const QPoint &globalPos)
{
    QMenu *menu = menuFor(name);
    if (!menu) return false;
    menu->popup(globalPos); // not exec: no nested event loop
    return true;
}

bool HelpMode::tabBarMenu(QTabBar *bar, QContextMenuEvent *event)
{
    // Tab bars answer only while the mode is on. They have no always-offered case.
    if (!m_active) return false;
    // A mouse click takes the tab under the pointer, and a keyboard request takes the current tab.
    // A click off the tabs gives -1, and the event goes on.
    const int index = event->reason() == QContextMenuEvent::Mouse ? bar->tabAt(event->pos()) : bar->currentIndex();
    auto *tabs = qobject_cast<QTabWidget *>(bar->parentWidget());
    if (index < 0 || !tabs || !tabs->widget(index)) return false;
    return popup(tabs->widget(index)->objectName(), event->globalPos());
}

bool HelpMode::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ContextMenu: {
        auto *menuEvent = static_cast<QContextMenuEvent *>(event);
        if (auto *bar = qobject_cast<QTabBar *>(watched); bar && m_tabBars.contains(bar)) return tabBarMenu(bar, menuEvent);
        const auto found = m_watched.constFind(watched);
        // Outside the mode, only controls registered with `always` get their help menu.
        if (found == m_watched.cend() || !(m_active || m_topics.offeredAlways(*found))) break;
        // A true result consumes the event, so the control's own context menu does not also open.
        return popup(*found, menuEvent->globalPos());
    }
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::ParentChange:
    case QEvent::ZOrderChange:
    case QEvent::Show:
        // Any move, resize, reparenting, restacking or show of the browser makes the overlay
        // follow it.
        if (watched == m_browser) placeOverlay();
        break;
    case QEvent::MouseButtonRelease:
        // Releasing a mouse button anywhere on the explanation text closes the panel.
        if (watched == m_panelText) hideExplanation();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kerbo
