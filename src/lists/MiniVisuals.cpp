/*
 * Moves product pictures between three workspace tables: a store, a pool copied from it, and a
 * page of at most PageCapacity rows. Alongside them it keeps a preview image and the page's
 * thumbnails. Each public action holds a Quiet guard, so the pool's row moves during the action do
 * not redraw the preview; outside any guard, every move shows the new pool row's picture. Moves
 * that touch two tables share one TableBatch and write the receiving table first. The thumbnail
 * list is patched in place when its size shows it was in step with the page, and read again from
 * the page otherwise.
 */
#include "MiniVisuals.h"

#include "MiniVisualsPrint.h"
#include "common/Sites.h"
#include "common/Titles.h"
#include "store/Fields.h"
#include "store/Table.h"
#include "store/TableBatch.h"
#include "workspace/Workspace.h"

namespace kerbo {

namespace minivisuals {

QString deleteFromPoolQuestion(const QString &name)
{
    return QStringLiteral("Supprimer le visuel ") + name + QStringLiteral(" de la liste ?");
}

QString poolCountText(int poolSize)
{
    return QString::number(poolSize) + QStringLiteral(" mini-visuels");
}

QString poolPagesText(int poolSize)
{
    // Pages are rounded up: 17 visuals give (17 + 15) / 16 = 2 pages, while 0 gives 0 pages,
    // written "0 page" because only counts above one take the plural.
    const int pages = (poolSize + PageCapacity - 1) / PageCapacity;
    return QString::number(pages) + (pages > 1 ? QStringLiteral(" pages") : QStringLiteral(" page"));
}

QString pageCountText(int pageSize)
{
    // Exactly PageCapacity gives the full-page sentence instead of a count; 0 gives "0 visuel".
    if (pageSize == PageCapacity) return QStringLiteral("Page entièrement remplie.");
    return QString::number(pageSize) + (pageSize > 1 ? QStringLiteral(" visuels") : QStringLiteral(" visuel"));
}

} // namespace minivisuals

using namespace minivisuals;

// While an action runs, the pool's current row moves under it (rows deleted, copied); the
// preview then shows what the action says, not every row passed on the way.
class MiniVisuals::Quiet {
public:
    // A counter rather than a flag, so a guard ending inside another does not end the outer
    // guard's quiet.
    explicit Quiet(MiniVisuals &owner) : m_owner(owner) { ++m_owner.m_quiet; }
    ~Quiet() { --m_owner.m_quiet; }
    Quiet(const Quiet &) = delete;
    Quiet &operator=(const Quiet &) = delete;

private:
    MiniVisuals &m_owner;
};

MiniVisuals::MiniVisuals(Workspace &ws, QObject *parent) : QObject(parent), m_ws(ws)
{
    // Moving in the pool (its list, its navigation buttons) shows the row's picture.
    connect(&pool(), &Table::currentChanged, this, [this] {
        if (m_quiet == 0) showPoolPicture();
    });
    connect(&pool(), &Table::contentChanged, this, &MiniVisuals::countsChanged);
    connect(&page(), &Table::contentChanged, this, &MiniVisuals::countsChanged);
}

MiniVisuals::~MiniVisuals() = default;

Table &MiniVisuals::store() { return m_ws.visuels(); }
Table &MiniVisuals::pool() { return m_ws.visuels3(); }
Table &MiniVisuals::page() { return m_ws.visuelsTemp(); }

// These const members reach the tables through the workspace because pool() and page() are not
// const.
int MiniVisuals::poolSize() const { return m_ws.visuels3().recordCount(); }
int MiniVisuals::pageSize() const { return m_ws.visuelsTemp().recordCount(); }

void MiniVisuals::setPreview(const QImage &picture)
{
    m_preview = picture;
    emit previewChanged();
}

void MiniVisuals::showPoolPicture()
{
    Table &p = pool();
    // A closed or empty pool clears the preview instead of reading a picture.
    setPreview(p.isOpen() && !p.isEmpty() ? p.picture(field::ProductPicture) : QImage());
}

void MiniVisuals::showStorePicture()
{
    Table &s = store();
    setPreview(s.isOpen() && !s.isEmpty() ? s.picture(field::ProductPicture) : QImage());
}

bool MiniVisuals::poolHolds(const QString &name) const
{
    Table &p = m_ws.visuels3();
    // The name is bound as a parameter, so quotes in it need no doubling; an empty result counts
    // as not held.
    const auto rows = p.query(QStringLiteral("SELECT count(*) FROM visuels3 WHERE NomProduit = ?"), {name});
    return !rows.isEmpty() && rows.first().value(0).toInt() > 0;
}

bool MiniVisuals::storeHolds(const QString &name) const
{
    Table &s = m_ws.visuels();
    const auto rows = s.query(QStringLiteral("SELECT count(*) FROM visuels WHERE NomProduit = ?"), {name});
    return !rows.isEmpty() && rows.first().value(0).toInt() > 0;
}

void MiniVisuals::readThumbnails()
{
    m_thumbnails.clear();
    Table &pg = page();
    // No more than PageCapacity thumbnails are read; a row without picture data gets a null image,
    // so thumbnail positions stay those of the page rows.
    const int count = std::min(pg.recordCount(), PageCapacity);
    const int pictureColumn = pg.findField(field::ProductPicture);
    for (int position = 0; position < count; ++position) {
        const QByteArray data = pg.rowAt(position).value(pictureColumn).toByteArray();
        m_thumbnails << (data.isEmpty() ? QImage() : QImage::fromData(data));
    }
    emit pageChanged();
}

void MiniVisuals::reloadPool()
{
    Quiet quiet(*this);
    setPreview({});
    Table &p = pool();
    p.ensureOpen();
    // Emptied and refilled as one: a copy that fails leaves the pool as it was.
    TableBatch batch({&p});
    p.empty();
    // Appending into the just-emptied pool makes it a copy of every store row.
    p.copyFrom(store(), Table::CopyScope::AllRows, Table::CopyMode::Append);
    batch.commit();
    p.first();
    showPoolPicture();
    emit countsChanged();
}

MiniVisuals::AddResult MiniVisuals::addToPage()
{
    Quiet quiet(*this);
    // The checks and the move live in addOne, so composePage can call it repeatedly inside its own
    // guard and batch.
    return addOne();
}

MiniVisuals::AddResult MiniVisuals::addOne()
{
    Dialogs &dialogs = m_ws.services().dialogs;
    Table &p = pool();
    Table &pg = page();
    // The guard kept moves from updating the preview, so the current row's picture is shown here;
    // m_preview is then the image inserted as this row's thumbnail below.
    showPoolPicture();
    if (!p.isOpen() || p.isEmpty()) {
        dialogs.message(title::Warning, EmptyPool, Dialogs::Icon::Warning);
        return AddResult::EmptyPool;
    }
    if (pg.recordCount() >= PageCapacity) {
        dialogs.message(title::Warning, PageFull, Dialogs::Icon::Warning);
        return AddResult::PageFull;
    }
    const QString name = p.text(field::ProductName);
    const QString number = p.text(field::ProductId);
    const QByteArray picture = p.pictureData(field::ProductPicture);
    // The page's key refuses a product twice; the pool's row goes all the same.
    const bool onPage = pg.locate(field::ProductName, name);
    int position = -1;
    {
        // The page is written first: should the pool fail, the picture is in both, never lost.
        TableBatch batch({&pg, &p});
        if (!onPage) {
            pg.append();
            pg.setValue(field::ProductName, name);
            pg.setValue(field::ProductId, number);
            pg.setValue(field::ProductPicture, picture);
            pg.post();
            // The new row's position in the page's order, where its thumbnail is inserted.
            position = pg.recNo();
        }
        p.remove();
        batch.commit();
    }
    // The list is patched only when it was in step before the add: with 3 thumbnails and the page
    // now at 4 rows, the preview is inserted at the new row's position; any other size means a
    // full reread.
    if (position >= 0 && m_thumbnails.size() == pg.recordCount() - 1) {
        m_thumbnails.insert(position, m_preview);
        emit pageChanged();
    } else if (position >= 0) {
        readThumbnails();
    }
    // With the pool emptied the preview is cleared; otherwise it keeps the moved picture until the
    // next move outside a guard.
    if (p.isEmpty()) setPreview({});
    emit countsChanged();
    // The duplicate is reported only after the pool row has been removed and the counts announced,
    // so a refused product still leaves the pool.
    if (onPage) {
        dialogs.message(title::Warning, AlreadyOnPage, Dialogs::Icon::Warning);
        return AddResult::AlreadyOnPage;
    }
    return AddResult::Added;
}

void MiniVisuals::takeOffPage()
{
    Quiet quiet(*this);
    Table &p = pool();
    Table &pg = page();
    if (!pg.isOpen() || pg.isEmpty()) return;
    const QString name = pg.text(field::ProductName);
    const QString number = pg.text(field::ProductId);
    const QByteArray picture = pg.pictureData(field::ProductPicture);
    // The position is taken before removal, to drop the matching thumbnail afterwards.
    const int position = pg.recNo();
    {
        // The pool is written first: should the page fail, the picture is in both.
        TableBatch batch({&p, &pg});
        // A pool reloaded while the picture was on the page holds that product already: the
        // pool's own row stays, the page's goes.
        if (!poolHolds(name)) {
            p.append();
            p.setValue(field::ProductName, name);
            p.setValue(field::ProductId, number);
            p.setValue(field::ProductPicture, picture);
            p.post();
        }
        pg.remove();
        batch.commit();
    }
    // Patched only when the list was one longer than the page now is, for example 5 thumbnails for
    // 4 rows, and the position falls inside the list.
    if (position >= 0 && position < m_thumbnails.size() && m_thumbnails.size() == pg.recordCount() + 1) {
        m_thumbnails.removeAt(position);
        emit pageChanged();
    } else {
        readThumbnails();
    }
    emit countsChanged();
}

void MiniVisuals::newBlankPage()
{
    Quiet quiet(*this);
    // The page's rows are discarded, not returned to the pool.
    page().empty();
    m_thumbnails.clear();
    emit pageChanged();
    emit countsChanged();
    showPoolPicture();
}

int MiniVisuals::composePage()
{
    Quiet quiet(*this);
    Table &p = pool();
    // One unit: a failure half-way leaves the pool and the page as they were.
    TableBatch batch({&page(), &p});
    page().empty();
    m_thumbnails.clear();
    // The number of tries is limited by the pool: a pool of 20 gives 16 tries, a pool of 5 gives
    // 5. A duplicate or refused try adds nothing, so the result can be lower.
    const int wanted = std::min(PageCapacity, p.isOpen() ? p.recordCount() : 0);
    int added = 0;
    try {
        p.first();
        for (int i = 0; i < wanted; ++i)
            if (addOne() == AddResult::Added) ++added;
        batch.commit();
    } catch (...) {
        batch.rollback();
        readThumbnails();
        emit countsChanged();
        throw;
    }
    emit pageChanged();
    emit countsChanged();
    return added;
}

bool MiniVisuals::deleteFromPool()
{
    Quiet quiet(*this);
    Dialogs &dialogs = m_ws.services().dialogs;
    Table &p = pool();
    if (!p.isOpen() || p.isEmpty()) return false;
    const QString name = p.text(field::ProductName);
    // A declined question removes nothing and returns false.
    if (!dialogs.question(title::Warning, deleteFromPoolQuestion(name))) return false;
    p.remove();
    setPreview({});
    emit countsChanged();
    // The store question is asked only when the store holds that product. removeAll takes every
    // store row with the name. The result is true even if the user keeps the store's rows.
    if (storeHolds(name) && dialogs.question(title::Warning, AlsoDeleteFromStore))
        store().removeAll(field::ProductName, name);
    return true;
}

void MiniVisuals::enterTab()
{
    // Each step on its own: a page that cannot be emptied still shows the pool and its counts.
    try {
        // Only StoreError is caught here; any other exception still ends the whole call.
        newBlankPage();
    } catch (const StoreError &) {
        readThumbnails();
    }
    emit countsChanged();
    try {
        showPoolPicture();
    } catch (const StoreError &) {
        setPreview({});
    }
}

bool MiniVisuals::printPage()
{
    // Prints with the product site's address and the clock's current time in the header.
    return previewPage(page(), m_ws.services().printer, sites::productUrl, m_ws.services().clock.now());
}

} // namespace kerbo
