#pragma once
// The "Rembours." tab: the claims grid, the filter and sort panels, the totals and their chart,
// the refunds window, and the buttons of the spreadsheet and text archives. Every rule is in
// Ledger, TextArchive and SpreadsheetArchive; this only binds the controls to them.
#include "refunds/Ledger.h"
#include "refunds/SpreadsheetArchive.h"
#include "refunds/TextArchive.h"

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
    void TabSheet7Show();
    // The filter panel as it stands.
    LedgerCriteria criteria() const;
    // "Filtrer": the claims in view, totals and bars from the panel; bounds that are no number
    // are emptied.
    void FiltrerRemboursements();
    // A double click on the chart: its small and large geometries in turn.
    void TailleGraphique();
    // A click on a grid cell (`index` invalid on an empty grid): the refunds window, or the cell
    // edited in place when Control was pressed before or during the click.
    void gridClicked(const QModelIndex &index, bool inPlace);

    static QRect smallChart();
    static QRect largeChart();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildFilterPanel();
    QWidget *buildSortPanel();
    QWidget *buildTotalsPanel();
    QWidget *buildChart();
    QWidget *buildTableurPanel();
    QWidget *buildTextePanel();
    void buildGrid();
    void showColumns();
    void showTotals();
    void showBounds(const LedgerCriteria &criteria);
    void fillAccounts();
    void resetPickers();
    void openWindow();
    void validerSaisie();
    void runTableur(WorkbookRun run);
    void runTexte(TextRun run);
    void openDocument(TextDocumentFile which);
    bool archiveFromWindow(const RefundFields &fields, const QDate &dateRembours);
    QPushButton *panelButton(QGroupBox *panel, const char *name, const QString &caption, const QString &hint);

    Workspace &m_ws;
    Ledger *m_ledger = nullptr;
    std::unique_ptr<ArchiveEditorPort> m_editorPort;
    TableGrid *m_grid = nullptr;
    RefundsWindow *m_window = nullptr;
    QCheckBox *m_checkDate = nullptr, *m_checkNom = nullptr, *m_checkType = nullptr, *m_checkDate2 = nullptr,
              *m_checkPrevu = nullptr, *m_checkReel = nullptr;
    QDateEdit *m_dateEnvoi = nullptr, *m_dateRembours = nullptr;
    QComboBox *m_compte = nullptr, *m_type = nullptr;
    QLineEdit *m_prevuMini = nullptr, *m_prevuMaxi = nullptr, *m_reelMini = nullptr, *m_reelMaxi = nullptr;
    QLabel *m_totalPrevu = nullptr, *m_totalReel = nullptr;
    QWidget *m_chart = nullptr;
    QBarSet *m_barPrevu = nullptr, *m_barReel = nullptr;
    QValueAxis *m_axis = nullptr;
    bool m_shownOnce = false;
    bool m_inlineEdit = false; // Control was pressed in the grid: a click edits in place
    bool m_pressInPlace = false;
};

} // namespace kerbo
