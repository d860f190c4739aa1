/*
 * Builds the bank statement tab: a tab widget with two pages, each holding two group boxes, one
 * per StatementKind. The tab widget creates one TableModel per account table and hands both to all
 * four panels, so each panel keeps its choice in its own BankStatement rather than in the shared
 * model. Picking a row in either list records that table in the statement, clears the other list
 * and enables the print button, which prints through the statement. After a model reset, each list
 * is set back to the position its own statement reports.
 */
#include "StatementPanels.h"

#include "store/Fields.h"
#include "store/TableModel.h"
#include "workspace/Workspace.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace kerbo {

namespace {

// The caption, then the object names given to the two lists and to the print button; the panel
// itself is named after the print button.
struct PanelNames {
    const char *caption, *managedList, *occasionalList, *printButton;
};

PanelNames namesOf(StatementKind kind)
{
    switch (kind) {
    case StatementKind::RibSimple:
        return {"Impression des RIB simples", "DBLookupComboBox5", "DBLookupComboBox6", "BitBtn37"};
    case StatementKind::RibInternational:
        return {"Impression des RIB internationaux", "DBLookupComboBox9", "DBLookupComboBox10", "BitBtn83"};
    case StatementKind::RipSimple:
        return {"Impression des RIP simples", "DBLookupComboBox1", "DBLookupComboBox2", "BitBtn6"};
    case StatementKind::RipInternational:
        return {"Impression des RIP internationaux", "DBLookupComboBox7", "DBLookupComboBox8", "BitBtn82"};
    }
    // Reached only for a value outside the four cases; the panel then gets an empty title and
    // empty object names.
    return {"", "", "", ""};
}

} // namespace

StatementPanel::StatementPanel(Workspace &ws, StatementKind kind, TableModel &managed, TableModel &occasional,
                               QWidget *parent)
    : QGroupBox(parent), m_ws(ws), m_statement(ws, kind)
{
    const PanelNames names = namesOf(kind);
    setTitle(QString::fromUtf8(names.caption));
    // For RibSimple this names the group box PanelBitBtn37.
    setObjectName(QStringLiteral("Panel") + QString::fromLatin1(names.printButton));
    QComboBox *managedList = list(managed, QString::fromLatin1(names.managedList));
    QComboBox *occasionalList = list(occasional, QString::fromLatin1(names.occasionalList));
    m_print = new QPushButton(QStringLiteral("Imprimer"), this);
    m_print->setObjectName(QString::fromLatin1(names.printButton));
    // Nothing is chosen yet, so printing stays off until chosen() succeeds once.
    m_print->setEnabled(false);

    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("Table comptes :"), managedList);
    form->addRow(QStringLiteral("Table comptes occasionnels :"), occasionalList);
    form->addRow(QString(), m_print);

    // The same chosen() serves both lists with the roles swapped: first the list that was clicked,
    // then the one to clear.
    connect(managedList, &QComboBox::activated, this,
            [this, managedList, occasionalList, &managed](int row) { chosen(managed, managedList, occasionalList, row); });
    connect(occasionalList, &QComboBox::activated, this,
            [this, managedList, occasionalList, &occasional](int row) { chosen(occasional, occasionalList, managedList, row); });
    connect(m_print, &QPushButton::clicked, this, [this] { m_statement.print(); });
}

QComboBox *StatementPanel::list(TableModel &model, const QString &objectName)
{
    auto *combo = new QComboBox(this);
    combo->setObjectName(objectName);
    combo->setModel(&model);
    // A negative column for the name field is clamped to the first column.
    combo->setModelColumn(qMax(0, model.column(field::Name)));
    // An index of -1 leaves the list blank instead of showing the model's first row.
    combo->setCurrentIndex(-1);
    // The table's rows are read again after every change: keep showing this panel's choice.
    connect(&model, &QAbstractItemModel::modelReset, combo, [this, &model, combo] { showChoice(model, combo); });
    return combo;
}

void StatementPanel::chosen(TableModel &model, QComboBox *list, QComboBox *other, int row)
{
    model.setCurrentRow(row);
    if (model.currentRow() != row) return; // the table refused to move (told by the model)
    m_statement.choose(model.table());
    {
        // Clearing the other list must not emit its index signals; the blocker lasts until the
        // closing brace.
        const QSignalBlocker quiet(other);
        other->setCurrentIndex(-1);
    }
    list->setCurrentIndex(row);
    m_print->setEnabled(true); // stays enabled for the run
}

void StatementPanel::showChoice(TableModel &model, QComboBox *list)
{
    const QSignalBlocker quiet(list);
    // The position comes from this panel's statement, not from the model's current row, because
    // all four panels share each model.
    list->setCurrentIndex(m_statement.chosenPosition(model.table()));
}

StatementPanels::StatementPanels(Workspace &ws, QWidget *parent) : QTabWidget(parent)
{
    setObjectName(QStringLiteral("PageControlReleves"));
    auto *managed = new TableModel(ws.comptes(), this);
    auto *occasional = new TableModel(ws.comptesOcas(), this);
    const QList<QPair<QString, QList<StatementKind>>> pages{
        {QStringLiteral("RIB"), {StatementKind::RibSimple, StatementKind::RibInternational}},
        {QStringLiteral("RIP"), {StatementKind::RipSimple, StatementKind::RipInternational}}};
    for (const auto &[title, kinds] : pages) {
        auto *page = new QWidget(this);
        auto *layout = new QHBoxLayout(page);
        for (StatementKind kind : kinds) {
            auto *panel = new StatementPanel(ws, kind, *managed, *occasional, page);
            layout->addWidget(panel);
            m_panels << panel;
        }
        addTab(page, title);
    }
}

// Linear search over the panels; returns nullptr when no panel has that kind.
StatementPanel *StatementPanels::panel(StatementKind kind) const
{
    for (StatementPanel *p : m_panels)
        if (p->statement().kind() == kind) return p;
    return nullptr;
}

} // namespace kerbo
