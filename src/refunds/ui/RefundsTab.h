#pragma once
// The "Rembours." tab: the claims grid, the filter and sort panels, the totals and their chart,
// the refunds window, and the buttons of the spreadsheet and text archives. Every rule is in
// Ledger, TextArchive and SpreadsheetArchive; this only binds the controls to them.
#include "refunds/Ledger.h"
#include "refunds/SpreadsheetArchive.h"
#include "refunds/TextArchive.h"

#include <QColor>
#include <QWidget>
#include <memory>

class QBarSet;
class QValueAxis;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRect;

namespace kerbo {

class ArchiveEditorPort;
class LetterEditor;
class RefundsWindow;
class TableGrid;
class Workspace;

class RefundsTab : public QWidget {
    Q_OBJECT
public:
    RefundsTab(Workspace &ws, LetterEditor &editor, QWidget *parent = nullptr);
    ~RefundsTab() override;

    Ledger &ledger() { return *m_ledger; }
    RefundsWindow *refundsWindow() const { return m_window; }
    TableGrid *grid() const { return m_grid; }

    // Each showing of the tab: the totals the first time, the filter's dates back to today and
    // the account list read again, none of it ticking a criterion.
    void prepareOnFirstShow();
    // The filter panel as it stands.
    LedgerCriteria criteria() const;
    // "Filtrer": the claims in view, totals and bars from the panel; bounds that are no number
    // are emptied.
    void applyFilter();
    // A double click on the chart: its small and large geometries in turn.
    void toggleChartSize();
    // A click on a grid cell (`index` invalid on an empty grid): the refunds window, or the cell
    // edited in place when Control was pressed before or during the click.
    void gridClicked(const QModelIndex &index, bool inPlace);

    static QRect smallChart();
    static QRect largeChart();

    // Once the tables are open at start: the reminder delay read (a bad one told) and the
    // overdue claims counted for the tab's caption.
    void startTracking();
    // "Relance" (button and grid menu): the reminder letter of the current claim.
    void remindCurrentClaim();
    // The background of a grid row: the overdue colour, or none (an invalid colour).
    QColor rowColour(int row) const;
    static QColor overdueColour() { return QColor(255, 205, 205); }

signals:
    // The caption the tab should carry: "Rembours." or "Rembours. (3 en retard)".
    void tabTitleChanged(const QString &title);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildFilterPanel();
    QWidget *buildSortPanel();
    QWidget *buildTotalsPanel();
    QWidget *buildChart();
    QWidget *buildWorkbookPanel();
    QWidget *buildTextPanel();
    void buildGrid();
    void showColumns();
    void showTotals();
    void showBounds(const LedgerCriteria &criteria);
    void fillAccounts();
    void resetPickers();
    void openWindow();
    void storeGridEdit();
    void runWorkbook(WorkbookRun run);
    void runText(TextRun run);
    void openDocument(TextDocumentFile which);
    bool archiveFromWindow(const RefundFields &fields, const QDate &refundDate);
    QPushButton *panelButton(QGroupBox *panel, const char *name, const QString &caption, const QString &hint);

    Workspace &m_ws;
    LetterEditor &m_letterEditor;
    Ledger *m_ledger = nullptr;
    std::unique_ptr<ArchiveEditorPort> m_editorPort;
    TableGrid *m_grid = nullptr;
    RefundsWindow *m_window = nullptr;
    QCheckBox *m_checkDate = nullptr, *m_checkAccount = nullptr, *m_checkType = nullptr, *m_checkDate2 = nullptr,
              *m_checkExpected = nullptr, *m_checkReceived = nullptr, *m_checkOverdue = nullptr;
    QDateEdit *m_sentDate = nullptr, *m_refundDate = nullptr;
    QComboBox *m_account = nullptr, *m_type = nullptr;
    QLineEdit *m_expectedMin = nullptr, *m_expectedMax = nullptr, *m_receivedMin = nullptr, *m_receivedMax = nullptr;
    QLabel *m_expectedTotal = nullptr, *m_receivedTotal = nullptr;
    QWidget *m_chart = nullptr;
    QBarSet *m_expectedBar = nullptr, *m_receivedBar = nullptr;
    QValueAxis *m_axis = nullptr;
    bool m_shownOnce = false;
    bool m_inlineEdit = false; // Control was pressed in the grid: a click edits in place
    bool m_pressInPlace = false;
};

} // namespace kerbo
