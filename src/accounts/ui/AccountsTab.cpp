/*
 * Builds the accounts tab: two read-only grids over the workspace's Comptes and ComptesOcas
 * tables, each with a navigator, plus a renumber button and four buttons that open new-account
 * windows. The constructor creates the three dialogs once, and they are reused. A click or Return
 * on a grid row moves the table to that row and opens the change window on it. showColumns limits
 * both grids to kColumns, in that order, and runs again whenever a grid's model resets.
 */
#include "AccountsTab.h"

#include "AccountChangeDialog.h"
#include "AccountEntryDialog.h"
#include "accounts/Accounts.h"
#include "store/Fields.h"
#include "store/ReportErrors.h"
#include "store/ui/TableGrid.h"
#include "workspace/Workspace.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kerbo {

namespace {
// The columns both grids show, in this order (the first fields of an account).
const QStringList kColumns{field::AccountNumber, field::Name,        field::Title,       field::Initials,
                           field::address(1),    field::Town,        field::AccountCount, field::Bank,
                           field::BankCode,      field::BranchCode,  field::BankAccount, field::RibKey,
                           field::Bank2,         field::address(2),  field::SpecialNumber};
} // namespace

// All three dialogs are children of the tab and are reused for every click, so one dialog keeps
// its state between openings.
AccountsTab::AccountsTab(Workspace &ws, QWidget *parent)
    : QWidget(parent), m_ws(ws), m_simple(new AccountEntryDialog(ws, false, this)),
      m_international(new AccountEntryDialog(ws, true, this)), m_change(new AccountChangeDialog(ws, this))
{
    setObjectName(QStringLiteral("AccountsTab"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(buildLists(), 1);
    layout->addWidget(buildEntryButtons());
}

QWidget *AccountsTab::buildLists()
{
    auto *lists = new QGroupBox(QStringLiteral("Listes des comptes"), this);
    lists->setObjectName(QStringLiteral("GroupBoxListes"));
    auto *layout = new QVBoxLayout(lists);
    // Each entry pairs one of the workspace's tables, held by reference, with its caption, object
    // names and hint.
    const struct {
        Table &table;
        const char *caption, *grid, *navigator, *hint;
    } grids[] = {{m_ws.comptes(), "Table des comptes gérés :", "GridComptes", "NavigatorComptes",
                  "Cliquez sur un compte pour le modifier"},
                 {m_ws.comptesOcas(), " Table des comptes occasionnels :", "GridComptesOcas", "NavigatorComptesOcas",
                  "Cliquez sur un compte pour le modifie"}};
    for (const auto &g : grids) {
        auto *caption = new QLabel(QString::fromUtf8(g.caption), lists);
        layout->addWidget(caption);
        auto *navigator = new RecordNavigator(m_ws.services().dialogs, lists);
        navigator->setObjectName(QString::fromLatin1(g.navigator));
        navigator->setTable(&g.table);
        // An account is added through an entry window, which fills every field; a blank row
        // inserted here could not even be typed into (the grid is read-only).
        if (auto *insert = navigator->findChild<QToolButton *>(QStringLiteral("Insert"))) insert->hide();
        layout->addWidget(navigator);
        TableGrid *view = grid(g.table, QString::fromLatin1(g.grid), QString::fromUtf8(g.hint));
        layout->addWidget(view, 1);
        // A grid does not take its name from a buddy label: it is given the caption above it.
        caption->setBuddy(view);
        // For example, " Table des comptes occasionnels :" trims to "Table des comptes
        // occasionnels :", then loses the colon and the trailing space.
        QString name = caption->text().trimmed();
        if (name.endsWith(QLatin1Char(':'))) name = name.chopped(1).trimmed();
        view->setAccessibleName(name);
    }
    // Renumbering applies to Comptes only, never to ComptesOcas; it runs inside runReportingErrors
    // with the workspace's dialogs service.
    auto *renumber = button(QStringLiteral("  Renuméroter"), QStringLiteral("BoutonRenumeroter"), QString());
    connect(renumber, &QPushButton::clicked, this, [this] {
        runReportingErrors(m_ws.services().dialogs, [&] { renumberAccounts(m_ws.comptes()); });
    });
    auto *row = new QHBoxLayout;
    row->addWidget(renumber);
    row->addStretch();
    layout->addLayout(row);
    return lists;
}

TableGrid *AccountsTab::grid(Table &table, const QString &objectName, const QString &hint)
{
    auto *g = new TableGrid(m_ws.services().dialogs, this);
    g->setObjectName(objectName);
    g->setToolTip(hint);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setTable(&table);
    showColumns(g);
    // A reset can bring a different set of columns, so hiding and ordering are applied again.
    connect(g->tableModel(), &QAbstractItemModel::modelReset, g, [this, g] { showColumns(g); });
    auto openChange = [this, g, &table](const QModelIndex &index) {
        if (m_change->isVisible()) return; // the second click of a double click
        g->tableModel()->setCurrentRow(index.row());
        // Setting the row may not move the table; the change window opens only when the table's
        // current record is the clicked row.
        if (table.recNo() == index.row()) m_change->showOn(table);
    };
    connect(g, &QAbstractItemView::clicked, this, openChange);
    connect(g, &QAbstractItemView::activated, this, openChange); // Return on a row, for the keyboard
    return g;
}

void AccountsTab::showColumns(TableGrid *grid)
{
    TableModel *model = grid->tableModel();
    QHeaderView *header = grid->horizontalHeader();
    for (int c = 0; c < model->columnCount(); ++c) {
        const QString field = model->headerData(c, Qt::Horizontal).toString();
        // Columns are matched by header text, ignoring case, and every column not in kColumns is
        // hidden.
        header->setSectionHidden(c, !kColumns.contains(field, Qt::CaseInsensitive));
    }
    // Show them in the listed order whatever the file's order.
    for (int i = 0; i < kColumns.size(); ++i) {
        // A listed field the table lacks gives -1 and is skipped, so later fields move up one
        // place. For example, AccountNumber at logical 3 moves to visual 0, then Name moves to
        // visual 1.
        const int logical = model->column(kColumns[i]);
        if (logical >= 0) header->moveSection(header->visualIndex(logical), i);
    }
}

QPushButton *AccountsTab::button(const QString &caption, const QString &objectName, const QString &hint)
{
    auto *b = new QPushButton(caption, this);
    b->setObjectName(objectName);
    // An empty hint leaves the button without a tool tip.
    if (!hint.isEmpty()) b->setToolTip(hint);
    return b;
}

QWidget *AccountsTab::buildEntryButtons()
{
    auto *entry = new QGroupBox(QStringLiteral("Saisie des comptes"), this);
    entry->setObjectName(QStringLiteral("GroupBoxSaisie"));
    auto *layout = new QHBoxLayout(entry);
    const struct {
        const char *caption, *name, *hint;
        EntryVariant variant;
    } buttons[] = {
        {"Nouveau RIP simple", "BitBtn81", "Crée un nouveau RIP simple", EntryVariant::RipSimple},
        {"Nouveau RIB simple", "BitBtn1", "Crée un nouveau RIB simple", EntryVariant::RibSimple},
        {"Nouveau RIP international", "BitBtn2", "Crée un nouveau RIP international", EntryVariant::RipInternational},
        {"Nouveau RIB international", "BitBtn3", "Crée un nouveau RIB international", EntryVariant::RibInternational},
    };
    for (const auto &b : buttons) {
        QPushButton *push = button(QString::fromUtf8(b.caption), QString::fromLatin1(b.name), QString::fromUtf8(b.hint));
        const EntryVariant variant = b.variant;
        // Both simple variants share one window and both international variants share the other;
        // showFor tells the window which variant to prepare.
        AccountEntryDialog *dialog = variant == EntryVariant::RipSimple || variant == EntryVariant::RibSimple
                                         ? m_simple
                                         : m_international;
        // variant is copied into the lambda, and the dialog is the connection's context, so the
        // connection ends with the dialog.
        connect(push, &QPushButton::clicked, dialog, [dialog, variant] { dialog->showFor(variant); });
        layout->addWidget(push);
    }
    layout->addStretch();
    return entry;
}

} // namespace kerbo
