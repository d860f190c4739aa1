#include "SheetLists.h"

#include "EnterKey.h"
#include "SheetListView.h"
#include "SheetViewDialog.h"
#include "sheets/SheetLifecycle.h"
#include "sheets/SheetSelection.h"
#include "workspace/Workspace.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kerbo {

WebSheetList::WebSheetList(Workspace &ws, SheetSelection &selection, QWidget *parent)
    : QWidget(parent), m_ws(ws), m_selection(selection)
{
    setObjectName(QStringLiteral("WebSheetList"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    m_caption = new QLabel(webCaption(SheetSort::Alphabetical), this);
    m_caption->setObjectName(QStringLiteral("Panel1"));
    m_caption->setTextFormat(Qt::PlainText);
    v->addWidget(m_caption);
    auto *row = new QHBoxLayout;
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("Edit2"));
    m_search->setToolTip(QStringLiteral("Recherche des produits déjà enregistrés"));
    m_search->setAccessibleName(QStringLiteral("Recherche des produits déjà enregistrés"));
    auto *find = new QToolButton(this);
    find->setObjectName(QStringLiteral("Image14"));
    find->setText(QStringLiteral("Chercher"));
    find->setToolTip(QStringLiteral("Chercher un produit"));
    row->addWidget(m_search);
    row->addWidget(find);
    v->addLayout(row);
    connect(find, &QToolButton::clicked, this, &WebSheetList::search);
    EnterKey::on(m_search, [this] { search(); });

    m_list = new SheetListView(selection, selection.products(), this);
    m_list->setObjectName(QStringLiteral("DBLookupListBox1"));
    m_list->setToolTip(QStringLiteral("Liste des produits déjà enregistrés"));
    m_list->setAccessibleName(QStringLiteral("Liste des offres"));
    v->addWidget(m_list, 1);
    const struct {
        SheetSort sort;
        const char *caption, *name;
    } sorts[] = {{SheetSort::Newest, "Nouveautés", "RadioButton1"},
                 {SheetSort::Alphabetical, "Ordre alphabétique", "RadioButton2"},
                 {SheetSort::Urgent, "Offres urgentes", "RadioButton3"}};
    for (const auto &s : sorts) {
        auto *r = new QRadioButton(QString::fromUtf8(s.caption), this);
        r->setObjectName(QString::fromLatin1(s.name));
        const SheetSort sort = s.sort;
        connect(r, &QRadioButton::clicked, this, [this, sort] {
            try {
                m_selection.sort(sort);
            } catch (const StoreError &e) {
                m_ws.services().dialogs.error(e.message());
            }
        });
        m_sorts << r;
        v->addWidget(r);
    }
    m_sorts[int(SheetSort::Alphabetical)]->setChecked(true);
    connect(&selection.products(), &SheetListModel::sortChanged, this, [this](SheetSort sort) {
        // The rating order has no button here: none is checked, and the caption says nothing false.
        const bool shown = int(sort) < m_sorts.size();
        for (QRadioButton *r : std::as_const(m_sorts)) r->setAutoExclusive(shown);
        for (int i = 0; i < m_sorts.size(); ++i) m_sorts[i]->setChecked(shown && i == int(sort));
        for (QRadioButton *r : std::as_const(m_sorts)) r->setAutoExclusive(true);
        m_caption->setText(webCaption(sort));
    });
}

void WebSheetList::search()
{
    try {
        m_selection.search(m_search->text());
    } catch (const StoreError &e) {
        m_ws.services().dialogs.error(e.message());
    }
}

CourriersSheetButtons::CourriersSheetButtons(Workspace &ws, SheetSelection &selection, QWidget *parent)
    : QWidget(parent), m_ws(ws), m_selection(selection), m_view(new SheetViewDialog(ws, this))
{
    setObjectName(QStringLiteral("CourriersSheetButtons"));
    auto *h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    m_delete = new QPushButton(QStringLiteral("Supprimer fiche"), this);
    m_delete->setObjectName(QStringLiteral("BitBtn44"));
    m_recover = new QPushButton(QStringLiteral("Récupérer fiche"), this);
    m_recover->setObjectName(QStringLiteral("BitBtn42"));
    m_recover->setToolTip(QStringLiteral("Récupère la dernière fiche supprimée"));
    m_show = new QPushButton(QStringLiteral(" Voir fiche"), this);
    m_show->setObjectName(QStringLiteral("BitBtn39"));
    m_show->setToolTip(QStringLiteral("Visualisation du contenu de la fiche"));
    for (QPushButton *b : {m_delete, m_recover, m_show}) h->addWidget(b);
    h->addStretch();
    connect(m_delete, &QPushButton::clicked, this, [this] {
        try {
            m_selection.DBLookupListBox2Click();
            if (!m_ws.produits().isEmpty()) SupprimeFicheCourante(m_ws);
        } catch (const StoreError &e) {
            m_ws.services().dialogs.error(e.message());
        }
        m_ws.services().sound.beep();
        refresh();
    });
    connect(m_recover, &QPushButton::clicked, this, [this] {
        try {
            RecupereFiche(m_ws);
            m_selection.DBLookupListBox2Click();
        } catch (const StoreError &e) {
            m_ws.services().dialogs.error(e.message());
        }
        refresh();
    });
    connect(m_show, &QPushButton::clicked, this, [this] { m_view->showCurrentSheet(); });
    refresh();
}

void CourriersSheetButtons::showEvent(QShowEvent *event)
{
    refresh();
    QWidget::showEvent(event);
}

void CourriersSheetButtons::refresh()
{
    m_recover->setEnabled(m_ws.sheets.recoverEnabled);
}

} // namespace kerbo
