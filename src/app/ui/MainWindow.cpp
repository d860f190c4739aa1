/*
 * Builds the main window's ten tab pages, wires the subsystems that fill them, and drives the
 * start-up and exit sequences. The constructor makes the timers first, then the tabs. buildTabs
 * creates the sheet selection, the Produits content and the community before the web page, because
 * each later piece takes the earlier ones by reference. tabChanged passes the tab left and the tab
 * entered to their owners only after startUp has succeeded, and can pull the user back to
 * Produits. closeEvent runs the exit sequence at most once, holds it back while the server link is
 * waiting, and shows a progress dialog created on the first progress report.
 */
#include "MainWindow.h"

#include "HelpMode.h"
#include "UtilitiesTab.h"
#include "WebPage.h"
#include "accounts/ui/AccountsTab.h"
#include "accounts/ui/BankDefaultPanel.h"
#include "accounts/ui/StatementPanels.h"
#include "common/Titles.h"
#include "store/ReportErrors.h"
#include "letters/Gmi.h"
#include "community/Community.h"
#include "community/Identif.h"
#include "community/Presence.h"
#include "community/ServerLink.h"
#include "community/Updates.h"
#include "community/ui/CommunityStatusBar.h"
#include "community/ui/ConnectTab.h"
#include "community/ui/MailPanel.h"
#include "community/ui/ShortcutPanel.h"
#include "community/ui/UpdatePanel.h"
#include "letters/ui/LetterEditor.h"
#include "letters/ui/LettersTab.h"
#include "letters/ui/LetterUtilityPanels.h"
#include "lists/ui/MiniSheetsTab.h"
#include "lists/ui/MiniVisualsTab.h"
#include "refunds/ClaimDossier.h"
#include "refunds/ui/CalendarPanel.h"
#include "refunds/ui/RefundsTab.h"
#include "refunds/ui/WorkbookMaintenancePanel.h"
#include "scanning/ui/ScanPanel.h"
#include "sheets/SheetSelection.h"
#include "sheets/ui/ArchivesTab.h"
#include "sheets/ui/ProductsTab.h"
#include "sheets/ui/SheetLists.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace kerbo {

MainWindow::MainWindow(Workspace &ws, QWidget *parent) : QMainWindow(parent), m_ws(ws)
{
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(QStringLiteral("Kerbo") + QString(118, QLatin1Char(' ')) + QStringLiteral("Kerbo Connect v beta  1.01"));
    resize(1034, 723);
    // Centres the window on the primary screen's usable area by moving its own centre onto the
    // area's centre; with no primary screen it keeps Qt's default place.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    buildTimers(); // before the tabs, whose controls use them
    buildTabs();
}

MainWindow::~MainWindow()
{
    // The tabs reach the sheet selection until they are gone; it was made first, so it would
    // otherwise be deleted first.
    delete m_tabs;
}

void MainWindow::buildTabs()
{
    // Made before any page: the Produits, web, letters and archives tabs all take it by reference.
    m_selection = new SheetSelection(m_ws, this);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PageControl1"));
    // Each page keeps its objectName ("TabSheet2" is the "Produits" page).
    const struct {
        const char *title, *name;
    } pages[] = {{"Web", "TabSheet1"},        {"Connect", "TabSheet3"},     {"Produits", "TabSheet2"},
                 {"Courriers", "TabSheet6"},  {"Mini-fiches", "TabSheet4"}, {"Min-visuels", "TabSheet5"},
                 {"Rembours.", "TabSheet7"},  {"Comptes", "TabSheet8"},     {"Archives", "TabSheet9"},
                 {"Utilitaires", "TabSheet10"}};
    // The ten passes match the ten entries of pages and the ten values of Tab, so Tab(i) names
    // page i. tab() and setTabText depend on this order.
    for (int i = 0; i < 10; ++i) {
        QWidget *page = nullptr;
        // The Utilitaires page is the UtilitiesTab itself. Every other page is an empty widget
        // whose vertical layout receives its content below.
        if (Tab(i) == Tab::Utilities) {
            m_utilities = new UtilitiesTab(m_ws);
            page = m_utilities;
        } else {
            page = new QWidget;
            // Without this layout, the tab(...)->layout()->addWidget calls below would dereference
            // a null layout.
            new QVBoxLayout(page);
        }
        page->setObjectName(QString::fromLatin1(pages[i].name));
        m_tabs->addTab(page, QString::fromUtf8(pages[i].title));
    }
    // Built before buildCommunity, which adds the Connect shortcut sub-tab to it, and before
    // WebPage, which takes it by reference.
    m_products = new ProductsTab(m_ws, *m_selection);
    tab(Tab::Products)->layout()->addWidget(m_products);
    buildCommunity();
    m_web = new WebPage(m_ws, *m_selection, *m_community, tab(Tab::Web), *m_products, this);
    // A single letter editor is shared by the letters, mini-sheets and refunds tabs and by the
    // letter view panel.
    m_editor = new LetterEditor(m_ws.services(), this);
    m_letters = new LettersTab(m_ws, *m_selection, *m_editor);
    tab(Tab::Letters)->layout()->addWidget(m_letters);
    m_miniSheets = new MiniSheetsTab(m_ws, *m_editor);
    tab(Tab::MiniSheets)->layout()->addWidget(m_miniSheets);
    m_miniVisuals = new MiniVisualsTab(m_ws);
    tab(Tab::MiniVisuals)->layout()->addWidget(m_miniVisuals);
    m_refunds = new RefundsTab(m_ws, *m_editor);
    tab(Tab::Refunds)->layout()->addWidget(m_refunds);
    // The refunds tab retitles its own page; the index comes from the Tab order above.
    connect(m_refunds, &RefundsTab::tabTitleChanged, this,
            [this](const QString &title) { m_tabs->setTabText(int(Tab::Refunds), title); });
    // The letters tab knows claims only by their key; their dossier is the refunds' business.
    connect(m_letters, &LettersTab::claimDossierRequested, this, [this](const QString &claimKey) {
        // The dossier is built synchronously inside runReportingErrors with the dialogs service,
        // so capturing claimKey by reference stays valid.
        runReportingErrors(m_ws.services().dialogs, [&] { makeClaimDossier(m_ws, claimKey); });
    });
    tab(Tab::Accounts)->layout()->addWidget(new AccountsTab(m_ws));
    m_archives = new ArchivesTab(m_ws, *m_selection);
    tab(Tab::Archives)->layout()->addWidget(m_archives);
    m_bankPanel = new BankDefaultPanel(m_ws);
    // Panels fill the Utilitaires grid in call order. StatementPanels is passed true, so it spans
    // a whole row of its own.
    m_utilities->addPanel(m_bankPanel);
    m_utilities->addPanel(new StatementPanels(m_ws), true);
    m_utilities->addPanel(new StampPricePanel(m_ws));
    m_utilities->addPanel(new LetterViewPanel(m_ws, *m_editor));
    m_utilities->addPanel(new ScanPanel(m_ws));
    m_utilities->addPanel(new PostalTrackingPanel(m_ws));
    m_utilities->addPanel(new WorkbookMaintenancePanel(m_ws));
    m_utilities->addPanel(new CalendarPanel(m_ws));
    m_utilities->addPanel(new UpdatePanel(m_community->updates()));
    setCentralWidget(m_tabs);
    // Connected only after every page is added. QTabWidget reports the first added page as
    // current, and that report must not reach tabChanged.
    connect(m_tabs, &QTabWidget::currentChanged, this, &MainWindow::tabChanged);
    // Made last, once the pages hold their controls, because help mode finds controls by
    // objectName below the window. Controls built later are picked up by attach() in startUp.
    m_help = new HelpMode(m_ws, this);
    connect(m_connect->mailPanel(), &MailPanel::helpExplanationRequested, m_help,
            [this](const QPoint &at) { m_help->showExplanation(at); });
    m_tabs->setCornerWidget(m_help->button(), Qt::TopRightCorner);
}

void MainWindow::buildCommunity()
{
    // The Connect tab, the status bar, the update panel and the web page all take this community,
    // so it must exist before them.
    m_community = new Community(m_ws, this);
    m_connect = new ConnectTab(m_ws, *m_community);
    tab(Tab::Connect)->layout()->addWidget(m_connect);
    // The shortcut panel becomes a "Connect" sub-tab of Produits, which is why m_products must
    // already exist.
    auto *shortcuts = new ShortcutPanel(m_ws, ShortcutPanel::productsTabNames());
    shortcuts->setObjectName(QStringLiteral("TabSheetConnectProduits"));
    m_products->addSubTab(shortcuts, QStringLiteral("Connect"));
    setStatusBar(new CommunityStatusBar(m_community->status()));
    // closeEvent copies m_exitHooks, so leaving the presence becomes part of every exit sequence.
    m_exitHooks.disconnect = [this] { m_community->presence().leave(); };
    // The update asks for the quiet close from inside the version check: the window closes
    // once that action has returned.
    connect(&m_community->updates(), &Updates::quietCloseRequested, this, &MainWindow::closeQuietly, Qt::QueuedConnection);
    // A close held during an exchange runs once the wait is over.
    connect(&m_community->server(), &ServerLink::waitEnded, this, [this] {
        if (!m_closeHeld) return;
        m_closeHeld = false;
        // Posted so that close runs after the waitEnded handlers return. closeEvent then checks
        // waiting() again before it goes on.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    });
}

// Records the new tab even before start-up, so closeEvent knows whether Produits is current. The
// tab owners are told only once m_started is set.
void MainWindow::tabChanged(int index)
{
    const Tab entered = Tab(index);
    const Tab previous = m_currentTab;
    m_currentTab = entered;
    // The equality test also ends the pass-back. After a refused leave, m_currentTab is already
    // Products, so the queued showTab(Products) arrives here with previous == entered and does not
    // call enterProductsTab a second time.
    if (!m_started || previous == entered) return;
    if (previous == Tab::Products && !m_products->tryLeaveProductsTab()) {
        // A sheet typed by hand that cannot be stored keeps the user on it, nothing lost.
        m_currentTab = Tab::Products;
        // Posted rather than called: the tab change that is still being reported finishes first,
        // and only then is the index set back.
        QMetaObject::invokeMethod(m_tabs, [this] { showTab(Tab::Products); }, Qt::QueuedConnection);
        return;
    }
    // The tab being left is told before the tab being entered prepares itself.
    if (previous == Tab::Web) m_web->left();
    if (entered == Tab::Products) m_products->enterProductsTab();
    if (entered == Tab::Letters) m_letters->prepareTab();
    if (entered == Tab::MiniVisuals) m_miniVisuals->enterTab();
    if (entered == Tab::MiniSheets) m_miniSheets->enterTab();
    if (entered == Tab::Web) m_web->entered();
}

void MainWindow::buildTimers()
{
    // Creates a timer owned by the window, named for lookup by objectName, with the given
    // interval, and starts it only if enabled is true.
    auto make = [this](const char *name, int ms, bool enabled) {
        auto *t = new QTimer(this);
        t->setObjectName(QString::fromLatin1(name));
        t->setInterval(ms);
        if (enabled) t->start();
        return t;
    };
    // Timer6 fires every 3000 ms and is created stopped, so nothing here starts the quiet close.
    QTimer *quiet = make("Timer6", 3000, false);
    // Posted: the exit sequence it starts may show a message, never from inside a timer's handler.
    connect(quiet, &QTimer::timeout, this, &MainWindow::closeQuietly, Qt::QueuedConnection);
}

QWidget *MainWindow::tab(Tab which) const
{
    // The index is the enum value, which is valid only because the pages were added in Tab order.
    return m_tabs->widget(int(which));
}

void MainWindow::showTab(Tab which)
{
    m_tabs->setCurrentIndex(int(which));
}

// The order matters. The GMI tables come first; a failure there returns false before anything else
// is done. A StoreError from kerbo::startUp also returns false and leaves m_started unset, so tab
// changes and closing skip the tab hooks and the exit sequence.
bool MainWindow::startUp()
{
    // The GMI's tables open with its window, before the start-up sequence: without one of them
    // the program ends having touched nothing.
    const QString gmiProblem = gmi::openPartTables(m_ws);
    if (!gmiProblem.isEmpty()) {
        m_ws.services().dialogs.error(gmiProblem);
        return false;
    }
    m_web->beforeStart();
    // The clipboard is cleared before the start-up sequence runs.
    m_ws.services().clipboard.clear();
    try {
        m_state = kerbo::startUp(m_ws, storeEverySheetIdentif);
    } catch (const StoreError &e) {
        m_ws.services().dialogs.error(e.message());
        return false;
    }
    // Set before the tabs receive the start-up state, so tab changes they cause are passed on.
    m_started = true;
    m_web->startup(m_state);
    m_connect->startup(this);
    // Runs after the Connect tab's startup, which may build more named controls for help mode to
    // find.
    m_help->attach();
    // Offers the explanation to every Connect control that carries the property set to true; other
    // controls are skipped.
    for (QWidget *w : m_connect->findChildren<QWidget *>())
        if (w->property(HelpMode::explanationProperty).toBool()) m_help->offerExplanation(w);
    // A failed sort is shown but does not stop start-up.
    try {
        m_selection->sort(SheetSort::Alphabetical);
    } catch (const StoreError &e) {
        m_ws.services().dialogs.error(e.message());
    }
    // The Utilitaires fields take the values the start-up sequence loaded; setChecked does not
    // emit clicked, so nothing is written back.
    m_utilities->setBackupField(m_ws.backup.dir);
    m_utilities->setAskAtExit(m_state.askBackupAtExit);
    m_utilities->setCompanionActive(m_state.companionActive);
    m_bankPanel->showLoadedChoice();
    m_refunds->startTracking();
    return true;
}

void MainWindow::closeQuietly()
{
    // closeEvent reads this flag to choose ExitKind::Quiet. It stays set if the close is held
    // during a server wait.
    m_quietClose = true;
    close();
}

void MainWindow::answerSecondStart(const QStringList &)
{
    // Clears only the minimized bit, keeps any maximized or full-screen state, and adds the active
    // bit.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
    m_ws.services().dialogs.message(title::Warning, QStringLiteral("L'application Kerbo est déjà lancée. "),
                                    Dialogs::Icon::Warning);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // The exit sequence never runs inside the wait of an exchange: it would close the tables
    // under the action that is waiting.
    if (m_community->server().waiting()) {
        m_closeHeld = true;
        event->ignore();
        return;
    }
    // m_closed makes the exit sequence run once. A later close, or a close before a successful
    // start-up, is simply accepted.
    if (m_started && !m_closed) {
        m_closed = true;
        // What was typed in the sheet panel is stored before the tables are backed up and closed.
        if (m_currentTab == Tab::Products) m_products->tryLeaveProductsTab();
        // The dialog is created on the first progress report, sized from that report's total. The
        // lambda captures this pointer by reference, which holds because the lambda is used only
        // during shutDown.
        QProgressDialog *progress = nullptr;
        ExitHooks hooks = m_exitHooks;
        hooks.progress = [&](int done, int total) {
            if (!progress) {
                progress = new QProgressDialog(QStringLiteral("Sauvegarde en cours..."), QString(), 0, total, this);
                progress->setObjectName(QStringLiteral("ProgressSauvegarde"));
                progress->setWindowTitle(QStringLiteral("Sauvegarde en cours..."));
                // No cancel button and no delay: the backup cannot be interrupted, and the dialog
                // shows from the first step. It is window-modal over the main window.
                progress->setCancelButton(nullptr);
                progress->setMinimumDuration(0);
                progress->setWindowModality(Qt::WindowModal);
            }
            progress->setValue(done);
            // A progress hook set from outside through exitHooks() still receives every step.
            if (m_exitHooks.progress) m_exitHooks.progress(done, total);
        };
        kerbo::shutDown(m_ws, hooks, m_quietClose ? ExitKind::Quiet : ExitKind::Ordinary);
        // Deleting a null pointer is harmless when shutDown never reported progress.
        delete progress;
        // Emitted only when the exit sequence actually ran.
        emit closed();
    }
    event->accept();
}

} // namespace kerbo
