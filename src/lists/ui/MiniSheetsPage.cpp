/*
 * Builds the mini-sheets tab's widgets and passes each sort, filter, shop and print action on to
 * MiniSheetLists. Each action runs inside runReportingErrors, so a failure is shown through the
 * workspace's dialogs. The page keeps no list state of its own: showState reads loaded, listMade,
 * filtered, shopSelected, the sort and the captions flag from the lists, and sets enabling,
 * visibility and the checked sort from them. The constructor must run the build methods before
 * setTabOrder and showState, because both use the pointers those methods set. Of the four list
 * buttons, only print is connected here.
 */
#include "MiniSheetsPage.h"

#include "MiniSheetsPreview.h"
#include "lists/MiniSheetReport.h"
#include "lists/MiniSheets.h"
#include "store/ReportErrors.h"
#include "workspace/Workspace.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace kerbo {

namespace {

QPushButton *button(const QString &caption, const char *name, QWidget *parent, const QString &hint = QString())
{
    // The object name is set from the Latin-1 name. A tooltip is set only when a hint is given.
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    if (!hint.isEmpty()) b->setToolTip(hint);
    return b;
}

// A picture button: its hint is what a screen reader says.
QToolButton *pictureButton(QStyle::StandardPixmap icon, const QString &hint, const char *name, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    // The icon comes from the parent's style, so `parent` must not be null.
    b->setIcon(parent->style()->standardIcon(icon));
    b->setToolTip(hint);
    // The button shows no text, so the hint also serves as its accessible name.
    b->setAccessibleName(hint);
    return b;
}

QLabel *captionFor(const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    // The label's mnemonic moves focus to its input.
    l->setBuddy(buddy);
    return l;
}

} // namespace

MiniSheetsPage::MiniSheetsPage(Workspace &ws, MiniSheetLists &lists, QWidget *parent)
    : QWidget(parent), m_ws(ws), m_lists(lists)
{
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(buildButtons());
    auto *middle = new QVBoxLayout;
    middle->addWidget(buildSort());
    middle->addStretch();
    layout->addLayout(middle);
    auto *filters = new QVBoxLayout;
    filters->addWidget(buildFilter());
    filters->addWidget(buildShop());
    filters->addStretch();
    layout->addLayout(filters);
    m_preview = new MiniSheetPreview(lists.workingList(), this);
    layout->addWidget(m_preview, 1);
    // Tab moves from the print button to the first sort radio. This needs m_print and m_sorts,
    // which are set by buildButtons and buildSort.
    setTabOrder(m_print, m_sorts->buttons().first());
    // Sets enabling, visibility and the count from the lists before the page is first shown.
    showState();
}

QWidget *MiniSheetsPage::buildButtons()
{
    auto *box = new QWidget(this);
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    m_load = button(QStringLiteral("Charger les produits"), "BoutonChargerProduits", box);
    m_uncheck = button(QStringLiteral("Tout décocher"), "BoutonToutDecocher", box);
    m_create = button(QStringLiteral("Créer liste"), "BoutonCreerListe", box);
    m_print = button(QStringLiteral("Visualiser/imprimer mini-fiches"), "BoutonImprimerMiniFiches", box);
    connect(m_print, &QPushButton::clicked, this, &MiniSheetsPage::print);
    // The load, uncheck and create buttons get no handler here; they are reachable through the
    // getters.
    for (QPushButton *b : {m_load, m_uncheck, m_create, m_print}) v->addWidget(b);
    m_count = new QLineEdit(box);
    m_count->setObjectName(QStringLiteral("Editnbproduits"));
    // Read-only, because showState writes the lists' count line into it.
    m_count->setReadOnly(true);
    m_count->setAccessibleName(QStringLiteral("Nombre de produits"));
    v->addWidget(m_count);
    v->addStretch();
    return box;
}

QGroupBox *MiniSheetsPage::buildSort()
{
    auto *group = new QGroupBox(QStringLiteral("Triés par"), this);
    group->setObjectName(QStringLiteral("GroupBoxTri"));
    auto *v = new QVBoxLayout(group);
    m_sorts = new QButtonGroup(this);
    // Each radio's id is its ListSort value as an int. This lets showState find the radio for
    // m_lists.sort(), and lets the click handler rebuild the sort from the id.
    const struct {
        const char *caption, *name;
        ListSort sort;
    } sorts[] = {{"Nom produit", "RadioNomProduit", ListSort::Name},
                 {"Rayon", "RadioRayon", ListSort::Department},
                 {"Date limite", "RadioDateLimite", ListSort::ClosingDate},
                 {"Nouveauté", "RadioNouveaute", ListSort::Newest},
                 {"Note produit", "RadioNoteProduit", ListSort::Rating},
                 {"Enseigne", "RadioEnseigne", ListSort::Shops}};
    for (const auto &s : sorts) {
        auto *radio = new QRadioButton(QString::fromUtf8(s.caption), group);
        radio->setObjectName(QString::fromLatin1(s.name));
        m_sorts->addButton(radio, int(s.sort));
        v->addWidget(radio);
        m_sortFilterControls << radio;
    }
    // idClicked fires on user clicks, not on the setChecked calls in showState, so showing the
    // state never sorts again.
    connect(m_sorts, &QButtonGroup::idClicked, this, [this](int id) {
        runReportingErrors(m_ws.services().dialogs, [&] { m_lists.sortBy(ListSort(id)); });
    });
    return group;
}

QGroupBox *MiniSheetsPage::buildFilter()
{
    auto *group = new QGroupBox(QStringLiteral("Filtrer les produits"), this);
    group->setObjectName(QStringLiteral("GroupBoxFiltre"));
    auto *grid = new QGridLayout(group);

    m_byDepartment = new QCheckBox(group);
    m_byDepartment->setObjectName(QStringLiteral("CheckRayon"));
    m_byDepartment->setAccessibleName(QStringLiteral("Filtrer par rayon"));
    m_department = new QLineEdit(group);
    m_department->setObjectName(QStringLiteral("EditRayon"));
    QLabel *department = captionFor(QStringLiteral("Rayon:"), m_department, group);

    m_byDate = new QCheckBox(group);
    m_byDate->setObjectName(QStringLiteral("CheckDateLimite"));
    m_byDate->setAccessibleName(QStringLiteral("Filtrer par date limite"));
    m_date = new QDateEdit(group);
    m_date->setObjectName(QStringLiteral("DateFiltre"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    QLabel *date = captionFor(QStringLiteral("Date limite inf à:"), m_date, group);

    m_byRating = new QCheckBox(group);
    m_byRating->setObjectName(QStringLiteral("CheckNote"));
    m_byRating->setAccessibleName(QStringLiteral("Filtrer par note"));
    m_rating = new QLineEdit(group);
    m_rating->setObjectName(QStringLiteral("EditNote"));
    QLabel *rating = captionFor(QStringLiteral("Note sup à"), m_rating, group);

    // The caption keeps its leading blank.
    m_filter = button(QStringLiteral(" Filtrer"), "BoutonFiltrer", group);
    m_cancelFilter = button(QStringLiteral("Annuler"), "BoutonAnnulerFiltre", group, QStringLiteral("Annuler filtre produits"));
    connect(m_filter, &QPushButton::clicked, this, &MiniSheetsPage::applyFilter);
    connect(m_cancelFilter, &QPushButton::clicked, this, &MiniSheetsPage::cancelFilter);

    const QList<std::tuple<QCheckBox *, QLabel *, QWidget *>> rows{
        {m_byDepartment, department, m_department}, {m_byDate, date, m_date}, {m_byRating, rating, m_rating}};
    int r = 0;
    // Each tick, label and input joins m_sortFilterControls, so they are enabled together. The
    // cancel button is not in that list.
    for (const auto &[tick, label, input] : rows) {
        grid->addWidget(tick, r, 0);
        grid->addWidget(label, r, 1);
        grid->addWidget(input, r, 2);
        m_sortFilterControls << tick << label << input;
        ++r;
    }
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_filter);
    buttons->addWidget(m_cancelFilter);
    grid->addLayout(buttons, r, 0, 1, 3);
    m_sortFilterControls << m_filter;

    // Typing a criterion ticks its box; a click on a box empties its text.
    connect(m_department, &QLineEdit::textEdited, this, [this] {
        m_byDepartment->setChecked(true);
        m_filter->setEnabled(true);
    });
    connect(m_rating, &QLineEdit::textEdited, this, [this] {
        m_byRating->setChecked(true);
        m_filter->setEnabled(true);
    });
    // dateChanged also fires on changes made by code, which is why enterTab blocks this widget's
    // signals.
    connect(m_date, &QDateEdit::dateChanged, this, [this] { m_byDate->setChecked(true); });
    // A user's click on the box, whether it ticks or unticks it, empties the matching text.
    connect(m_byDepartment, &QCheckBox::clicked, m_department, &QLineEdit::clear);
    connect(m_byRating, &QCheckBox::clicked, m_rating, &QLineEdit::clear);
    return group;
}

QGroupBox *MiniSheetsPage::buildShop()
{
    auto *group = new QGroupBox(QStringLiteral("Selectionner l'enseigne"), this);
    group->setObjectName(QStringLiteral("GroupBoxEnseigne"));
    auto *h = new QHBoxLayout(group);
    m_shop = new QLineEdit(group);
    m_shop->setObjectName(QStringLiteral("EditEnseigne"));
    QLabel *caption = captionFor(QStringLiteral("Enseigne:"), m_shop, group);
    m_selectShop = pictureButton(QStyle::SP_DialogApplyButton, QStringLiteral("Valider"), "BoutonValiderEnseigne", group);
    m_cancelShop = pictureButton(QStyle::SP_DialogCancelButton, QStringLiteral("Annuler selection enseigne"),
                                 "BoutonAnnulerEnseigne", group);
    connect(m_selectShop, &QToolButton::clicked, this, &MiniSheetsPage::selectShop);
    connect(m_cancelShop, &QToolButton::clicked, this, &MiniSheetsPage::cancelShopSelection);
    h->addWidget(caption);
    h->addWidget(m_shop, 1);
    h->addWidget(m_selectShop);
    h->addWidget(m_cancelShop);
    // The shop's caption and input join the controls enabled together; its two picture buttons do
    // not.
    m_sortFilterControls << caption << m_shop;
    return group;
}

void MiniSheetsPage::enterTab()
{
    // Without the blocker, setting today's date would emit dateChanged and tick the date filter.
    const QSignalBlocker quiet(m_date); // today's date is no criterion of the user's
    m_date->setDate(m_ws.services().clock.today());
}

void MiniSheetsPage::clearInputs(bool textsToo)
{
    // The shop text and the three ticks are always cleared. The department and rating texts are
    // cleared only by cancelFilter; cancelShopSelection keeps them.
    m_shop->clear();
    for (QCheckBox *tick : {m_byDepartment, m_byDate, m_byRating}) tick->setChecked(false);
    if (textsToo) {
        m_department->clear();
        m_rating->clear();
    }
}

void MiniSheetsPage::applyFilter()
{
    // Each criterion carries its tick. Its text is passed even when unticked, and the rating goes
    // as typed, unparsed.
    ProductFilter filter;
    filter.byDepartment = m_byDepartment->isChecked();
    filter.department = m_department->text();
    filter.byClosingDate = m_byDate->isChecked();
    filter.before = m_date->date();
    filter.byRating = m_byRating->isChecked();
    filter.rating = m_rating->text();
    runReportingErrors(m_ws.services().dialogs, [&] { m_lists.applyFilter(filter); });
}

void MiniSheetsPage::cancelFilter()
{
    clearInputs(true);
    runReportingErrors(m_ws.services().dialogs, [&] { m_lists.cancelFilter(); });
}

void MiniSheetsPage::selectShop()
{
    // The shop name is passed exactly as typed.
    runReportingErrors(m_ws.services().dialogs, [&] { m_lists.selectShop(m_shop->text()); });
}

void MiniSheetsPage::cancelShopSelection()
{
    clearInputs(false);
    runReportingErrors(m_ws.services().dialogs, [&] { m_lists.cancelShopSelection(); });
}

void MiniSheetsPage::print()
{
    runReportingErrors(m_ws.services().dialogs, [&] {
        // The print time comes from the workspace clock's now().
        previewMiniSheets(m_lists.workingList(), m_ws.services().clock.now(), m_ws.services().printer);
    });
}

void MiniSheetsPage::showState()
{
    // Uncheck and create are enabled once the products are loaded; print only once a list is made.
    m_uncheck->setEnabled(m_lists.loaded());
    m_create->setEnabled(m_lists.loaded());
    m_print->setEnabled(m_lists.listMade());
    m_count->setText(m_lists.countLine());
    for (QWidget *w : std::as_const(m_sortFilterControls)) w->setEnabled(m_lists.sortFilterEnabled());
    // button() gives null when no radio has that id, and then the checked radio stays as it was.
    if (QAbstractButton *sort = m_sorts->button(int(m_lists.sort()))) sort->setChecked(true);
    // Filter and its cancel swap places, as do the shop's two buttons. The shop cancel is disabled
    // while a filter is applied.
    m_filter->setVisible(!m_lists.filtered());
    m_cancelFilter->setVisible(m_lists.filtered());
    m_selectShop->setVisible(!m_lists.shopSelected());
    m_cancelShop->setVisible(m_lists.shopSelected());
    m_cancelShop->setEnabled(!m_lists.filtered());
    m_preview->showCaptions(m_lists.captionsShown(), m_lists.listMade());
}

} // namespace kerbo
