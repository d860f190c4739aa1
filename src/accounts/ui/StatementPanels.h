#pragma once
// The four bank statement panels of the "Utilitaires" tab, in two sub-tabs "RIB" and "RIP":
// each offers the managed and the occasional accounts by name and prints the chosen one.
#include "accounts/BankStatement.h"

#include <QGroupBox>
#include <QTabWidget>

class QComboBox;
class QPushButton;

namespace kerbo {

class TableModel;
class Workspace;

class StatementPanel : public QGroupBox {
    Q_OBJECT
public:
    StatementPanel(Workspace &ws, StatementKind kind, TableModel &managed, TableModel &occasional,
                   QWidget *parent = nullptr);

    BankStatement &statement() { return m_statement; }

private:
    QComboBox *list(TableModel &model, const QString &objectName);
    void chosen(TableModel &model, QComboBox *list, QComboBox *other, int row);
    void showChoice(TableModel &model, QComboBox *list);

    Workspace &m_ws;
    BankStatement m_statement;
    QPushButton *m_print = nullptr;
};

class StatementPanels : public QTabWidget {
    Q_OBJECT
public:
    explicit StatementPanels(Workspace &ws, QWidget *parent = nullptr);
    StatementPanel *panel(StatementKind kind) const;

private:
    QList<StatementPanel *> m_panels;
};

} // namespace kerbo
