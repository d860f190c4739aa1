#pragma once
// "Edition des liens": the links table in a grid with its navigator; OK makes the row under the
// cursor the site of the site button.
#include "capture/WebNavigation.h"

#include <QDialog>

class QPushButton;

namespace kerbo {

class RecordNavigator;
class TableGrid;

class LinksDialog : public QDialog {
    Q_OBJECT
public:
    LinksDialog(Workspace &ws, QWidget *parent = nullptr);

    // `chooseSelectedLink`: the current row is stored and becomes the site; false when the engine
    // refused it (its message shown) and the window stays. An empty table gives no site.
    bool chooseSelectedLink();
    SiteLink site() const { return m_site; }

protected:
    void showEvent(QShowEvent *event) override; // FormShow: the table is opened

private:
    Workspace &m_ws;
    TableGrid *m_grid = nullptr;
    RecordNavigator *m_navigator = nullptr;
    QPushButton *m_ok = nullptr;
    SiteLink m_site;
};

} // namespace kerbo
