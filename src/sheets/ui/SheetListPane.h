#pragma once
// The column every list of sheets sits in: its caption, a search box and button, the list, and
// the sort buttons. The tab that owns it decides what a search and a sort do.
#include "sheets/SheetDisplay.h"

#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;
class QVBoxLayout;

namespace kerbo {

class SheetListModel;
class SheetListView;
class SheetSelection;

struct SheetListNames {
    QString caption, search, searchButton, searchName, list, listName;
    QStringList sorts; // objectNames of the sort buttons, in SheetSort order (fewer: no rating)
};

class SheetListPane : public QWidget {
    Q_OBJECT
public:
    SheetListPane(SheetSelection &selection, SheetListModel &model, const SheetListNames &names,
                  std::function<QString(SheetSort)> captionOf, QWidget *parent = nullptr);

    SheetListView *list() const { return m_list; }
    QLineEdit *searchBox() const { return m_search; }
    QVBoxLayout *column() const { return m_column; } // for the tab's own buttons below
    // Checks the button of `sort` (none when this list has no such button) and sets the caption.
    void showSort(SheetSort sort);

signals:
    void searchRequested(const QString &text);
    void sortRequested(SheetSort sort);

private:
    std::function<QString(SheetSort)> m_captionOf;
    QLabel *m_caption = nullptr;
    QLineEdit *m_search = nullptr;
    SheetListView *m_list = nullptr;
    QList<QRadioButton *> m_sorts;
    QVBoxLayout *m_column = nullptr;
};

} // namespace kerbo
