/*
 * Lays out the Min-visuels tab with fixed geometry in three panels: pool selection, page
 * composition, and the MiniVisualsPageView with its print button. Every action goes through run,
 * which reports errors through the workspace dialogs and then refreshes the counters and the add
 * and take-off buttons. MiniVisuals signals refresh the counts, the preview picture and the page
 * thumbnails, and a change of current row in the pool or the page also refreshes the counts. The
 * preview picture sits in a frame parented to the tab itself, and a double click caught by
 * eventFilter switches it between two sizes.
 */
#include "MiniVisualsTab.h"

#include "MiniVisualsPageView.h"
#include "capture/ui/VisualPreview.h"
#include "lists/MiniVisuals.h"
#include "store/Fields.h"
#include "store/ReportErrors.h"
#include "store/Table.h"
#include "store/ui/TableListView.h"
#include "workspace/Workspace.h"

#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

namespace kerbo {

namespace {

// previewEnlarged tells the two states apart by comparing the label's size with kLargePicture.
const QSize kSmallPicture(180, 200), kLargePicture(540, 600);
// The preview picture's frame in the tab, at its small size.
const QPoint kPreviewCorner(225, 83);

// Buttons are placed by absolute geometry within their panel, not by a layout.
QPushButton *button(QWidget *parent, const char *name, const QString &caption, const QString &hint, const QRect &at)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    b->setGeometry(at);
    return b;
}

// Plain text so that the label never reads its text as rich text; a name is given only to labels
// the code changes later.
QLabel *label(QWidget *parent, const QString &text, const QRect &at, const char *name = nullptr)
{
    auto *l = new QLabel(text, parent);
    if (name) l->setObjectName(QString::fromLatin1(name));
    l->setTextFormat(Qt::PlainText);
    l->setGeometry(at);
    return l;
}

// Each list shows the product name field; the caption becomes its buddy and supplies its
// accessible name.
TableListView *list(Table &table, QWidget *parent, const char *name, QLabel *caption, const QRect &at)
{
    auto *view = new TableListView(table, field::ProductName, parent);
    view->setObjectName(QString::fromLatin1(name));
    view->setGeometry(at);
    caption->setBuddy(view);
    view->setAccessibleName(caption->text());
    return view;
}

} // namespace

MiniVisualsTab::MiniVisualsTab(Workspace &ws, QWidget *parent)
    : QWidget(parent), m_ws(ws), m_visuals(new MiniVisuals(ws, this))
{
    setObjectName(QStringLiteral("MiniVisualsTab"));
    // The panels' extent: 705 + 310 = 1015 wide and 5 + 640 = 645 tall.
    setMinimumSize(1015, 650);
    // orderTabs must come last because it chains widgets made by all three build steps.
    buildSelectionPanel();
    buildCompositionPanel();
    buildPreviewPanel();
    orderTabs();

    connect(m_visuals, &MiniVisuals::countsChanged, this, &MiniVisualsTab::showCounts);
    connect(m_visuals, &MiniVisuals::previewChanged, this, &MiniVisualsTab::showPreview);
    connect(m_visuals, &MiniVisuals::pageChanged, this, [this] { m_pageView->setThumbnails(m_visuals->thumbnails()); });
    // The buttons follow the current rows of the pool and of the page.
    connect(&m_visuals->pool(), &Table::currentChanged, this, &MiniVisualsTab::showCounts);
    connect(&m_visuals->page(), &Table::currentChanged, this, &MiniVisualsTab::showCounts);
    showCounts();
}

MiniVisualsTab::~MiniVisualsTab() = default;

// showCounts follows every action, so the counters and the add and take-off buttons reflect its
// result.
template <typename F> void MiniVisualsTab::run(F &&action)
{
    runReportingErrors(m_ws.services().dialogs, std::forward<F>(action));
    showCounts();
}

void MiniVisualsTab::buildSelectionPanel()
{
    auto *box = new QGroupBox(QStringLiteral("Sélection des visuels"), this);
    box->setObjectName(QStringLiteral("MiniVisualsSelection"));
    box->setGeometry(5, 5, 420, 640);
    m_selection = box;

    m_load = button(box, "MiniVisualsLoad", QStringLiteral("Charger tous les visuels"),
                    QStringLiteral("Charge tous les visuels "), {10, 25, 190, 28});
    connect(m_load, &QPushButton::clicked, this, &MiniVisualsTab::reloadPool);
    m_loadingNotice = label(box, QStringLiteral("Chargement en cours patientez ..."), {210, 25, 200, 28},
                            "MiniVisualsLoading");
    // Shown only while reloadPool runs.
    m_loadingNotice->hide();

    QLabel *poolCaption = label(box, QStringLiteral("Visuels à choisir"), {10, 60, 190, 18});
    m_poolList = list(m_visuals->pool(), box, "MiniVisualsPool", poolCaption, {10, 78, 190, 230});

    // The pool's navigation buttons: first, previous, next, last.
    const struct {
        // Holds the address of the member pointer so that the loop can store each button it makes;
        // move is a Table member function called on the pool.
        QToolButton **button;
        const char *name;
        QStyle::StandardPixmap icon;
        const char *caption;
        void (Table::*move)();
    } moves[] = {{&m_first, "MiniVisualsFirst", QStyle::SP_MediaSkipBackward, "Premier visuel", &Table::first},
                 {&m_prior, "MiniVisualsPrior", QStyle::SP_MediaSeekBackward, "Visuel précédent", &Table::prior},
                 {&m_next, "MiniVisualsNext", QStyle::SP_MediaSeekForward, "Visuel suivant", &Table::next},
                 {&m_last, "MiniVisualsLast", QStyle::SP_MediaSkipForward, "Dernier visuel", &Table::last}};
    int left = 10;
    for (const auto &m : moves) {
        auto *b = new QToolButton(box);
        b->setObjectName(QString::fromLatin1(m.name));
        b->setIcon(style()->standardIcon(m.icon));
        b->setToolTip(QString::fromUtf8(m.caption));
        b->setAccessibleName(QString::fromUtf8(m.caption));
        b->setGeometry(left, 312, 44, 26);
        b->setFocusPolicy(Qt::StrongFocus);
        // Copied out so that the lambda captures the member pointer by value, not the loop
        // variable that goes out of scope.
        const auto move = m.move;
        connect(b, &QToolButton::clicked, this, [this, move] {
            run([&] {
                Table &pool = m_visuals->pool();
                // Navigation does nothing while the pool is not open.
                if (pool.isOpen()) (pool.*move)();
            });
        });
        *m.button = b;
        // 44-pixel buttons with 5-pixel gaps, at x = 10, 59, 108 and 157.
        left += 49;
    }

    // The pool counters start empty and are filled by showCounts.
    m_poolCount = label(box, QString(), {10, 345, 190, 18}, "MiniVisualsPoolCount");
    m_poolPages = label(box, QString(), {10, 365, 190, 18}, "MiniVisualsPoolPages");
    m_delete = button(box, "MiniVisualsDelete", QStringLiteral("Supprimer visuel"),
                      QStringLiteral("Supprime un visuel de la liste"), {10, 390, 190, 28});
    connect(m_delete, &QPushButton::clicked, this, [this] { run([this] { m_visuals->deleteFromPool(); }); });

    QLabel *storeCaption = label(box, QStringLiteral("Table visuels"), {10, 425, 190, 18});
    m_storeList = list(m_visuals->store(), box, "MiniVisualsStore", storeCaption, {10, 443, 190, 185});
    // Picking a row in the store list shows that picture through MiniVisuals.
    connect(m_storeList, &TableListView::picked, this, [this] { run([this] { m_visuals->showStorePicture(); }); });

    // The preview picture lies on the tab itself, so that it can grow over the other panels.
    m_previewFrame = new QFrame(this);
    m_previewFrame->setObjectName(QStringLiteral("MiniVisualsPreviewFrame"));
    m_previewFrame->setFrameShape(QFrame::Box);
    m_previewPicture = new QLabel(m_previewFrame);
    m_previewPicture->setObjectName(QStringLiteral("MiniVisualsPreview"));
    m_previewPicture->setAlignment(Qt::AlignCenter);
    m_previewPicture->setToolTip(QStringLiteral("double-clic sur l'image pour changer la taille"));
    m_previewPicture->setAccessibleName(QStringLiteral("Visuel sélectionné"));
    // Routes the label's events to eventFilter, where a double click changes the size.
    m_previewPicture->installEventFilter(this);
    // Sets the frame's first position and size.
    setPreviewSize(false);
}

void MiniVisualsTab::buildCompositionPanel()
{
    auto *box = new QGroupBox(QStringLiteral("Composition de la page"), this);
    box->setObjectName(QStringLiteral("MiniVisualsComposition"));
    box->setGeometry(430, 5, 270, 640);
    m_composition = box;

    // The caption "1" and the arrow tell how many visuals move and in which direction.
    m_add = button(box, "MiniVisualsAdd", QStringLiteral("1"), QStringLiteral("Ajoute un visuel dans la liste à imprimer."),
                   {10, 28, 80, 30});
    m_add->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    m_add->setAccessibleName(QStringLiteral("Ajouter 1 visuel à la page"));
    connect(m_add, &QPushButton::clicked, this, [this] { run([this] { m_visuals->addToPage(); }); });
    m_takeOff = button(box, "MiniVisualsTakeOff", QStringLiteral("1"),
                       QStringLiteral("Enlève un visuel de la liste à imprimer."), {100, 28, 80, 30});
    m_takeOff->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    m_takeOff->setAccessibleName(QStringLiteral("Enlever 1 visuel de la page"));
    connect(m_takeOff, &QPushButton::clicked, this, [this] { run([this] { m_visuals->takeOffPage(); }); });

    QLabel *pageCaption = label(box, QStringLiteral("Visuels de la page"), {10, 68, 250, 18});
    m_pageList = list(m_visuals->page(), box, "MiniVisualsPage", pageCaption, {10, 86, 250, 290});

    m_pageCount = label(box, QString(), {10, 385, 250, 18}, "MiniVisualsPageCount");
    m_progress = new QProgressBar(box);
    m_progress->setObjectName(QStringLiteral("MiniVisualsProgress"));
    // 0 to 16 matches the page's sixteen places, and "%v" shows the count instead of a percentage.
    m_progress->setRange(0, 16);
    m_progress->setTextVisible(true);
    m_progress->setFormat(QStringLiteral("%v"));
    m_progress->setGeometry(10, 408, 250, 22);
    m_progress->setAccessibleName(QStringLiteral("Visuels sur la page"));

    m_newPage = button(box, "MiniVisualsNewPage", QStringLiteral("Nouvelle page vierge"),
                       QStringLiteral("Crée une nouvelle page vierge"), {10, 445, 250, 28});
    connect(m_newPage, &QPushButton::clicked, this, [this] { run([this] { m_visuals->newBlankPage(); }); });
    m_compose = button(box, "MiniVisualsCompose", QStringLiteral("Composer une page de visuels"),
                       QStringLiteral("Crée une nouvelle page de visuels"), {10, 480, 250, 28});
    connect(m_compose, &QPushButton::clicked, this, &MiniVisualsTab::composePage);
    m_composingNotice = label(box, QStringLiteral("Composition en cours patientez ..."), {10, 515, 250, 18},
                              "MiniVisualsComposing");
    m_composingNotice->hide();
}

void MiniVisualsTab::buildPreviewPanel()
{
    m_pageView = new MiniVisualsPageView(this);
    m_pageView->setGeometry(705, 5, 310, 640);
    // A child of the page view, placed under the sheet, which ends at y = 118 + 297 = 415.
    m_print = button(m_pageView, "MiniVisualsPrint", QStringLiteral("Visualiser/imprimer mini visuels"),
                     QStringLiteral("Visualisation de la page de mini visuels"), {56, 430, 210, 30});
    connect(m_print, &QPushButton::clicked, this, [this] { run([this] { m_visuals->printPage(); }); });
}

void MiniVisualsTab::orderTabs()
{
    const QList<QWidget *> order{m_load,     m_poolList, m_first, m_prior,   m_next,    m_last,
                                 m_delete,   m_storeList, m_add,  m_takeOff, m_pageList, m_newPage,
                                 m_compose,  m_print};
    // Each widget is chained to the one before it, which gives the whole sequence in list order.
    for (int i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

void MiniVisualsTab::showCounts()
{
    const int pool = m_visuals->poolSize(), page = m_visuals->pageSize();
    m_poolCount->setText(minivisuals::poolCountText(pool));
    m_poolPages->setText(minivisuals::poolPagesText(pool));
    m_pageCount->setText(minivisuals::pageCountText(page));
    m_progress->setValue(page);
    // Enabled only when MiniVisuals allows the move; run refreshes this after every action.
    m_add->setEnabled(m_visuals->canAdd());
    m_takeOff->setEnabled(m_visuals->canTakeOff());
}

void MiniVisualsTab::showPreview()
{
    showScaledPicture(m_previewPicture, m_visuals->preview());
}

bool MiniVisualsTab::previewEnlarged() const
{
    return m_previewPicture->size() == kLargePicture;
}

void MiniVisualsTab::setPreviewSize(bool enlarged)
{
    // The frame is two pixels larger than the picture, and the picture sits at (1, 1) inside its
    // border.
    const QSize picture = enlarged ? kLargePicture : kSmallPicture;
    QPoint corner = kPreviewCorner;
    // The enlarged picture stays within the tab.
    if (enlarged && height() > 0) corner.setY(std::max(0, std::min(corner.y(), height() - picture.height() - 2)));
    m_previewFrame->setGeometry(QRect(corner, picture + QSize(2, 2)));
    m_previewPicture->setGeometry(QRect(QPoint(1, 1), picture));
    // The frame is created before the composition panel and the page view, so without raise they
    // would be stacked over it.
    m_previewFrame->raise();
    // The picture is rescaled to the label's new size.
    showPreview();
}

void MiniVisualsTab::togglePreviewSize()
{
    setPreviewSize(!previewEnlarged());
}

bool MiniVisualsTab::eventFilter(QObject *watched, QEvent *event)
{
    // The double click is consumed so that the label does not handle it as well.
    if (watched == m_previewPicture && event->type() == QEvent::MouseButtonDblClick) {
        togglePreviewSize();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void MiniVisualsTab::enterTab()
{
    // Returns the preview to small size before MiniVisuals resets for the tab, then refreshes the
    // counts.
    setPreviewSize(false);
    m_visuals->enterTab();
    showCounts();
}

// Clears the counters, shows the notice and disables the pool list while the pool is copied; all
// are restored after run, whatever its outcome.
void MiniVisualsTab::reloadPool()
{
    m_poolCount->clear();
    m_poolPages->clear();
    m_loadingNotice->show();
    m_poolList->setEnabled(false);
    // Painted now: the copy that follows holds the interface until it ends.
    m_loadingNotice->repaint();
    run([this] { m_visuals->reloadPool(); });
    m_loadingNotice->hide();
    m_poolList->setEnabled(true);
}

void MiniVisualsTab::composePage()
{
    m_composingNotice->show();
    m_pageList->setEnabled(false);
    // Painted at once, as in reloadPool, because composing holds the interface until it ends.
    m_composingNotice->repaint();
    run([this] { m_visuals->composePage(); });
    m_composingNotice->hide();
    m_pageList->setEnabled(true);
}

} // namespace kerbo
