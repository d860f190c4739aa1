#pragma once
// A list of sheet names bound to a shared list model: it follows the table's current row, and a
// row the user picks (mouse or keyboard) becomes the selected sheet through the selection
// routine. `beforeMove` may refuse the move (what was typed could not be stored).
#include <QListView>
#include <functional>

namespace kerbo {

class SheetListModel;
class SheetSelection;

class SheetListView : public QListView {
    Q_OBJECT
public:
    SheetListView(SheetSelection &selection, SheetListModel &model, QWidget *parent = nullptr);
    std::function<bool()> beforeMove;

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void follow(int row);
    void picked(const QModelIndex &index);
    SheetSelection &m_selection;
    SheetListModel &m_model;
    bool m_following = false;
    bool m_pressing = false; // the row a press makes current is picked on release (clicked)
};

} // namespace kerbo
