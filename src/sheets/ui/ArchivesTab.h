#pragma once
// The "Archives" tab: every deleted sheet, in a list beside the sheet panel or as a grid; an
// archived sheet can be brought back or deleted for good.
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace kerbo {

class RecordNavigator;
class SheetListPane;
class SheetPanel;
class SheetSelection;
class TableGrid;
class Workspace;
enum class SheetSort;

class ArchivesTab : public QWidget {
    Q_OBJECT
public:
    ArchivesTab(Workspace &ws, SheetSelection &selection, QWidget *parent = nullptr);
    SheetPanel *panel() const { return m_panel; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void toggleGrid();
    Workspace &m_ws;
    SheetSelection &m_selection;
    SheetListPane *m_pane = nullptr;
    QStackedWidget *m_views = nullptr;
    SheetPanel *m_panel = nullptr;
    TableGrid *m_grid = nullptr;
    RecordNavigator *m_navigator = nullptr;
    QPushButton *m_toggle = nullptr;
};

} // namespace kerbo
