#pragma once
// Pages of mini visuals: product pictures of the visual store (`visuels`) are offered in a pool
// (`visuels3`) and moved onto a page (`visuelstemp`) of at most sixteen, to be printed on A4 and
// cut out. A picture moves out of the pool when it goes on the page and back when it is taken
// off. Each user action of the "Min-visuels" tab is one function here; the tab only binds.
//
// Table errors end an action with a StoreError (the tab shows it); each action that touches two
// tables writes both in one batch.
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>

namespace kerbo {

class Table;
class Workspace;

namespace minivisuals {
inline const QString EmptyPool = QStringLiteral("La liste est vide !");
inline const QString PageFull = QStringLiteral("16 produits maximum par page !");
inline const QString AlreadyOnPage = QStringLiteral("Visuel déjà sélectionné!");
inline const QString AlsoDeleteFromStore = QStringLiteral("Supprimer aussi ce visuel de la table visuels ?");
QString deleteFromPoolQuestion(const QString &name);

constexpr int PageCapacity = 16;

// "16 mini-visuels"; under it "1 page", "2 pages" (pages needed for the pool, rounded up).
QString poolCountText(int poolSize);
QString poolPagesText(int poolSize);
// "1 visuel", "5 visuels", "Page entièrement remplie." at sixteen.
QString pageCountText(int pageSize);
} // namespace minivisuals

class MiniVisuals : public QObject {
    Q_OBJECT
public:
    enum class AddResult { Added, EmptyPool, PageFull, AlreadyOnPage };

    explicit MiniVisuals(Workspace &ws, QObject *parent = nullptr);
    ~MiniVisuals() override;

    Table &store();
    Table &pool();
    Table &page();

    int poolSize() const;
    int pageSize() const;
    bool canAdd() const { return poolSize() > 0; }
    bool canTakeOff() const { return pageSize() > 0; }

    // The preview picture: the pool row moved to, or the store row clicked; null when cleared.
    QImage preview() const { return m_preview; }
    // The page's pictures in the page's order, one per row (null for a row without picture).
    QList<QImage> thumbnails() const { return m_thumbnails; }

    // "Charger tous les visuels": the pool becomes a copy of the store, and its first row is shown.
    void reloadPool();
    // The add button: the current pool row moves onto the page. The three refusals are told
    // through Dialogs; the pool row of a product already on the page is dropped all the same.
    AddResult addToPage();
    // The remove button: the current page row goes back to the pool. When the pool holds that
    // product already (it was reloaded meanwhile) the pool keeps its own row.
    void takeOffPage();
    // "Nouvelle page vierge": the page is emptied; its pictures do not go back to the pool.
    void newBlankPage();
    // "Composer une page de visuels": a blank page filled with the pool's first sixteen pictures.
    // Returns how many were added.
    int composePage();
    // "Supprimer visuel": after its questions, the current pool row is deleted, and the store's
    // picture of the same product too when the user wants. False when nothing was deleted.
    bool deleteFromPool();
    // A click in the store list: its current row's picture is shown.
    void showStorePicture();
    // Showing the tab: a blank page and the current pool row's picture; each step on its own,
    // one failing never stops the others.
    void enterTab();
    // "Visualiser/imprimer mini visuels": the page's preview through the Printer seam; true when
    // the user printed from it.
    bool printPage();

signals:
    void countsChanged();  // pool or page size (counters, progress bar, button states)
    void previewChanged();
    void pageChanged();    // the thumbnails

private:
    class Quiet;
    void showPoolPicture();
    void setPreview(const QImage &picture);
    void readThumbnails();
    bool poolHolds(const QString &name) const;
    bool storeHolds(const QString &name) const;
    AddResult addOne();

    Workspace &m_ws;
    QImage m_preview;
    QList<QImage> m_thumbnails;
    int m_quiet = 0; // inside an action: the pool's moves do not change the preview by themselves
};

} // namespace kerbo
