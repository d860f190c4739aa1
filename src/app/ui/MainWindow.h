#pragma once
// The main window TForm1: a shell of ten tabs, the timers, and the binding of the start-up and
// exit sequences. Each tab's content comes from its own subsystem.
#include "app/Shutdown.h"
#include "app/Startup.h"

#include <QMainWindow>

class QLineEdit;
class QTabWidget;
class QTimer;

namespace kerbo {

class ArchivesTab;
class BankDefaultPanel;
class Community;
class ConnectTab;
class HelpMode;
class LetterEditor;
class LettersTab;
class MiniVisualsTab;
class MiniSheetsTab;
class WebPage;
class ProductsTab;
class RefundsTab;
class SheetSelection;
class UtilitiesTab;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(Workspace &ws, QWidget *parent = nullptr);
    ~MainWindow() override;

    // The start-up sequence; false when it stopped (its error has been shown).
    bool startUp();
    // The quiet close: the exit then cleans up instead of asking about the backup.
    void closeQuietly();
    // A second start of the program was refused: tell the user and come to the front.
    void answerSecondStart(const QStringList &arguments);

    // The pages, in their order on the bar.
    enum class Tab { Web, Connect, Products, Letters, MiniSheets, MiniVisuals, Refunds, Accounts, Archives, Utilities };
    QTabWidget *tabs() const { return m_tabs; }
    QWidget *tab(Tab which) const;
    void showTab(Tab which);
    UtilitiesTab *utilitiesTab() const { return m_utilities; }
    ProductsTab *productsTab() const { return m_products; }
    ArchivesTab *archivesTab() const { return m_archives; }
    LettersTab *lettersTab() const { return m_letters; }
    RefundsTab *refundsTab() const { return m_refunds; }
    LetterEditor *letterEditor() const { return m_editor; }
    MiniVisualsTab *miniVisualsTab() const { return m_miniVisuals; }
    MiniSheetsTab *miniSheetsTab() const { return m_miniSheets; }
    SheetSelection &sheetSelection() { return *m_selection; }
    HelpMode *helpMode() const { return m_help; }
    WebPage *webPage() const { return m_web; }
    Community &community() { return *m_community; }
    ConnectTab *connectTab() const { return m_connect; }
    ExitHooks &exitHooks() { return m_exitHooks; }
    const StartupState &startupState() const { return m_state; }

signals:
    void closed(); // the exit sequence has run

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildTabs();
    void buildCommunity();
    void buildTimers();
    void tabChanged(int index);

    Workspace &m_ws;
    QTabWidget *m_tabs = nullptr;
    SheetSelection *m_selection = nullptr;
    UtilitiesTab *m_utilities = nullptr;
    ProductsTab *m_products = nullptr;
    ArchivesTab *m_archives = nullptr;
    LettersTab *m_letters = nullptr;
    MiniVisualsTab *m_miniVisuals = nullptr;
    RefundsTab *m_refunds = nullptr;
    LetterEditor *m_editor = nullptr; // TForm5: letters, viewed letters, later documents
    MiniSheetsTab *m_miniSheets = nullptr;
    HelpMode *m_help = nullptr;
    Tab m_currentTab = Tab::Web;
    BankDefaultPanel *m_bankPanel = nullptr;
    Community *m_community = nullptr;
    ConnectTab *m_connect = nullptr;
    WebPage *m_web = nullptr;
    StartupState m_state;
    ExitHooks m_exitHooks;
    bool m_started = false;
    bool m_closed = false;
    bool m_quietClose = false; // the exit cleans up instead of asking about the backup
    bool m_closeHeld = false;  // a close arrived while an exchange with the server was waiting
};

} // namespace kerbo
