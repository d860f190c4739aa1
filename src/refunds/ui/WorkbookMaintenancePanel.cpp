/*
 * Builds a two-row grid of buttons for the archive workbooks, one row per WorkbookFile. Each row
 * has a view, a restore and a reset button, and each button calls the matching free function with
 * this panel's workspace and that row's workbook. Captions, object names and hints come from a
 * local table with one entry per row.
 */
#include "WorkbookMaintenancePanel.h"

#include "workspace/Workspace.h"

#include <QGridLayout>
#include <QPushButton>

namespace kerbo {

WorkbookMaintenancePanel::WorkbookMaintenancePanel(Workspace &ws, QWidget *parent)
    : QGroupBox(QStringLiteral("Maintenance tableaux archives"), parent), m_ws(ws)
{
    setObjectName(QStringLiteral("PanelTableauxArchives"));
    struct Row {
        WorkbookFile which;
        const char *view, *viewName, *viewHint;
        const char *restoreName, *restoreHint;
        const char *resetName, *resetHint;
    };
    const Row rows[] = {
        {WorkbookFile::Archives, "Voir archives", "BoutonVoirArchives", "Ouvrir le tableau archives.xls",
         "BoutonRestaurerArchives", "Restaurer la sauvegarde de archives.xls", "BoutonRazArchives",
         "Remise à zéro tableau archives.xls"},
        {WorkbookFile::Copy, "Voir copie rembours", "BoutonVoirCopie", "Ouvrir le tableau copiearchives.xls",
         "BoutonRestaurerCopie", "Restaurer la sauvegarde de copiearchives.xls", "BoutonRazCopie",
         "Remise à zéro tableau copiearchives.xls"},
    };
    auto *grid = new QGridLayout(this);
    // The bound 2 is the number of entries in rows; adding a row to the table means raising it
    // too.
    for (int r = 0; r < 2; ++r) {
        const Row &row = rows[r];
        const WorkbookFile which = row.which;
        // Hints are decoded as UTF-8 because they hold accented text; object names are plain
        // ASCII.
        QPushButton *view = button(QString::fromUtf8(row.view), QString::fromLatin1(row.viewName), QString::fromUtf8(row.viewHint));
        QPushButton *restore =
            button(QStringLiteral("Restaurer"), QString::fromLatin1(row.restoreName), QString::fromUtf8(row.restoreHint));
        QPushButton *reset = button(QStringLiteral("RAZ"), QString::fromLatin1(row.resetName), QString::fromUtf8(row.resetHint));
        grid->addWidget(view, r, 0);
        grid->addWidget(restore, r, 1);
        grid->addWidget(reset, r, 2);
        // which is captured by value, so each button keeps its own row's workbook after the loop
        // has moved on.
        connect(view, &QPushButton::clicked, this, [this, which] { showWorkbook(m_ws, which, true); });
        connect(restore, &QPushButton::clicked, this, [this, which] { restoreWorkbook(m_ws, which); });
        connect(reset, &QPushButton::clicked, this, [this, which] { resetWorkbook(m_ws, which); });
    }
}

QPushButton *WorkbookMaintenancePanel::button(const QString &caption, const QString &objectName, const QString &hint)
{
    auto *b = new QPushButton(caption, this);
    b->setObjectName(objectName);
    b->setToolTip(hint);
    // Two "Restaurer" and two "RAZ": the hint tells a screen reader which workbook each acts on.
    b->setAccessibleDescription(hint);
    return b;
}

} // namespace kerbo
