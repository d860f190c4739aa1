/*
 * Builds the column of one sheet list: a caption, a search box with its button, the list view, and
 * one radio button per name in names.sorts. Searches and sort clicks leave only as signals. The
 * owning tab acts on them and calls showSort back with the order in force, which checks the
 * matching button and asks captionOf for the caption text.
 */
#include "SheetListPane.h"

#include "EnterKey.h"
#include "SheetListView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kerbo {

SheetListPane::SheetListPane(SheetSelection &selection, SheetListModel &model, const SheetListNames &names,
                             std::function<QString(SheetSort)> captionOf, QWidget *parent)
    : QWidget(parent), m_captionOf(std::move(captionOf))
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_caption = new QLabel(this);
    m_caption->setObjectName(names.caption);
    m_caption->setTextFormat(Qt::PlainText);
    m_column->addWidget(m_caption);

    auto *row = new QHBoxLayout;
    m_search = new QLineEdit(this);
    m_search->setObjectName(names.search);
    m_search->setAccessibleName(names.searchName);
    auto *find = new QToolButton(this);
    find->setObjectName(names.searchButton);
    find->setText(QStringLiteral("Chercher"));
    find->setToolTip(QStringLiteral("Chercher un produit"));
    row->addWidget(m_search);
    row->addWidget(find);
    m_column->addLayout(row);
    // The button and the Enter key send the same signal with the box's text as it stands, empty
    // text included.
    connect(find, &QToolButton::clicked, this, [this] { emit searchRequested(m_search->text()); });
    EnterKey::on(m_search, [this] { emit searchRequested(m_search->text()); });

    m_list = new SheetListView(selection, model, this);
    m_list->setObjectName(names.list);
    m_list->setAccessibleName(names.listName);
    m_column->addWidget(m_list, 1);

    const QStringList captions{QStringLiteral("Nouveautés"), QStringLiteral("Ordre alphabétique"),
                               QStringLiteral("Offres urgentes"), QStringLiteral("Note produit")};
    for (int i = 0; i < names.sorts.size(); ++i) {
        auto *r = new QRadioButton(captions[i], this);
        r->setObjectName(names.sorts[i]);
        // A button's position becomes the order it requests, so names.sorts must follow
        // SheetSort's order and hold no more than the four captions; with three names, no button
        // requests the fourth order.
        const auto sort = SheetSort(i);
        connect(r, &QRadioButton::clicked, this, [this, sort] { emit sortRequested(sort); });
        m_sorts << r;
        m_column->addWidget(r);
    }
    showSort(SheetSort::Alphabetical);
}

void SheetListPane::showSort(SheetSort sort)
{
    // An order without a button here leaves none checked rather than one that says otherwise.
    const bool shown = int(sort) < m_sorts.size();
    // Auto-exclusive buttons cannot all be unchecked, so exclusivity is dropped only when no
    // button matches, every button is then set false, and exclusivity comes back for the user's
    // clicks. With sort 1 and four buttons, exclusivity stays on and only the second button ends
    // checked.
    for (QRadioButton *r : std::as_const(m_sorts)) r->setAutoExclusive(shown);
    for (int i = 0; i < m_sorts.size(); ++i) m_sorts[i]->setChecked(shown && i == int(sort));
    for (QRadioButton *r : std::as_const(m_sorts)) r->setAutoExclusive(true);
    m_caption->setText(m_captionOf(sort));
}

} // namespace kerbo
