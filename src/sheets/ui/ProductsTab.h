#pragma once
// The "Produits" tab: the list of sheets with its search and sort orders, the sheet panel, and
// the buttons that act on the current sheet (delete and restore, purge, print, alert, a sheet
// typed by hand, the last captured text).
#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;

namespace kerbo {

class SheetPicture;
class ProductAlertDialog;
class SheetListPane;
class SheetPanel;
class SheetPrintButton;
class SheetSelection;
class Workspace;
enum class SheetSort;

class ProductsTab : public QWidget {
    Q_OBJECT
public:
    ProductsTab(Workspace &ws, SheetSelection &selection, QWidget *parent = nullptr);

    // Showing and leaving the tab; leaving is refused (false) while a sheet typed by hand
    // cannot be stored.
    void enterProductsTab();
    bool tryLeaveProductsTab();
    // Stores what was typed in the sheet panel; false (message shown) when it was refused.
    bool storeTyped();
    void disableSheetButtons();
    void enableSheetButtons();

    // The pictures of the Web tab ("Bloquer les visuels" applies here too); until it is given,
    // the tab uses pictures of its own.
    void setPictures(SheetPicture &pictures);
    // A button of another part (the navigation button's twin) joins the column of buttons.
    void addButton(QPushButton *button);
    // A page of another part joins the tab's own sub-tabs, beside the sheet panel.
    void addSubTab(QWidget *page, const QString &title);
    QTabWidget *subTabs() const { return m_subTabs; }
    // "Copie visuel": the clipboard's picture replaces the current sheet's.
    void pastePicture();
    // The last captured offer text, shown in its panel ("Memo8") when the panel opens.
    void setCapturedText(const QString &text);

    SheetPanel *panel() const { return m_panel; }
    ProductAlertDialog *alertDialog() const { return m_alert; }

signals:
    // "Nouveautés" of this tab also stops what the browser is loading.
    void browserStopRequested();

private:
    QWidget *buildLeft();
    QPushButton *button(const QString &caption, const QString &objectName, const QString &hint = {});
    void sortClicked(SheetSort sort);
    void searchClicked(const QString &text);
    void showSelection();
    void showManualEntry(bool open);
    void showUndo();
    void toggleCapturedText();
    void showCapturedButton(bool panelOpen);

    Workspace &m_ws;
    SheetSelection &m_selection;
    SheetListPane *m_pane = nullptr;
    SheetPanel *m_panel = nullptr;
    QPushButton *m_purge = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_restore = nullptr;
    SheetPrintButton *m_print = nullptr;
    QPushButton *m_capturedButton = nullptr;
    QPushButton *m_alertButton = nullptr;
    QPushButton *m_manual = nullptr;
    QPushButton *m_copyPicture = nullptr;
    SheetPicture *m_pictures = nullptr;
    QWidget *m_capturedPanel = nullptr;
    QPlainTextEdit *m_capturedText = nullptr;
    QString m_capturedCopy;
    ProductAlertDialog *m_alert = nullptr;
    QTabWidget *m_subTabs = nullptr;
};

} // namespace kerbo
