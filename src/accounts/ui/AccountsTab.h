#pragma once
// Content of the "Comptes" tab: the grids of managed and occasional accounts with their
// navigators, "  Renuméroter", and the four buttons opening the entry windows. A click on a
// grid row opens the change window on it.
#include <QWidget>

class QPushButton;

namespace kerbo {

class AccountChangeDialog;
class AccountEntryDialog;
class RecordNavigator;
class Table;
class TableGrid;
class Workspace;

class AccountsTab : public QWidget {
    Q_OBJECT
public:
    explicit AccountsTab(Workspace &ws, QWidget *parent = nullptr);

    AccountEntryDialog *simpleEntry() const { return m_simple; }
    AccountEntryDialog *internationalEntry() const { return m_international; }
    AccountChangeDialog *changeWindow() const { return m_change; }

private:
    QWidget *buildLists();
    QWidget *buildEntryButtons();
    TableGrid *grid(Table &table, const QString &objectName, const QString &hint);
    void showColumns(TableGrid *grid);
    QPushButton *button(const QString &caption, const QString &objectName, const QString &hint);

    Workspace &m_ws;
    AccountEntryDialog *m_simple;
    AccountEntryDialog *m_international;
    AccountChangeDialog *m_change;
};

} // namespace kerbo
