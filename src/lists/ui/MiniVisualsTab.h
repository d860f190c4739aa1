#pragma once
// The "Min-visuels" tab: three panels side by side, "Sélection des visuels" (the pool, its
// counters, the store and the preview picture), "Composition de la page" (the page, its counter
// and progress bar) and "Aperçu-impression" (the page in small and the print button). Every rule
// is in MiniVisuals; this binds the controls to it.
#include <QWidget>

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace kerbo {

class MiniVisuals;
class MiniVisualsPageView;
class TableListView;
class Workspace;

class MiniVisualsTab : public QWidget {
    Q_OBJECT
public:
    explicit MiniVisualsTab(Workspace &ws, QWidget *parent = nullptr);
    ~MiniVisualsTab() override;

    MiniVisuals &miniVisuals() { return *m_visuals; }
    MiniVisualsPageView *pageView() const { return m_pageView; }

    // Showing the tab: a blank page, the preview picture back to its small size.
    void enterTab();
    // A double click on the preview picture: 180 × 200 and 540 × 600 in turn.
    void togglePreviewSize();
    bool previewEnlarged() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildSelectionPanel();
    void buildCompositionPanel();
    void buildPreviewPanel();
    void orderTabs();
    void showCounts();
    void showPreview();
    void setPreviewSize(bool enlarged);
    template <typename F> void run(F &&action);

    void reloadPool();
    void composePage();

    Workspace &m_ws;
    MiniVisuals *m_visuals;
    QWidget *m_selection = nullptr;
    QWidget *m_composition = nullptr;
    MiniVisualsPageView *m_pageView = nullptr;

    QPushButton *m_load = nullptr;
    QLabel *m_loadingNotice = nullptr;
    TableListView *m_poolList = nullptr;
    QToolButton *m_first = nullptr, *m_prior = nullptr, *m_next = nullptr, *m_last = nullptr;
    QLabel *m_poolCount = nullptr;
    QLabel *m_poolPages = nullptr;
    QPushButton *m_delete = nullptr;
    TableListView *m_storeList = nullptr;
    QFrame *m_previewFrame = nullptr;
    QLabel *m_previewPicture = nullptr;

    QPushButton *m_add = nullptr;
    QPushButton *m_takeOff = nullptr;
    TableListView *m_pageList = nullptr;
    QLabel *m_pageCount = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_newPage = nullptr;
    QPushButton *m_compose = nullptr;
    QLabel *m_composingNotice = nullptr;

    QPushButton *m_print = nullptr;
};

} // namespace kerbo
