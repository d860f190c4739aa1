#pragma once
// The "Mini-fiches" tab: the choice list `MaListe` and the list grid `DBGridFiches` sharing one
// place above two sub-tabs, "Mini fiches" (sorting, filtering, shop selection, preview and
// print) and "Liste perso" (the personal list). Both sub-tabs carry "Charger les produits",
// "Tout décocher" and "Créer liste", bound to the one MiniSheetLists.
#include <QWidget>

class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace kerbo {

class LetterEditor;
class MiniSheetLists;
class MiniSheetsPage;
class PersonalListPage;
class TableGrid;
class Workspace;

class MiniSheetsTab : public QWidget {
    Q_OBJECT
public:
    MiniSheetsTab(Workspace &ws, LetterEditor &editor, QWidget *parent = nullptr);
    ~MiniSheetsTab() override;

    MiniSheetLists &lists() { return *m_lists; }
    // Showing the tab: today's date in the filter, sorting and filtering off until the next
    // list, the saved column choice ticked again.
    void enterTab();

private:
    QWidget *buildListArea();
    void fillChoiceList();
    void choiceChanged(QTreeWidgetItem *item, int column);
    void showColumns();
    void showState();
    // The three buttons both sub-tabs carry.
    void loadCandidates();
    void uncheckAll();
    void createList();

    Workspace &m_ws;
    MiniSheetLists *m_lists = nullptr;
    QStackedWidget *m_listArea = nullptr;
    QTreeWidget *m_choice = nullptr;
    TableGrid *m_grid = nullptr;
    QTabWidget *m_pages = nullptr;
    MiniSheetsPage *m_miniSheets = nullptr;
    PersonalListPage *m_personal = nullptr;
    bool m_filling = false;
};

} // namespace kerbo
