/*
 * Shows the links table in a grid with a record navigator and, on OK, reads the current row into
 * m_site. Each time the dialog is shown, the table is opened and bound to the grid and navigator.
 * OK closes the dialog only when chooseSelectedLink succeeds, so a storage error keeps it open.
 */
#include "LinksDialog.h"

#include "store/ui/TableGrid.h"
#include "store/ReportErrors.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kerbo {

LinksDialog::LinksDialog(Workspace &ws, QWidget *parent) : QDialog(parent), m_ws(ws)
{
    setObjectName(QStringLiteral("TForm19"));
    setWindowTitle(QStringLiteral("Edition des liens"));
    setModal(true);
    resize(560, 300);
    auto *v = new QVBoxLayout(this);
    m_navigator = new RecordNavigator(ws.services().dialogs, this);
    m_navigator->setObjectName(QStringLiteral("DBNavigator1"));
    auto *caption = new QLabel(QStringLiteral("Liens vers les sites ODR"), this);
    caption->setTextFormat(Qt::PlainText);
    m_grid = new TableGrid(ws.services().dialogs, this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setAccessibleName(caption->text());
    caption->setBuddy(m_grid);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("BitBtn1"));
    m_ok->setDefault(true);
    v->addWidget(m_navigator);
    v->addWidget(caption);
    v->addWidget(m_grid, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    v->addLayout(buttons);
    setTabOrder(m_grid, m_navigator);
    setTabOrder(m_navigator, m_ok);
    connect(m_ok, &QPushButton::clicked, this, [this] {
        if (chooseSelectedLink()) accept();
    });
}

void LinksDialog::showEvent(QShowEvent *event)
{
    runReportingErrors(m_ws.services().dialogs, [this] {
        m_ws.liens().ensureOpen();
    });
    m_grid->setTable(&m_ws.liens());
    m_navigator->setTable(&m_ws.liens());
    QDialog::showEvent(event);
    // Focus goes to the grid after the base show event, so the grid is the first control that
    // receives the keyboard.
    m_grid->setFocus();
}

bool LinksDialog::chooseSelectedLink()
{
    Table &liens = m_ws.liens();
    // Cleared first, so a closed or empty table leaves no site.
    m_site = {};
    try {
        // Editing an empty table would store a blank row as the site.
        if (!liens.isOpen() || liens.isEmpty()) return true;
        // The row is put in edit state, read, then posted; a post the engine refuses throws
        // StoreError, and OK then leaves the dialog open.
        liens.edit();
        m_site = currentSiteLink(liens);
        liens.post();
    } catch (const StoreError &e) {
        // The table is taken out of edit or insert state, so it is not left half-edited after the
        // failure.
        if (liens.state() == Table::State::Edit || liens.state() == Table::State::Insert) liens.cancel();
        m_ws.services().dialogs.error(e.message());
        return false;
    }
    return true;
}

} // namespace kerbo
