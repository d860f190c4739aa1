#pragma once
// The "Utilitaires" tab: backup folder and mode, the companion's start-up options, the table
// maintenance panels with their shared grid view. Other parts add their own panels with
// addPanel().
#include "app/Maintenance.h"

#include <QWidget>

class QCheckBox;
class QGridLayout;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTreeView;
class QFileSystemModel;

namespace kerbo {

class RecordNavigator;
class TableGrid;

class UtilitiesTab : public QWidget {
    Q_OBJECT
public:
    explicit UtilitiesTab(Workspace &ws, QWidget *parent = nullptr);

    // A wide panel takes a row of its own.
    void addPanel(QWidget *panel, bool wide = false);
    // Start-up values to show
    void setBackupField(const QString &dir);
    void setAskAtExit(bool ask);
    void setCompanionActive(bool active);

    // Grid view shared by every opening button
    void showGrid(Table &table, const QString &closeCaption);
    void closeGrid();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QGroupBox *panel(const QString &title, const QString &objectName);
    QPushButton *button(QWidget *parent, const QString &caption, const QString &objectName);
    void buildBackupPanels();
    void buildCompanionPanel();
    void buildMaintenancePanels();
    void buildSentencePanels();
    void showShortcutButtons();

    Workspace &m_ws;
    Maintenance m_maintenance;
    QGridLayout *m_panels = nullptr;
    int m_panelCount = 0;
    QLineEdit *m_backupField = nullptr;
    QCheckBox *m_askAtExit = nullptr;
    QCheckBox *m_companion = nullptr;
    QPushButton *m_addShortcut = nullptr;
    QPushButton *m_removeShortcut = nullptr;
    QWidget *m_folderChooser = nullptr;
    QTreeView *m_folderTree = nullptr;
    QFileSystemModel *m_folders = nullptr;
    QWidget *m_gridView = nullptr;
    TableGrid *m_grid = nullptr;
    RecordNavigator *m_navigator = nullptr;
    QPushButton *m_closeGrid = nullptr;
};

} // namespace kerbo
