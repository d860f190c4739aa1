/*
 * Builds the refunds tab over one Ledger: a TableGrid on the ledger's table, the filter, sort,
 * totals and archive panels, a bar chart of the totals and a RefundsWindow, all at fixed
 * geometries. The controls feed Ledger calls (criteria() into applyFilter and archiveClaim,
 * sortBy, storeGridEdit), and results come back through Ledger's totalsChanged to showTotals and
 * through OverdueClaims' countChanged to the tab caption and a grid repaint. Several Ledger calls
 * run inside runReportingErrors with the workspace's dialogs. A grid click opens the refunds
 * window, or edits the cell in place when Control was pressed, which the event filter tracks in
 * m_inlineEdit and m_pressInPlace. Each non-spontaneous show resets the date pickers, reloads the
 * account list and recounts overdue claims.
 */
#include "RefundsTab.h"

#include "RefundsWindow.h"
#include "common/Locale.h"
#include "letters/ui/LetterEditor.h"
#include "refunds/Reminder.h"
#include "store/Fields.h"
#include "store/ReportErrors.h"
#include "store/Table.h"
#include "store/ui/TableGrid.h"
#include "workspace/Workspace.h"

#include <QAction>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QValueAxis>
#include <QVBoxLayout>
#include <functional>

namespace kerbo {

namespace {

// The columns of the grid, in order: field and title.
const struct {
    // field is the table's column name as TableModel::column looks it up; title is the header
    // text, decoded as UTF-8. showColumns also lays the columns out in this array's order.
    const char *field, *title;
} kColumns[] = {{"TyOffre", "Type"},         {"NomProduit", "Produit"},          {"DateEnvoi", "Date d'envoi"},
                {"Nom", "Compte"},           {"MontantPrevu", "Mt Prevu"},       {"DateRembours", "Date Rembours"},
                {"MontantReel", "Mt Réel"},  {"DateRelance", "Date relance"}};

// Overdue claims stand out in the grid: their cells are painted in the overdue colour.
class OverdueRows : public QStyledItemDelegate {
public:
    // The delegate belongs to parent and asks colourOf for the row of each cell it paints.
    OverdueRows(std::function<QColor(int)> colourOf, QObject *parent)
        : QStyledItemDelegate(parent), m_colourOf(std::move(colourOf))
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Worked out again for every painted cell, so a row's colour follows the current data
        // whenever the viewport repaints.
        const QColor colour = m_colourOf(index.row());
        // An invalid colour leaves the background the base style set.
        if (colour.isValid()) option->backgroundBrush = colour;
    }

private:
    std::function<QColor(int)> m_colourOf;
};

// TForm5 as the text runs see it.
class EditorPort : public ArchiveEditorPort {
public:
    // Forwards each ArchiveEditorPort call to the LetterEditor it refers to; that editor must
    // outlive the port, which the tab owns through m_editorPort.
    explicit EditorPort(LetterEditor &editor) : m_editor(editor) {}
    QTextDocument &archiveDocument() override { return *m_editor.document(); }
    void prepareDocument(const QString &folder, const QString &path) override { m_editor.prepareDocument(folder, path); }
    void setSelectorFont(const QString &family, int size) override { m_editor.setSelectorFont(family, size); }
    EditorResult showModal() override { return m_editor.showModal(); }

private:
    LetterEditor &m_editor;
};

// The chart changes size on a double click.
class ChartView : public QChartView {
public:
    // onDoubleClick replaces QChartView's own double-click handling.
    ChartView(QChart *chart, std::function<void()> onDoubleClick, QWidget *parent)
        : QChartView(chart, parent), m_onDoubleClick(std::move(onDoubleClick))
    {
    }

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        // Accepted and not passed to QChartView, so the base handler never runs.
        event->accept();
        m_onDoubleClick();
    }

private:
    std::function<void()> m_onDoubleClick;
};

// Each set holds at most one value: the old one is removed first, and an empty optional leaves the
// set empty so no bar is drawn for a missing total.
void setBar(QBarSet *set, const std::optional<double> &value)
{
    if (set->count() > 0) set->remove(0, set->count());
    if (value) set->append(*value);
}

} // namespace

// Fixed geometries in tab coordinates; toggleChartSize tells them apart by height alone, 130
// against 390.
QRect RefundsTab::smallChart() { return QRect(634, 490, 230, 130); }
QRect RefundsTab::largeChart() { return QRect(128, 230, 740, 390); }

RefundsTab::RefundsTab(Workspace &ws, LetterEditor &editor, QWidget *parent)
    : QWidget(parent), m_ws(ws), m_letterEditor(editor), m_editorPort(std::make_unique<EditorPort>(editor))
{
    setObjectName(QStringLiteral("RefundsTab"));
    setMinimumSize(1020, 640);
    // Created before buildGrid, which binds the grid to m_ledger->table(), and before the window,
    // which takes the ledger.
    m_ledger = new Ledger(ws, this);
    connect(m_ledger, &Ledger::totalsChanged, this, &RefundsTab::showTotals);
    // The caption and the row colours both depend on which claims are late, so a new count redoes
    // both.
    connect(&m_ledger->overdue(), &OverdueClaims::countChanged, this, [this] {
        emit tabTitleChanged(m_ledger->overdue().tabTitle());
        m_grid->viewport()->update();
    });

    // Placed as the form was drawn: the large chart covers the grid's lower part and the panels.
    buildGrid();
    m_grid->setGeometry(8, 8, 1004, 300);
    buildFilterPanel()->setGeometry(8, 316, 420, 306);
    buildSortPanel()->setGeometry(436, 316, 190, 210);
    buildTotalsPanel()->setGeometry(634, 316, 230, 80);
    auto *remind = new QPushButton(QStringLiteral("Relance"), this);
    remind->setObjectName(QStringLiteral("BoutonRelance"));
    remind->setToolTip(QStringLiteral("Ecrit une lettre de relance pour le remboursement sélectionné"));
    remind->setGeometry(634, 404, 230, 30);
    connect(remind, &QPushButton::clicked, this, &RefundsTab::remindCurrentClaim);
    buildWorkbookPanel()->setGeometry(872, 316, 140, 160);
    buildTextPanel()->setGeometry(872, 480, 140, 160);
    // Built after the grid and the panels, so as a later sibling it is stacked above the parts the
    // large size covers.
    buildChart()->setGeometry(smallChart());

    // The window gets the grid's model, whose current row gridClicked sets before the window is
    // shown.
    m_window = new RefundsWindow(*m_ledger, *m_grid->tableModel(), this);
    // Archiving from the window goes through the tab so the ledger gets the filter panel's present
    // criteria and any bounds it empties are shown back.
    m_window->setArchive([this](const RefundFields &f, const QDate &d) { return archiveFromWindow(f, d); });
    // Fills the total labels and bars once before any totalsChanged arrives.
    showTotals();
}

RefundsTab::~RefundsTab() = default;

void RefundsTab::buildGrid()
{
    m_grid = new TableGrid(m_ws.services().dialogs, this);
    m_grid->setObjectName(QStringLiteral("GridRembours"));
    m_grid->setAccessibleName(QStringLiteral("Remboursements"));
    m_grid->setToolTip(
        QStringLiteral("Pour modifier une valeur, appuyez sur la touche CTRL et cliquez , puis clic droit pour valider"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers); // in place only after Control
    m_grid->setTable(&m_ledger->table());
    for (const auto &c : kColumns) m_grid->tableModel()->setTitle(QLatin1String(c.field), QString::fromUtf8(c.title));
    showColumns();
    // A model reset may bring a different column set or order, so visibility and order are laid
    // out again each time.
    connect(m_grid->tableModel(), &QAbstractItemModel::modelReset, this, &RefundsTab::showColumns);
    // m_pressInPlace is taken at the press: by the time clicked arrives, a move to another column
    // may already have cleared m_inlineEdit.
    connect(m_grid, &QAbstractItemView::clicked, this,
            [this](const QModelIndex &index) { gridClicked(index, m_pressInPlace); });
    // Moving to another column ends the in-place mode that pressing Control began.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentColumnChanged, this,
            [this] { m_inlineEdit = false; });
    // Key presses reach the grid itself and mouse presses reach its viewport, hence a filter on
    // each.
    m_grid->installEventFilter(this);
    m_grid->viewport()->installEventFilter(this);

    auto *storeFields = new QAction(QStringLiteral("Valider la saisie"), m_grid);
    storeFields->setObjectName(QStringLiteral("ValiderLaSaisie"));
    connect(storeFields, &QAction::triggered, this, &RefundsTab::storeGridEdit);
    m_grid->addAction(storeFields);
    auto *remind = new QAction(QStringLiteral("Relance"), m_grid);
    remind->setObjectName(QStringLiteral("ActionRelance"));
    connect(remind, &QAction::triggered, this, &RefundsTab::remindCurrentClaim);
    m_grid->addAction(remind);
    // Parented to the grid; rowColour decides the background of each painted row.
    m_grid->setItemDelegate(new OverdueRows([this](int row) { return rowColour(row); }, m_grid));
    // The grid's actions form its right-click menu, so storing an edit is the right click the
    // grid's tooltip describes.
    m_grid->setContextMenuPolicy(Qt::ActionsContextMenu);
}

// Hides every model column, then shows the kColumns fields in kColumns order; a field the table
// lacks is skipped and leaves no gap in the visual positions.
void RefundsTab::showColumns()
{
    TableModel *model = m_grid->tableModel();
    QHeaderView *header = m_grid->horizontalHeader();
    for (int c = 0; c < model->columnCount(); ++c) header->setSectionHidden(c, true);
    int visual = 0;
    for (const auto &c : kColumns) {
        const int logical = model->column(QLatin1String(c.field));
        if (logical < 0) continue;
        header->setSectionHidden(logical, false);
        // The visual index is read afresh each time because earlier moves shift it; e.g. with
        // TyOffre at logical 3 and NomProduit at logical 1, TyOffre goes to visual 0, then
        // NomProduit's current visual index is looked up and moved to 1.
        header->moveSection(header->visualIndex(logical), visual++);
    }
    header->resizeSection(model->column(field::ProductName), 360);
    header->resizeSection(model->column(field::RefundDate), 110);
}

QWidget *RefundsTab::buildFilterPanel()
{
    auto *panel = new QGroupBox(QStringLiteral("Filtrer les remboursements"), this);
    panel->setObjectName(QStringLiteral("PanelFiltre"));
    auto *grid = new QGridLayout(panel);
    int row = 0;
    // check puts a tick box in column 0 of the current row without advancing it; the control then
    // put in column 1 advances row, so each criterion takes one grid row.
    auto check = [&](const char *name, const QString &caption) {
        auto *box = new QCheckBox(caption, panel);
        box->setObjectName(QLatin1String(name));
        grid->addWidget(box, row, 0);
        return box;
    };
    // The tick box carries the criterion's label; its control is announced by the same words.
    auto named = [](QWidget *control, const char *name, QCheckBox *box) {
        control->setObjectName(QLatin1String(name));
        QString label = box->text();
        // e.g. "Date d'envoi:" is announced as "Date d'envoi".
        if (label.endsWith(QLatin1Char(':'))) label.chop(1);
        control->setAccessibleName(label.trimmed());
    };
    auto picker = [&](const char *name, QCheckBox *box) {
        auto *p = new QDateEdit(panel);
        p->setCalendarPopup(true);
        p->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        named(p, name, box);
        grid->addWidget(p, row++, 1);
        return p;
    };

    m_checkDate = check("CheckBoxDate", QStringLiteral("Date d'envoi:"));
    m_sentDate = picker("PickerDateEnvoi", m_checkDate);
    m_checkAccount = check("CheckBoxNom", QStringLiteral("Compte:"));
    m_account = new QComboBox(panel);
    named(m_account, "ComboCompte", m_checkAccount);
    grid->addWidget(m_account, row++, 1);
    m_checkType = check("CheckBoxType", QStringLiteral("Type d'offre:"));
    m_type = new QComboBox(panel);
    // Editable so a type other than the three listed can be typed; index -1 starts it with no
    // choice.
    m_type->setEditable(true);
    m_type->addItems({QStringLiteral("ODR"), QStringLiteral("SOR"), QStringLiteral("PAR")});
    m_type->setCurrentIndex(-1);
    named(m_type, "ComboTyOffre", m_checkType);
    grid->addWidget(m_type, row++, 1);
    m_checkDate2 = check("CheckBoxDate2", QStringLiteral("Date rembours:"));
    m_refundDate = picker("PickerDateRembours", m_checkDate2);

    // Puts a Mini and a Maxi edit on one row for the box's criterion and stores them in the tab's
    // members through the reference parameters; each label is its edit's buddy, so its mnemonic
    // reaches the edit.
    auto bounds = [&](QCheckBox *box, const char *mini, const char *maxi, QLineEdit *&miniEdit, QLineEdit *&maxiEdit) {
        auto *line = new QHBoxLayout;
        for (auto [name, caption, edit] : {std::tuple{mini, "Mini", &miniEdit}, std::tuple{maxi, "Maxi", &maxiEdit}}) {
            auto *label = new QLabel(QLatin1String(caption), panel);
            *edit = new QLineEdit(panel);
            (*edit)->setObjectName(QLatin1String(name));
            (*edit)->setAccessibleDescription(box->text() + QLatin1Char(' ') + QLatin1String(caption));
            label->setBuddy(*edit);
            line->addWidget(label);
            line->addWidget(*edit);
            // The lambda keeps the widget pointer itself, not the loop's pointer to the member.
            QLineEdit *e = *edit;
            // Leaving a bound with something in it switches its criterion on.
            connect(e, &QLineEdit::editingFinished, box, [e, box] {
                // An emptied bound does not untick the criterion.
                if (!e->text().isEmpty()) box->setChecked(true);
            });
        }
        grid->addLayout(line, row++, 1);
    };
    m_checkExpected = check("CheckBoxmontant1", QStringLiteral("Montant prévu:"));
    bounds(m_checkExpected, "Edit3", "Edit5", m_expectedMin, m_expectedMax);
    m_checkReceived = check("CheckBoxMontant2", QStringLiteral("Montant réel :"));
    bounds(m_checkReceived, "Edit6", "Edit7", m_receivedMin, m_receivedMax);
    // Claims waiting longer than the reminder delay, with the other criteria.
    m_checkOverdue = check("CheckBoxRetard", QStringLiteral("En retard"));
    m_checkOverdue->setToolTip(QStringLiteral("Remboursements non reçus dont le délai de relance est dépassé"));
    // check leaves row where it was, so this moves past the overdue box and the Filtrer button
    // goes on the row below it.
    ++row;

    // The user's own changes tick their criterion; the tab's resets are made with signals blocked.
    connect(m_sentDate, &QDateEdit::dateChanged, m_checkDate, [this] { m_checkDate->setChecked(true); });
    // activated comes only from the user's choice, never from the clear and refill in
    // fillAccounts.
    connect(m_account, &QComboBox::activated, m_checkAccount, [this] { m_checkAccount->setChecked(true); });
    connect(m_type, &QComboBox::activated, m_checkType, [this] { m_checkType->setChecked(true); });
    // textEdited, unlike textChanged, comes only from typing.
    connect(m_type->lineEdit(), &QLineEdit::textEdited, m_checkType, [this] { m_checkType->setChecked(true); });
    // dateChanged also fires on setDate from code, which is why resetPickers blocks the pickers'
    // signals.
    connect(m_refundDate, &QDateEdit::dateChanged, m_checkDate2, [this] { m_checkDate2->setChecked(true); });

    auto *filtrer = new QPushButton(QStringLiteral("Filtrer"), panel);
    filtrer->setObjectName(QStringLiteral("BoutonFiltrer"));
    connect(filtrer, &QPushButton::clicked, this, &RefundsTab::applyFilter);
    grid->addWidget(filtrer, row, 1, Qt::AlignRight);
    grid->setColumnStretch(1, 1);
    return panel;
}

QWidget *RefundsTab::buildSortPanel()
{
    auto *panel = new QGroupBox(QStringLiteral("Triés par"), this);
    panel->setObjectName(QStringLiteral("PanelTri"));
    auto *layout = new QVBoxLayout(panel);
    auto *group = new QButtonGroup(panel);
    // One radio per ledgerSorts() entry, in that order; the button group makes them exclusive, and
    // none is checked here.
    for (const LedgerSort &s : ledgerSorts()) {
        auto *radio = new QRadioButton(s.caption, panel);
        radio->setObjectName(QStringLiteral("Radio") + s.index.mid(3)); // RadioNomProduit...
        group->addButton(radio);
        layout->addWidget(radio);
        // Copied so the lambda keeps its own string once s is out of scope.
        const QString index = s.index;
        connect(radio, &QRadioButton::clicked, this, [this, index] {
            runReportingErrors(m_ws.services().dialogs, [&] { m_ledger->sortBy(index); });
        });
    }
    return panel;
}

QWidget *RefundsTab::buildTotalsPanel()
{
    auto *panel = new QGroupBox(this);
    panel->setObjectName(QStringLiteral("PanelTotaux"));
    auto *grid = new QGridLayout(panel);
    m_expectedTotal = new QLabel(panel);
    m_expectedTotal->setObjectName(QStringLiteral("TotalPrevu"));
    m_receivedTotal = new QLabel(panel);
    m_receivedTotal->setObjectName(QStringLiteral("TotalReel"));
    int row = 0;
    for (auto [caption, value] : {std::pair{"Total prévu:", m_expectedTotal}, std::pair{"Total réel:", m_receivedTotal}}) {
        // Plain text, so the amount strings from the ledger are never read as rich text.
        value->setTextFormat(Qt::PlainText);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(new QLabel(QString::fromUtf8(caption), panel), row, 0);
        grid->addWidget(value, row++, 1);
    }
    return panel;
}

QWidget *RefundsTab::buildChart()
{
    auto *chart = new QChart;
    chart->setTitle(QStringLiteral("Etat des remboursements"));
    chart->setMargins(QMargins(2, 2, 2, 2));
    m_expectedBar = new QBarSet(QStringLiteral("Montant prévu"));
    m_expectedBar->setColor(QColor(0, 255, 0)); // lime
    m_receivedBar = new QBarSet(QStringLiteral("Montant réel"));
    m_receivedBar->setColor(QColor(0, 128, 255));
    m_expectedBar->setLabelColor(Qt::black); // the values stand above the bars, on the chart's white
    m_receivedBar->setLabelColor(Qt::black);
    auto *series = new QBarSeries;
    series->append(m_expectedBar);
    series->append(m_receivedBar);
    series->setLabelsVisible(true);
    // Above the bar: a small amount beside a large one leaves its bar too short to hold it.
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    chart->addSeries(series);
    // One category holding the two bars side by side; the axes only place them.
    auto *category = new QBarCategoryAxis;
    // A single blank category: each bar set holds one value, so both bars stand side by side in
    // it.
    category->append(QStringLiteral(" "));
    category->setVisible(false);
    chart->addAxis(category, Qt::AlignBottom);
    series->attachAxis(category);
    // Kept so showTotals can fit the range to the totals.
    m_axis = new QValueAxis;
    m_axis->setVisible(false);
    chart->addAxis(m_axis, Qt::AlignLeft);
    series->attachAxis(m_axis);
    chart->setLocalizeNumbers(true); // value labels with a decimal comma
    chart->setLocale(frenchLocale());
    chart->legend()->setAlignment(Qt::AlignBottom);
    // Both series' names whole in the small chart (230 pixels wide).
    QFont legendFont = chart->legend()->font();
    legendFont.setPointSizeF(legendFont.pointSizeF() * 0.8);
    chart->legend()->setFont(legendFont);

    // The double click calls back into the tab, which swaps the geometries.
    auto *view = new ChartView(chart, [this] { toggleChartSize(); }, this);
    view->setObjectName(QStringLiteral("ChartRembours"));
    view->setAccessibleName(QStringLiteral("Etat des remboursements"));
    view->setToolTip(QStringLiteral("Double-cliquez pour changer la taille du graphique"));
    view->setRenderHint(QPainter::Antialiasing);
    view->setFocusPolicy(Qt::StrongFocus);
    m_chart = view;
    return view;
}

// Adds a named button with its hint to the panel's layout; the panel must already have one, which
// the callers create with new QVBoxLayout(panel). Spacing is set again on each call, always to 2.
QPushButton *RefundsTab::panelButton(QGroupBox *panel, const char *name, const QString &caption, const QString &hint)
{
    auto *b = new QPushButton(caption, panel);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    panel->layout()->setSpacing(2);
    panel->layout()->addWidget(b);
    return b;
}

QWidget *RefundsTab::buildWorkbookPanel()
{
    auto *panel = new QGroupBox(QStringLiteral("Tableur"), this);
    panel->setObjectName(QStringLiteral("PanelTableur"));
    panel->setToolTip(QStringLiteral("Traitement des rembours vers tableur"));
    // The layout panelButton finds through panel->layout().
    new QVBoxLayout(panel);
    const struct {
        const char *name, *caption, *hint;
        WorkbookRun run;
    } runs[] = {
        {"BoutonArchiverTableur", "Archiver rembours", "Transfère les rembours effectués dans le tableur",
         WorkbookRun::ArchiveRefunded},
        {"BoutonToutArchiverTableur", "Tout archiver    ", "Transfère tous les remboursements dans le tableur",
         WorkbookRun::ArchiveAll},
        {"BoutonCopierTableur", "Copier rembours  ", "Copie les rembours dans le tableur", WorkbookRun::Copy},
    };
    for (const auto &r : runs) {
        // Copied by value into the lambda, since the runs array is gone once this function
        // returns.
        const WorkbookRun run = r.run;
        connect(panelButton(panel, r.name, QString::fromUtf8(r.caption), QString::fromUtf8(r.hint)),
                &QPushButton::clicked, this, [this, run] { runWorkbook(run); });
    }
    const struct {
        const char *name, *caption, *hint;
        WorkbookFile file;
    } views[] = {{"BoutonArchTableur", "Arch.", "Ouvre les archives dans le tableur", WorkbookFile::Archives},
                 {"BoutonCopTableur", "Cop.", "Ouvre la copie des rembours dans le tableur", WorkbookFile::Copy}};
    for (const auto &v : views) {
        // Copied by value for the same reason as run above.
        const WorkbookFile file = v.file;
        connect(panelButton(panel, v.name, QString::fromUtf8(v.caption), QString::fromUtf8(v.hint)),
                &QPushButton::clicked, this, [this, file] { showWorkbook(m_ws, file, false); });
    }
    return panel;
}

QWidget *RefundsTab::buildTextPanel()
{
    auto *panel = new QGroupBox(QStringLiteral("Texte"), this);
    panel->setObjectName(QStringLiteral("PanelTexte"));
    panel->setToolTip(QStringLiteral("Traitement des rembours vers traitement de texte"));
    new QVBoxLayout(panel);
    const struct {
        const char *name, *caption, *hint;
        TextRun run;
    } runs[] = {
        {"BoutonCopierTexte", "Copier rembours ", "Copie les rembours dans l'éditeur de texte", TextRun::Copy},
        {"BoutonArchiverTexte", "Archiver rembours", "Transfère les rembours effectués dans l'éditeur de texte",
         TextRun::ArchiveRefunded},
        {"BoutonToutArchiverTexte", "Tout archiver   ", "Transfère tous les rembours dans l'éditeur de texte",
         TextRun::ArchiveAll},
    };
    for (const auto &r : runs) {
        const TextRun run = r.run;
        connect(panelButton(panel, r.name, QString::fromUtf8(r.caption), QString::fromUtf8(r.hint)),
                &QPushButton::clicked, this, [this, run] { runText(run); });
    }
    const struct {
        const char *name, *caption, *hint;
        TextDocumentFile file;
    } views[] = {
        {"BoutonCopTexte", "Cop.", "Ouvre la copie des rembours dans l'éditeur de texte", TextDocumentFile::Copy},
        {"BoutonArchTexte", "Arch.", "Ouvre les archives dans l'éditeur de texte", TextDocumentFile::Archives}};
    for (const auto &v : views) {
        // Copied by value: the views array is local to this function.
        const TextDocumentFile file = v.file;
        connect(panelButton(panel, v.name, QString::fromUtf8(v.caption), QString::fromUtf8(v.hint)),
                &QPushButton::clicked, this, [this, file] { openDocument(file); });
    }
    return panel;
}

void RefundsTab::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous()) prepareOnFirstShow(); // the tab brought up, not the window restored
}

void RefundsTab::prepareOnFirstShow()
{
    // Only the first showing asks the ledger to refresh its totals; the steps after this run at
    // every showing.
    if (!m_shownOnce) {
        m_shownOnce = true;
        runReportingErrors(m_ws.services().dialogs, [&] { m_ledger->refreshTotals(); });
    }
    resetPickers();
    fillAccounts();
    // The day may have changed, or the delay: the count and the colours follow.
    startTracking();
}

void RefundsTab::resetPickers()
{
    const QDate today = m_ws.services().clock.today();
    for (QDateEdit *picker : {m_sentDate, m_refundDate}) {
        // Blocked so setting today's date does not tick the date criteria through dateChanged.
        const QSignalBlocker quiet(picker);
        picker->setDate(today);
    }
}

void RefundsTab::fillAccounts()
{
    QStringList names;
    try {
        names = m_ledger->managedAccountNames();
    } catch (const StoreError &) {
        // the list stays as it was: the accounts table tells its own errors where it is edited
        return;
    }
    // The choice is kept by its text; if the new list lacks it, indexOf gives -1 and the combo is
    // left with no choice.
    const QString chosen = m_account->currentText();
    const QSignalBlocker quiet(m_account);
    m_account->clear();
    m_account->addItems(names);
    m_account->setCurrentIndex(names.indexOf(chosen));
}

// Reads every tick and value as it stands, ticked or not; the amount bounds go as raw text.
LedgerCriteria RefundsTab::criteria() const
{
    LedgerCriteria c;
    c.bySentDate = m_checkDate->isChecked();
    c.sentDate = m_sentDate->date();
    c.byAccount = m_checkAccount->isChecked();
    c.accountName = m_account->currentText();
    c.byOfferType = m_checkType->isChecked();
    c.offerType = m_type->currentText();
    c.byRefundDate = m_checkDate2->isChecked();
    c.refundDate = m_refundDate->date();
    c.byExpectedAmount = m_checkExpected->isChecked();
    c.expectedMin = m_expectedMin->text();
    c.expectedMax = m_expectedMax->text();
    c.byReceivedAmount = m_checkReceived->isChecked();
    c.receivedMin = m_receivedMin->text();
    c.receivedMax = m_receivedMax->text();
    c.overdueOnly = m_checkOverdue->isChecked();
    return c;
}

void RefundsTab::applyFilter()
{
    // Not const: the ledger may empty bounds that are no number, and showBounds then writes c back
    // into the edits, even when the filter reported an error.
    LedgerCriteria c = criteria();
    runReportingErrors(m_ws.services().dialogs, [&] { m_ledger->applyFilter(c); });
    showBounds(c);
}

void RefundsTab::showBounds(const LedgerCriteria &c)
{
    // A bound that is no number has been dropped: its box is emptied.
    m_expectedMin->setText(c.expectedMin);
    m_expectedMax->setText(c.expectedMax);
    m_receivedMin->setText(c.receivedMin);
    m_receivedMax->setText(c.receivedMax);
}

void RefundsTab::showTotals()
{
    m_expectedTotal->setText(m_ledger->expectedTotalText());
    m_receivedTotal->setText(m_ledger->receivedTotalText());
    // Totals are optional; a missing one draws no bar and counts as 0 for the range.
    const auto expected = m_ledger->expectedTotal(), received = m_ledger->receivedTotal();
    setBar(m_expectedBar, expected);
    setBar(m_receivedBar, received);
    // e.g. expected 120 and received 80 give high 120 and low 0, so the axis runs from 0 to 168; a
    // negative total such as -50 lowers low to -50.
    const double high = std::max({0.0, expected.value_or(0), received.value_or(0)});
    const double low = std::min({0.0, expected.value_or(0), received.value_or(0)});
    // Room above the higher bar for its value.
    m_axis->setRange(low, high > 0 ? high * 1.4 : 1.0);
}

void RefundsTab::startTracking()
{
    // The delay is read first, then the claims are counted against it.
    m_ledger->overdue().readDelay();
    m_ledger->overdue().recount();
    // Repainted so the row colours follow the new delay or day.
    m_grid->viewport()->update();
}

QColor RefundsTab::rowColour(int row) const
{
    const TableModel *model = m_grid->tableModel();
    // A field the table lacks gives a null QDate instead of a lookup at column -1.
    auto dateAt = [&](const QString &field) {
        const int column = model->column(field);
        // The cell's edit-role text is parsed as a date.
        return column < 0 ? QDate() : parseDate(model->data(model->index(row, column), Qt::EditRole).toString());
    };
    // Decided by the same OverdueClaims object that keeps the count shown in the caption.
    const bool late = m_ledger->overdue().isOverdue(dateAt(field::SentDate), dateAt(field::ReminderDate),
                                                     dateAt(field::RefundDate));
    return late ? overdueColour() : QColor();
}

void RefundsTab::remindCurrentClaim()
{
    runReportingErrors(m_ws.services().dialogs, [&] { remindClaim(m_ws, m_letterEditor); });
}

void RefundsTab::toggleChartSize()
{
    // A height of 130 means small, so it grows; any other height shrinks it back to small.
    m_chart->setGeometry(m_chart->height() == smallChart().height() ? largeChart() : smallChart());
    // Raised so the large chart covers the grid and panels beneath it.
    m_chart->raise();
}

bool RefundsTab::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // m_inlineEdit stays set until a column change or an opened window clears it.
        if (key == Qt::Key_Control) m_inlineEdit = true;
        // Return on a row does what a click does, for the keyboard.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // With no mouse press, the Control state as it stands decides between editing and
            // opening.
            gridClicked(m_grid->currentIndex(), m_inlineEdit);
            // Consumed so the grid does not also act on the key.
            return true;
        }
    }
    if (watched == m_grid->viewport()) {
        // Seen before the grid moves to the clicked cell, which may be in another column.
        if (event->type() == QEvent::MouseButtonPress)
            m_pressInPlace = m_inlineEdit || (static_cast<QMouseEvent *>(event)->modifiers() & Qt::ControlModifier);
        // An empty grid has no cell to click: the click still tells why nothing opens.
        if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton &&
            m_grid->model()->rowCount() == 0)
            gridClicked(QModelIndex(), m_pressInPlace);
    }
    // Every other event goes on to normal handling.
    return QWidget::eventFilter(watched, event);
}

void RefundsTab::gridClicked(const QModelIndex &index, bool inPlace)
{
    if (inPlace) {
        // In place with no cell, as on an empty grid, nothing happens.
        if (index.isValid()) m_grid->edit(index);
        return;
    }
    // Set before openWindow so the window shows the clicked claim; an invalid index keeps the
    // current row and leaves the decision to mayOpenClaim.
    if (index.isValid()) m_grid->tableModel()->setCurrentRow(index.row());
    openWindow();
}

void RefundsTab::openWindow()
{
    try {
        // A false result stops here with nothing shown by the tab; a StoreError is shown as a
        // dialog.
        if (!m_ledger->mayOpenClaim()) return;
    } catch (const StoreError &e) {
        m_ws.services().dialogs.error(e.message());
        return;
    }
    m_window->showCurrent();
    // Opening the window ends in-place mode, so the next click opens the window again unless
    // Control is pressed.
    m_inlineEdit = false;
}

void RefundsTab::storeGridEdit()
{
    // The focus leaving the cell's editor stores what it holds; the row is then written.
    m_chart->setFocus();
    runReportingErrors(m_ws.services().dialogs, [&] { m_ledger->storeGridEdit(); });
    m_chart->setFocus();
}

// Same pattern as applyFilter: the ledger takes the criteria and may empty bounds, which are
// written back to the edits; the result goes to the window.
bool RefundsTab::archiveFromWindow(const RefundFields &fields, const QDate &refundDate)
{
    LedgerCriteria c = criteria();
    const bool done = m_ledger->archiveClaim(fields, refundDate, c);
    showBounds(c);
    return done;
}

void RefundsTab::runWorkbook(WorkbookRun run)
{
    // A negative result skips refiltering; zero or more applies the filter again so the grid and
    // totals are brought up to date.
    if (archiveToWorkbook(m_ws, run) >= 0) applyFilter();
}

void RefundsTab::runText(TextRun run)
{
    // The text runs see the letter editor only through m_editorPort's ArchiveEditorPort interface.
    archiveToText(*m_ledger, *m_editorPort, run);
}

void RefundsTab::openDocument(TextDocumentFile which)
{
    openTextDocument(m_ws, *m_editorPort, which);
}

} // namespace kerbo
