#pragma once
// "Maintenance tableaux archives" of the "Utilitaires" tab: viewing, restoring from the last
// backup and resetting the two refund workbooks, each button acting on its own workbook only.
#include "refunds/SpreadsheetArchive.h"

#include <QGroupBox>

class QPushButton;

namespace kerbo {

class Workspace;

class WorkbookMaintenancePanel : public QGroupBox {
    Q_OBJECT
public:
    explicit WorkbookMaintenancePanel(Workspace &ws, QWidget *parent = nullptr);

private:
    QPushButton *button(const QString &caption, const QString &objectName, const QString &hint);

    Workspace &m_ws;
};

} // namespace kerbo
