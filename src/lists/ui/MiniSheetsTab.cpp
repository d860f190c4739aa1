/*
 * Builds the Mini-fiches tab: a stacked area showing either a checkable choice list of candidate
 * products or a grid over the working list, above a tab widget that holds the MiniSheetsPage and
 * PersonalListPage sub-tabs. Both pages' load, uncheck and create buttons lead to the same three
 * slots, which forward to the one shared MiniSheetLists. Its candidatesChanged signal rebuilds the
 * choice list, and stateChanged chooses the stacked widget and refreshes both pages. A single
 * kColumns table gives the titles and widths for both views, and kRatingColumn marks the column
 * drawn centred.
 */
#include "MiniSheetsTab.h"

#include "MiniSheetsPage.h"
#include "PersonalListPage.h"
#include "lists/MiniSheets.h"
#include "store/Fields.h"
#include "store/ReportErrors.h"
#include "store/ui/TableGrid.h"
#include "workspace/Workspace.h"

#include <QHeaderView>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kerbo {

namespace {

// The grid's columns and the choice list's, in order: field, title, grid width, list width.
const struct {
    // Refers to one of the field name constants; the table's order is the column order in both the
    // choice list and the grid.
    const QString &field;
    const char *title;
    int gridWidth, listWidth;
} kColumns[] = {{field::ProductName, "Produits", 508, 524},
                {field::Department, "Rayon", 150, 153},
                {field::ClosingDate, "Date limite", 79, 81},
                {field::Rating, " Note", 40, 41},
                {field::Shops, "Enseigne", 173, 176}};
// Position of the rating entry in kColumns, used both as a choice-list column and as the grid's
// visual position.
constexpr int kRatingColumn = 3;

// The note is shown centred in its narrow column.
class CentredDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The base call fills the option from the index first; the alignment is set after it so that
    // the base call cannot overwrite it.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->displayAlignment = Qt::AlignCenter;
    }
};

} // namespace

// m_lists is created in the initializer list because buildListArea binds the grid to its working
// list.
MiniSheetsTab::MiniSheetsTab(Workspace &ws, LetterEditor &editor, QWidget *parent)
    : QWidget(parent), m_ws(ws), m_lists(new MiniSheetLists(ws, this))
{
    setObjectName(QStringLiteral("MiniSheetsTab"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(buildListArea(), 1);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControlMiniFiches"));
    m_miniSheets = new MiniSheetsPage(ws, *m_lists, m_pages);
    m_miniSheets->setObjectName(QStringLiteral("TabSheetMiniFiches"));
    m_personal = new PersonalListPage(ws, *m_lists, editor, m_pages);
    m_personal->setObjectName(QStringLiteral("TabSheetListePerso"));
    m_pages->addTab(m_miniSheets, QStringLiteral("Mini fiches"));
    m_pages->addTab(m_personal, QStringLiteral("Liste perso"));
    layout->addWidget(m_pages);

    // Each loop connects the same button of both sub-tabs to one slot, so either sub-tab acts on
    // the same lists.
    for (QPushButton *b : {m_miniSheets->loadButton(), m_personal->loadButton()})
        connect(b, &QPushButton::clicked, this, &MiniSheetsTab::loadCandidates);
    for (QPushButton *b : {m_miniSheets->uncheckButton(), m_personal->uncheckButton()})
        connect(b, &QPushButton::clicked, this, &MiniSheetsTab::uncheckAll);
    for (QPushButton *b : {m_miniSheets->createButton(), m_personal->createButton()})
        connect(b, &QPushButton::clicked, this, &MiniSheetsTab::createList);
    connect(m_lists, &MiniSheetLists::candidatesChanged, this, &MiniSheetsTab::fillChoiceList);
    connect(m_lists, &MiniSheetLists::stateChanged, this, &MiniSheetsTab::showState);
    // Puts the stacked area and the pages in the right state before any signal arrives.
    showState();
}

MiniSheetsTab::~MiniSheetsTab() = default;

QWidget *MiniSheetsTab::buildListArea()
{
    m_listArea = new QStackedWidget(this);
    m_choice = new QTreeWidget(m_listArea);
    m_choice->setObjectName(QStringLiteral("MaListe"));
    m_choice->setAccessibleName(QStringLiteral("Choix des produits"));
    m_choice->setRootIsDecorated(false);
    m_choice->setUniformRowHeights(true);
    m_choice->setColumnCount(int(std::size(kColumns)));
    QStringList titles;
    for (const auto &c : kColumns) titles << QString::fromUtf8(c.title);
    m_choice->setHeaderLabels(titles);
    for (int i = 0; i < int(std::size(kColumns)); ++i) m_choice->setColumnWidth(i, kColumns[i].listWidth);
    // Parented to the tree, so the delegate is destroyed along with it.
    m_choice->setItemDelegateForColumn(kRatingColumn, new CentredDelegate(m_choice));
    // itemChanged also fires for changes the code makes itself; choiceChanged filters these out
    // through m_filling.
    connect(m_choice, &QTreeWidget::itemChanged, this, &MiniSheetsTab::choiceChanged);

    m_grid = new TableGrid(m_ws.services().dialogs, m_listArea);
    m_grid->setObjectName(QStringLiteral("DBGridFiches"));
    m_grid->setAccessibleName(QStringLiteral("Liste des mini-fiches"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setTable(&m_lists->workingList());
    // Titles are set by field name, so they hold whichever logical column each field ends up in.
    for (const auto &c : kColumns) m_grid->tableModel()->setTitle(c.field, QString::fromUtf8(c.title));
    // A model reset can rebuild the columns, so hiding, order and widths are applied again after
    // each reset.
    connect(m_grid->tableModel(), &QAbstractItemModel::modelReset, this, &MiniSheetsTab::showColumns);
    showColumns();

    // The choice list and the grid are the stack's only two pages; showState switches between them
    // by widget, not by index.
    m_listArea->addWidget(m_choice);
    m_listArea->addWidget(m_grid);
    return m_listArea;
}

// Hides every model column, then reveals only the kColumns fields, moving each to visual position
// i. For example, if the rating field's logical column is 7, it is unhidden, moved to visual
// position 3 and sized 40 wide. A field the model lacks is skipped, and its position is taken by
// the next one moved there.
void MiniSheetsTab::showColumns()
{
    TableModel *model = m_grid->tableModel();
    QHeaderView *header = m_grid->horizontalHeader();
    for (int c = 0; c < model->columnCount(); ++c) header->setSectionHidden(c, true);
    for (int i = 0; i < int(std::size(kColumns)); ++i) {
        const int logical = model->column(kColumns[i].field);
        if (logical < 0) continue;
        header->setSectionHidden(logical, false);
        header->moveSection(header->visualIndex(logical), i);
        header->resizeSection(logical, kColumns[i].gridWidth);
        // The check stops repeated resets from creating a new delegate each time.
        if (i == kRatingColumn && !m_grid->itemDelegateForColumn(logical))
            m_grid->setItemDelegateForColumn(logical, new CentredDelegate(m_grid));
    }
}

// m_filling is held for the whole rebuild so that no itemChanged raised meanwhile is forwarded as
// a user's tick. Rows are added in the order of candidates(), which keeps each row index equal to
// its candidate index.
void MiniSheetsTab::fillChoiceList()
{
    m_filling = true;
    m_choice->clear();
    QList<QTreeWidgetItem *> items;
    const QList<MiniSheetCandidate> &lines = m_lists->candidates();
    items.reserve(lines.size());
    for (const MiniSheetCandidate &c : lines) {
        // Values go in kColumns order, and the check box sits in column 0.
        auto *item = new QTreeWidgetItem({c.name, c.department, c.closingDate, c.rating, c.shops});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, c.checked ? Qt::Checked : Qt::Unchecked);
        items << item;
    }
    m_choice->addTopLevelItems(items);
    m_filling = false;
}

void MiniSheetsTab::choiceChanged(QTreeWidgetItem *item, int column)
{
    // Only the check state in column 0 means anything; changes in other columns are ignored.
    if (m_filling || column != 0) return;
    // The row index is passed as the candidate index, which holds while rows keep the order
    // fillChoiceList gave them.
    m_lists->setChecked(m_choice->indexOfTopLevelItem(item), item->checkState(0) == Qt::Checked);
}

void MiniSheetsTab::showState()
{
    // The cast gives both branches of the conditional one type.
    m_listArea->setCurrentWidget(m_lists->choosing() ? static_cast<QWidget *>(m_choice) : m_grid);
    m_miniSheets->showState();
    m_personal->showState();
}

void MiniSheetsTab::enterTab()
{
    m_miniSheets->enterTab();
    m_lists->enterTab();
    m_personal->loadChoice();
}

void MiniSheetsTab::loadCandidates()
{
    // Any error from loading is shown through the workspace dialogs instead of leaving the slot.
    runReportingErrors(m_ws.services().dialogs, [&] { m_lists->loadCandidates(); });
}

void MiniSheetsTab::uncheckAll()
{
    m_lists->uncheckAll();
}

void MiniSheetsTab::createList()
{
    runReportingErrors(m_ws.services().dialogs, [&] { m_lists->createList(); });
}

} // namespace kerbo
