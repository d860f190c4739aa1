#pragma once
// The "Mini fiches" sub-tab: the list's buttons and count line, the sort orders "Triés par", the
// product filter "Filtrer les produits", the shop selection "Selectionner l'enseigne" and the
// preview "Aperçu mini-fiches". Every click goes to MiniSheetLists; this page only shows its
// state.
#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace kerbo {

class MiniSheetLists;
class MiniSheetPreview;
class Workspace;

class MiniSheetsPage : public QWidget {
    Q_OBJECT
public:
    MiniSheetsPage(Workspace &ws, MiniSheetLists &lists, QWidget *parent = nullptr);

    QPushButton *loadButton() const { return m_load; }
    QPushButton *uncheckButton() const { return m_uncheck; }
    QPushButton *createButton() const { return m_create; }

    void enterTab();  // the filter's date is today's
    void showState(); // buttons, panels and count line as the lists' state says

private:
    QWidget *buildButtons();
    QGroupBox *buildSort();
    QGroupBox *buildFilter();
    QGroupBox *buildShop();
    void applyFilter();
    void cancelFilter();
    void selectShop();
    void cancelShopSelection();
    void print();
    // The filter's inputs as "Annuler" and the shop cancel leave them.
    void clearInputs(bool textsToo);

    Workspace &m_ws;
    MiniSheetLists &m_lists;
    QPushButton *m_load = nullptr, *m_uncheck = nullptr, *m_create = nullptr, *m_print = nullptr;
    QLineEdit *m_count = nullptr;
    QButtonGroup *m_sorts = nullptr;
    QList<QWidget *> m_sortFilterControls; // enabled and disabled together
    QCheckBox *m_byDepartment = nullptr, *m_byDate = nullptr, *m_byRating = nullptr;
    QLineEdit *m_department = nullptr, *m_rating = nullptr, *m_shop = nullptr;
    QDateEdit *m_date = nullptr;
    QPushButton *m_filter = nullptr, *m_cancelFilter = nullptr;
    QToolButton *m_selectShop = nullptr, *m_cancelShop = nullptr;
    MiniSheetPreview *m_preview = nullptr;
};

} // namespace kerbo
