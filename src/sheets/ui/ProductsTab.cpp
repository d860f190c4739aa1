/*
 * Builds the Produits tab: a list pane with sort, search and the sheet buttons, the sheet panel
 * beside it, a floating panel that shows the last captured text, and the product alert dialog.
 * Almost every button first calls storeTyped(), which stores the panel's typed values and stops
 * the action when that fails. SheetSelection does the work, and its signals drive the display: a
 * selection reloads the panel, manual entry switches captions and pickers, a search disables the
 * sheet buttons, and undo availability enables Restaurer. enterProductsTab runs when the tab
 * appears, and tryLeaveProductsTab, which can refuse, runs before the tab is left.
 */
#include "ProductsTab.h"

#include "ProductAlertDialog.h"
#include "SheetListPane.h"
#include "SheetListView.h"
#include "SheetPanel.h"
#include "SheetPrintButton.h"
#include "sheets/SheetPicture.h"
#include "common/ui/PanelDrag.h"
#include "sheets/SheetSelection.h"
#include "store/ReportErrors.h"
#include "store/Table.h"
#include "workspace/Workspace.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kerbo {

namespace {
// The edit and close captions swap with the captured-text panel's state; the two manual captions
// swap with manual entry and also serve as tooltips.
const QString kEditCaption = QStringLiteral("Edition fiche");
const QString kCloseCaption = QStringLiteral("Fermer fiche");
const QString kManualIdle = QStringLiteral("Ajouter fiche manuelle");
const QString kManualOpen = QStringLiteral("Valider fiche manuelle");
const QString kEditHint = QStringLiteral("Edite la fiche contenue dans le presse-papier");
} // namespace

ProductsTab::ProductsTab(Workspace &ws, SheetSelection &selection, QWidget *parent)
    : QWidget(parent), m_ws(ws), m_selection(selection)
{
    setObjectName(QStringLiteral("ProductsTab"));
    m_panel = new SheetPanel(ws, ws.produits(), true, this);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    // buildLeft creates m_pane, so it must run before the sortChanged connection below uses it.
    layout->addWidget(buildLeft());
    layout->addWidget(m_panel, 0, Qt::AlignTop);
    layout->addStretch();

    // Over the whole tab, list included, as the Web tab's sheet panel lies over its page.
    m_capturedPanel = new QWidget(this);
    m_capturedPanel->setObjectName(QStringLiteral("Panel2"));
    m_capturedPanel->setAutoFillBackground(true);
    // The panel is a child of the tab but not in its layout, so it floats at this fixed place and
    // size over the list and the sheet panel.
    m_capturedPanel->setGeometry(1, 1, 520, 420);
    new PanelDrag(m_capturedPanel);
    auto *captured = new QVBoxLayout(m_capturedPanel);
    auto *close = new QToolButton(m_capturedPanel);
    close->setObjectName(QStringLiteral("Image29"));
    close->setText(QStringLiteral("×"));
    close->setToolTip(QStringLiteral("Fermer"));
    close->setAccessibleName(QStringLiteral("Fermer"));
    m_capturedText = new QPlainTextEdit(m_capturedPanel);
    m_capturedText->setObjectName(QStringLiteral("Memo8"));
    m_capturedText->setReadOnly(true);
    m_capturedText->setAccessibleName(QStringLiteral("Dernière fiche saisie"));
    captured->addWidget(close, 0, Qt::AlignRight);
    captured->addWidget(m_capturedText);
    // It stays hidden until toggleCapturedText opens it.
    m_capturedPanel->hide();
    connect(close, &QToolButton::clicked, this, &ProductsTab::toggleCapturedText);

    m_alert = new ProductAlertDialog(ws, this);
    // A SheetPicture parented to the tab; setPictures can replace it with another.
    setPictures(*new SheetPicture(ws, this));

    connect(&selection, &SheetSelection::sheetSelected, this, &ProductsTab::showSelection);
    connect(&selection, &SheetSelection::manualEntryChanged, this, &ProductsTab::showManualEntry);
    // Starting a search on Produits disables the sheet buttons, and ending it enables them again.
    connect(&selection, &SheetSelection::searchingChanged, this, [this](bool searching) {
        if (searching) disableSheetButtons();
        else enableSheetButtons();
    });
    // A search in the Archives list also disables these buttons, but ending it does not enable
    // them; only this tab's handlers do.
    connect(&selection.archives(), &SheetListModel::searchingChanged, this, [this](bool searching) {
        if (searching) disableSheetButtons();
    });
    // The radio buttons follow the model's order, even when it changes without a click here.
    connect(&selection.products(), &SheetListModel::sortChanged, m_pane, &SheetListPane::showSort);
    connect(&selection, &SheetSelection::undoAvailabilityChanged, this, &ProductsTab::showUndo);
    connect(&selection, &SheetSelection::sheetsChanged, m_panel, &SheetPanel::load);
    connect(m_panel, &SheetPanel::pictureDeleted, this, [this] { m_panel->load(); });
    // Fills the panel and the Restaurer state once at start-up, before any signal has arrived.
    m_panel->load();
    showUndo();
}

QPushButton *ProductsTab::button(const QString &caption, const QString &objectName, const QString &hint)
{
    auto *b = new QPushButton(caption, this);
    b->setObjectName(objectName);
    b->setToolTip(hint);
    return b;
}

QWidget *ProductsTab::buildLeft()
{
    m_pane = new SheetListPane(m_selection, m_selection.products(),
                               {QStringLiteral("Panel5"), QStringLiteral("Edit4"), QStringLiteral("BitBtn11"),
                                QStringLiteral("Recherche d'un produit"), QStringLiteral("DBLookupListBox2"),
                                QStringLiteral("Liste des offres"),
                                {QStringLiteral("RbNouveautes"), QStringLiteral("RbAlphabetique"), QStringLiteral("RbUrgentes"),
                                 QStringLiteral("RbNoteProduit")}},
                               productsCaption, this);
    m_pane->setFixedWidth(200);
    m_pane->list()->setToolTip(QStringLiteral("Liste des produits enregistrés"));
    // Moving to another row first stores the panel's typed values and returns store()'s result to
    // the list.
    m_pane->list()->beforeMove = [this] { return storeTyped(); };
    connect(m_pane, &SheetListPane::searchRequested, this, &ProductsTab::searchClicked);
    connect(m_pane, &SheetListPane::sortRequested, this, &ProductsTab::sortClicked);
    QVBoxLayout *v = m_pane->column();

    m_purge = button(QStringLiteral("Suppimer fiches périmées"), QStringLiteral("BitBtn5"));
    m_delete = button(QStringLiteral("Supprimer la fiche"), QStringLiteral("BitBtn80"));
    m_restore = button(QStringLiteral("Restaurer la fiche"), QStringLiteral("BitBtn43"),
                       QStringLiteral("Récupère la dernière fiche supprimée"));
    m_print = new SheetPrintButton(m_ws, this);
    // The typed values are stored before printing; the result of the store is not checked.
    m_print->beforePrint = [this] { storeTyped(); };
    m_capturedButton = button(kEditCaption, QStringLiteral("RbButton32"), kEditHint);
    m_alertButton = button(QStringLiteral("Alerte Produit"), QStringLiteral("BoutonAlerte"));
    m_manual = button(kManualIdle, QStringLiteral("BitBtn45"), kManualIdle);
    m_copyPicture = button(QStringLiteral("Copie visuel"), QStringLiteral("BitBtn12"),
                           QStringLiteral("Supprime l'image et la remplace par le contenu du presse-papier"));
    for (QPushButton *b : {m_purge, m_delete, m_restore, static_cast<QPushButton *>(m_print), m_capturedButton,
                           m_alertButton, m_manual, m_copyPicture})
        v->addWidget(b);
    // Supprimer and Restaurer share one spot: a successful delete shows Restaurer, and a restore
    // or a new selection shows Supprimer again.
    m_restore->hide();

    connect(m_purge, &QPushButton::clicked, this, [this] {
        if (!storeTyped()) return;
        runReportingErrors(m_ws.services().dialogs, [this] { m_selection.purgeExpired(); });
    });
    connect(m_delete, &QPushButton::clicked, this, [this] {
        if (!storeTyped()) return;
        runReportingErrors(m_ws.services().dialogs, [this] {
            // When deleteSheet returns false, the buttons stay as they are.
            if (!m_selection.deleteSheet()) return;
            // After a delete, the manual-sheet captions and pickers show entry as closed.
            showManualEntry(false);
            m_restore->show();
            m_delete->hide();
        });
    });
    connect(m_restore, &QPushButton::clicked, this, [this] {
        // The buttons swap back before the restore call runs.
        m_restore->hide();
        m_delete->show();
        runReportingErrors(m_ws.services().dialogs, [this] { m_selection.restoreDeletedSheet(); });
    });
    connect(m_capturedButton, &QPushButton::clicked, this, &ProductsTab::toggleCapturedText);
    connect(m_copyPicture, &QPushButton::clicked, this, &ProductsTab::pastePicture);
    connect(m_alertButton, &QPushButton::clicked, this, [this] {
        if (!storeTyped()) return;
        m_alert->exec();
    });
    connect(m_manual, &QPushButton::clicked, this, [this] {
        // Both checks amount to a panel store, whether this click opens a manual sheet or
        // validates one; a failure leaves the manual state unchanged.
        if (!m_selection.manualSheetOpen() && !storeTyped()) return;
        if (m_selection.manualSheetOpen() && !m_panel->store()) return;
        // Any search on Produits ends before the manual sheet is toggled.
        m_selection.products().endSearch();
        runReportingErrors(m_ws.services().dialogs, [this] {
            // The proof and offer kind currently picked on the panel go with the toggle.
            m_selection.toggleManualSheet(m_panel->proofPicker()->currentText(), m_panel->kindPicker()->currentText());
        });
    });
    return m_pane;
}

bool ProductsTab::storeTyped()
{
    return m_panel->store();
}

void ProductsTab::sortClicked(SheetSort sort)
{
    // When storing fails, the radio buttons show the model's order again, so no order that was not
    // applied stays checked.
    if (!storeTyped()) {
        m_pane->showSort(m_selection.products().sort());
        return;
    }
    runReportingErrors(m_ws.services().dialogs, [&] { m_selection.sort(sort); });
    // Only the Newest order asks for the browser to stop.
    if (sort == SheetSort::Newest) emit browserStopRequested();
    // Sorting ends any search, so the sheet buttons come back and the panel becomes editable
    // again.
    enableSheetButtons();
    m_panel->setEditable(true);
    m_panel->load();
}

void ProductsTab::searchClicked(const QString &text)
{
    if (!storeTyped()) return;
    runReportingErrors(m_ws.services().dialogs, [&] { m_selection.search(text); });
}

void ProductsTab::disableSheetButtons()
{
    // Purge and Alerte stay enabled during a search; only delete, print and the captured-text
    // button are disabled, and the panel becomes read-only.
    for (QWidget *b : {static_cast<QWidget *>(m_delete), static_cast<QWidget *>(m_print),
                       static_cast<QWidget *>(m_capturedButton)})
        b->setEnabled(false);
    m_panel->setEditable(false);
}

void ProductsTab::enableSheetButtons()
{
    for (QWidget *b : {static_cast<QWidget *>(m_purge), static_cast<QWidget *>(m_delete),
                       static_cast<QWidget *>(m_print), static_cast<QWidget *>(m_capturedButton),
                       static_cast<QWidget *>(m_alertButton)})
        b->setEnabled(true);
    m_panel->setEditable(true);
}

void ProductsTab::showSelection()
{
    // The pickers show only while a manual sheet is open.
    m_panel->showPickers(m_selection.manualSheetOpen());
    m_panel->load();
    m_delete->show();
    // A new selection resets the Supprimer/Restaurer swap.
    m_restore->hide();
}

void ProductsTab::showManualEntry(bool open)
{
    m_manual->setText(open ? kManualOpen : kManualIdle);
    m_manual->setToolTip(open ? kManualOpen : kManualIdle);
    m_panel->showPickers(open);
    m_panel->load();
    if (open) {
        m_panel->nameField()->setFocus();
        // The white background marks the name field during manual entry, and an empty style sheet
        // removes it.
        m_panel->nameField()->setStyleSheet(QStringLiteral("background: white"));
    } else {
        m_panel->nameField()->setStyleSheet(QString());
    }
}

void ProductsTab::showUndo()
{
    // Only enabled here; whether Restaurer is visible is decided by the delete and restore clicks.
    m_restore->setEnabled(m_selection.restoreAvailable());
}

void ProductsTab::setCapturedText(const QString &text)
{
    // The text is only kept; an open panel shows it the next time it is opened.
    m_capturedCopy = text;
}

void ProductsTab::toggleCapturedText()
{
    // A hidden panel means this click opens it.
    const bool open = m_capturedPanel->isHidden();
    if (open) {
        m_capturedText->setPlainText(m_capturedCopy);
        m_capturedPanel->move(1, 1); // wherever it was dragged last time
        m_capturedPanel->show();
        // It is raised above the list and the sheet panel, which it overlaps.
        m_capturedPanel->raise();
    } else {
        m_capturedPanel->hide();
    }
    showCapturedButton(open);
}

void ProductsTab::showCapturedButton(bool panelOpen)
{
    m_capturedButton->setText(panelOpen ? kCloseCaption : kEditCaption);
    m_capturedButton->setToolTip(panelOpen ? kCloseCaption : kEditHint);
}

void ProductsTab::addButton(QPushButton *button)
{
    // A button added from outside joins the pane's column below the tab's own buttons.
    button->setParent(m_pane);
    m_pane->column()->addWidget(button);
}

void ProductsTab::addSubTab(QWidget *page, const QString &title)
{
    // The sub-tab widget is made with the first page and placed in the row right after the sheet
    // panel; layout() is the QHBoxLayout set in the constructor, so the cast holds.
    if (!m_subTabs) {
        m_subTabs = new QTabWidget(this);
        m_subTabs->setObjectName(QStringLiteral("PageControlProduits"));
        auto *row = static_cast<QHBoxLayout *>(layout());
        row->insertWidget(row->indexOf(m_panel) + 1, m_subTabs, 0, Qt::AlignTop);
    }
    m_subTabs->addTab(page, title);
}

void ProductsTab::setPictures(SheetPicture &pictures)
{
    // The previous picture source is disconnected before the new one is connected.
    if (m_pictures) m_pictures->disconnect(this);
    m_pictures = &pictures;
    connect(m_pictures, &SheetPicture::sheetPictureChanged, m_panel, &SheetPanel::showPictures);
}

void ProductsTab::pastePicture()
{
    if (!storeTyped()) return;
    // keepPicture runs before the paste; showPictures runs after it, even when the paste reported
    // an error.
    m_panel->keepPicture();
    runReportingErrors(m_ws.services().dialogs, [this] { m_pictures->pasteSheetPicture(); });
    m_panel->showPictures();
}

void ProductsTab::enterProductsTab()
{
    // The picture shrinks first, then SheetSelection returns to the remembered sheet. The panel is
    // editable only when no search is running, and the manual entry is shown closed before the
    // final reload.
    m_panel->shrinkPicture();
    m_selection.enterProductsTab();
    m_panel->setEditable(!m_selection.searching());
    showManualEntry(false);
    m_panel->load();
}

bool ProductsTab::tryLeaveProductsTab()
{
    // Leaving takes two stores: the panel's typed values, then a sheet being typed by hand. Either
    // failure keeps the tab.
    if (!storeTyped()) return false;
    if (!m_selection.tryLeaveProductsTab()) return false;
    // Once leaving is allowed, the pickers hide, and the captured-text panel closes with its
    // button caption reset.
    m_panel->showPickers(false);
    m_capturedPanel->hide();
    showCapturedButton(false);
    return true;
}

} // namespace kerbo
