#include "MainWindow.h"

#include "UtilitiesTab.h"
#include "accounts/ui/AccountsTab.h"
#include "accounts/ui/BankDefaultPanel.h"
#include "accounts/ui/StatementPanels.h"
#include "community/Identif.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProgressDialog>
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
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    buildTabs();
    buildTimers();
    loadCustomCursor();
}

MainWindow::~MainWindow() = default;

void MainWindow::buildTabs()
{
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PageControl1"));
    const QStringList titles{QStringLiteral("Web"),         QStringLiteral("Connect"),    QStringLiteral("Produits"),
                             QStringLiteral("Courriers"),   QStringLiteral("Mini-fiches"), QStringLiteral("Min-visuels"),
                             QStringLiteral("Rembours."),   QStringLiteral("Comptes"),    QStringLiteral("Archives"),
                             QStringLiteral("Utilitaires")};
    for (int i = 0; i < titles.size(); ++i) {
        QWidget *page = nullptr;
        if (i == 9) {
            m_utilities = new UtilitiesTab(m_ws);
            page = m_utilities;
        } else {
            page = new QWidget;
            new QVBoxLayout(page);
        }
        page->setObjectName(QStringLiteral("TabSheet%1").arg(i + 1));
        m_tabs->addTab(page, titles[i]);
    }
    m_address = new QLineEdit(tab(0));
    m_address->setObjectName(QStringLiteral("Edit1"));
    m_address->setToolTip(QStringLiteral("Vous pouvez taper une adresse puis 'Entrée' pour valider"));
    tab(0)->layout()->addWidget(m_address);
    static_cast<QVBoxLayout *>(tab(0)->layout())->addStretch();
    tab(7)->layout()->addWidget(new AccountsTab(m_ws));
    m_bankPanel = new BankDefaultPanel(m_ws);
    m_utilities->addPanel(m_bankPanel);
    m_utilities->addPanel(new StatementPanels(m_ws), true);
    setCentralWidget(m_tabs);
}

void MainWindow::buildTimers()
{
    auto make = [this](const char *name, int ms, bool enabled) {
        auto *t = new QTimer(this);
        t->setObjectName(QString::fromLatin1(name));
        t->setInterval(ms);
        if (enabled) t->start();
        return t;
    };
    QTimer *printerIcon = make("Timer1", 1000, false);
    connect(printerIcon, &QTimer::timeout, printerIcon, &QTimer::stop);
    make("Timer3", 5000, false);
    make("Timer4", 1000, false);
    make("Timer5", 1000, true);
    QTimer *quiet = make("Timer6", 3000, false);
    connect(quiet, &QTimer::timeout, this, &MainWindow::Timer6Timer);
}

QWidget *MainWindow::tab(int index) const
{
    return m_tabs->widget(index);
}

bool MainWindow::FormShow()
{
    clearCaptureMemos();
    m_ws.services().clipboard.clear();
    resetClipboardSheetDrag();
    m_address->setText(QStringLiteral("about:blank"));
    disableCaptureButtons();
    try {
        m_state = kerbo::FormShow(m_ws, MajProduitsIdentif);
    } catch (const StoreError &e) {
        m_ws.services().dialogs.error(e.message());
        return false;
    }
    m_started = true;
    m_utilities->setBackupField(m_ws.backup.dir);
    m_utilities->setAskAtExit(m_state.askBackupAtExit);
    m_utilities->setCompanionActive(m_state.companionActive);
    m_bankPanel->InitialiseRibDefaut();
    return true;
}

void MainWindow::Timer6Timer()
{
    m_ws.session.quietClose = true;
    close();
}

void MainWindow::UnPas21OtherTryToRun(const QStringList &)
{
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
    m_ws.services().dialogs.message(QStringLiteral("Attention !"), QStringLiteral("L'application Kerbo est déjà lancée. "),
                                    Dialogs::Icon::Warning);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (m_started && !m_closed) {
        m_closed = true;
        QProgressDialog *progress = nullptr;
        ExitHooks hooks = m_exitHooks;
        hooks.progress = [&](int done, int total) {
            if (!progress) {
                progress = new QProgressDialog(QStringLiteral("Sauvegarde en cours..."), QString(), 0, total, this);
                progress->setObjectName(QStringLiteral("ProgressSauvegarde"));
                progress->setWindowTitle(QStringLiteral("Sauvegarde en cours..."));
                progress->setCancelButton(nullptr);
                progress->setMinimumDuration(0);
                progress->setWindowModality(Qt::WindowModal);
            }
            progress->setValue(done);
            if (m_exitHooks.progress) m_exitHooks.progress(done, total);
        };
        kerbo::FormClose(m_ws, hooks);
        delete progress;
        emit closed();
    }
    event->accept();
}

} // namespace kerbo
