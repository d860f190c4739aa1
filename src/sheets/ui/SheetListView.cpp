/*
 * Mirrors the shared model's current row and turns the user's picks into choices on the selection.
 * follow moves the view with m_following set, so the currentChanged handler ignores that move.
 * m_pressing hides the change a mouse press makes, leaving clicked to report the pick on release.
 * picked asks beforeMove, has the selection choose the row, then follows the model again so the
 * view shows what was really chosen.
 */
#include "SheetListView.h"

#include "sheets/SheetSelection.h"
#include "store/StoreError.h"
#include "workspace/Workspace.h"

#include <QMouseEvent>

namespace kerbo {

SheetListView::SheetListView(SheetSelection &selection, SheetListModel &model, QWidget *parent)
    : QListView(parent), m_selection(selection), m_model(model)
{
    setModel(&model);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(&model, &SheetListModel::currentRowChanged, this, &SheetListView::follow);
    connect(&model, &QAbstractItemModel::modelReset, this, [this] { follow(m_model.currentRow()); });
    // The keyboard moves the current row; the mouse picks on release, even the row already current.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &current) {
        if (!m_following && !m_pressing) picked(current);
    });
    connect(this, &QListView::clicked, this, &SheetListView::picked);
    follow(model.currentRow());
}

void SheetListView::mousePressEvent(QMouseEvent *event)
{
    m_pressing = true;
    QListView::mousePressEvent(event);
    m_pressing = false;
}

void SheetListView::follow(int row)
{
    m_following = true;
    if (row < 0) {
        selectionModel()->clear();
    } else if (currentIndex().row() != row) {
        setCurrentIndex(m_model.index(row));
        scrollTo(m_model.index(row));
    }
    m_following = false;
}

void SheetListView::picked(const QModelIndex &index)
{
    if (!index.isValid()) return;
    // A refused move puts the view back on the model's row and chooses nothing.
    if (beforeMove && !beforeMove()) {
        follow(m_model.currentRow());
        return;
    }
    try {
        m_selection.choose(m_model, index.row());
    } catch (const StoreError &e) {
        m_selection.workspace().services().dialogs.error(e.message());
    }
    // Reached after a successful choice and after a reported StoreError alike.
    follow(m_model.currentRow());
}

} // namespace kerbo
