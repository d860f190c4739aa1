/*
 * Shows one row of a Table as a fixed 796 x 665 form of widgets at absolute pixel positions, each
 * field bound through m_binder to a column of the table. The table's current-row and content
 * signals reload the form, except while m_storing is set. The panel sets that flag around its own
 * writes (store, picker choices, default barcode, rating bounds) and follows each write with one
 * load of its own. load refreshes the values, the read-only state, the proof banner, the pictures
 * and the remarks placement.
 */
#include "SheetPanel.h"

#include "sheets/Ean13.h"
#include "sheets/SheetDisplay.h"
#include "sheets/SheetLifecycle.h"
#include "store/Fields.h"
#include "store/Table.h"
#include "workspace/Workspace.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QSignalBlocker>

namespace kerbo {

namespace {

// Columns of the panel, in pixels: the top rows across, then a left column (documents and
// address) and a right column (barcodes, pictures, shop data).
constexpr int kLabelX = 4, kLabelW = 110, kBoxX = 118;
constexpr int kRightLabelX = 390, kRightBoxX = 484;
// A row step of 23 leaves 2 pixels between boxes 21 high, so rows starting at 140 go 140, 163, 186
// and so on.
constexpr int kRow = 23, kBoxH = 21;
constexpr int kRemarksX = 4, kRemarksW = 376;

QRect leftLabel(int y) { return {kLabelX, y, kLabelW, kBoxH}; }
QRect leftBox(int y, int w = 262) { return {kBoxX, y, w, kBoxH}; }
QRect rightLabel(int y, int w = 92) { return {kRightLabelX, y, w, kBoxH}; }
QRect rightBox(int y, int w = 304) { return {kRightBoxX, y, w, kBoxH}; }
QRect sideLabel(int y) { return {560, y, 80, kBoxH}; }
QRect sideBox(int y, int w = 50) { return {645, y, w, kBoxH}; }

// The product picture: 180 x 200 in its frame beside the barcode, or 540 x 600 over the panel.
const QRect kPictureSmall(608, 258, 182, 202);
const QRect kPictureLarge(250, 58, 542, 602);
// The content height of the small frame: the Box frame's default one-pixel line takes one pixel at
// the top and one at the bottom of 202.
constexpr int kPictureSmallHeight = 200;

} // namespace

SheetPanel::SheetPanel(Workspace &ws, Table &table, bool withPickers, QWidget *parent)
    : QWidget(parent), m_ws(ws), m_table(table), m_binder(table)
{
    setObjectName(QStringLiteral("Panel4"));
    setFixedSize(796, 665);
    buildFields();
    buildPictures(withPickers);
    // Runs after building, so every bound line gets its read-only state and the delete-picture
    // button, if made, its enabled state.
    setEditable(true);
    connect(&m_table, &Table::currentChanged, this, [this] {
        // While the panel writes to the table itself, these reloads are skipped so the lines being
        // stored are not overwritten mid-write.
        if (!m_storing) load();
    });
    connect(&m_table, &Table::contentChanged, this, [this] {
        if (!m_storing) load();
    });
}

// Each field gets a label named "Label" plus the field name, a buddy link and a binding. Callers
// keep the returned line only where it needs more setup.
QLineEdit *SheetPanel::addField(const QString &field, const QString &caption, const QString &objectName,
                                const QRect &label, const QRect &box, const QString &hint)
{
    auto *l = new QLabel(caption, this);
    l->setObjectName(QStringLiteral("Label") + field);
    l->setTextFormat(Qt::PlainText);
    l->setGeometry(label);
    auto *e = new QLineEdit(this);
    e->setObjectName(objectName);
    e->setGeometry(box);
    e->setToolTip(hint);
    l->setBuddy(e);
    e->setAccessibleName(caption);
    m_binder.bind(e, field);
    return e;
}

void SheetPanel::buildFields()
{
    const auto dbEdit = [](const char *field) { return QStringLiteral("DBEdit") + QLatin1String(field); };
    m_name = addField(field::ProductName, QStringLiteral("Nom du produit"), QStringLiteral("DBEdit1"),
                      leftLabel(4), leftBox(4, 430), QStringLiteral("Nom du produit"));
    m_rating = addField(field::Rating, QStringLiteral("Note produit"), QStringLiteral("DBEdit48"),
                        sideLabel(4), sideBox(4, 40), QStringLiteral("note produit"));
    // Any whole number may be typed; it is brought within 1 to 20 when the box is left.
    m_rating->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]{0,9}")), m_rating));
    connect(m_rating, &QLineEdit::editingFinished, this, &SheetPanel::ratingLeft);
    m_offer1 = addField(field::Offer1, QStringLiteral("Offre"), dbEdit("Offre1"), leftLabel(30), leftBox(30, 300));
    addField(field::OfferType, QStringLiteral("Type d'offre"), dbEdit("TyOffre"), sideLabel(30), sideBox(30));
    addField(field::Offer2, QStringLiteral("Conditions"), dbEdit("Offre2"), leftLabel(56), leftBox(56, 430),
             QStringLiteral("Conditions de l'offre"));
    addField(field::Remaining, QStringLiteral("Reste"), dbEdit("Reste"), sideLabel(56), sideBox(56, 40));
    m_proof = addField(field::Proof, QStringLiteral("Preuve d'achat"), dbEdit("Preuve"), leftLabel(82),
                        leftBox(82, 430));
    // Typing a proof reveals the banner at once; its text is only recomputed when the sheet is
    // stored or loaded.
    connect(m_proof, &QLineEdit::textEdited, this, [this] { m_banner->setVisible(true); });
    // applyReadOnly locks this line again after each blanket read-only change of the binder.
    addField(field::ProductId, QStringLiteral("N° de fiche"), dbEdit("NumProduit"), sideLabel(82),
             sideBox(82, 80))
        ->setReadOnly(true);

    // Left column: creation line, documents to enclose, address of the offer.
    int y = 140;
    // These twelve lines (creation, five documents, six address lines) are hidden together by
    // placeRemarks. y runs 140, then 163 to 255 for the documents and 278 to 393 for the address.
    m_documentArea << addField(field::Created, QStringLiteral("Création"), dbEdit("Cree"), leftLabel(y), leftBox(y));
    for (int i = 1; i <= 5; ++i) {
        y += kRow;
        m_documentArea << addField(QStringLiteral("Piece%1").arg(i), QStringLiteral("Pièce %1").arg(i),
                                   dbEdit("Piece") + QString::number(i), leftLabel(y), leftBox(y));
    }
    for (int i = 1; i <= 6; ++i) {
        y += kRow;
        m_documentArea << addField(QStringLiteral("Adresse%1").arg(i), QStringLiteral("Adresse %1").arg(i),
                                   dbEdit("Adresse") + QString::number(i), leftLabel(y), leftBox(y));
    }

    m_remarksLabel = new QLabel(QStringLiteral("Remarques"), this);
    m_remarksLabel->setObjectName(QStringLiteral("LabelRemarques"));
    m_remarksLabel->setGeometry(kRemarksX, 455, 200, 18);
    m_remarks = new QPlainTextEdit(this);
    m_remarks->setObjectName(QStringLiteral("DBMemo1"));
    m_remarks->setToolTip(QStringLiteral("remarques"));
    m_remarks->setAccessibleName(QStringLiteral("Remarques"));
    m_remarks->setTabChangesFocus(true);
    m_remarksLabel->setBuddy(m_remarks);
    m_binder.bind(m_remarks, field::Remarks);

    // Right column: barcode lines (a double-click makes one the default code), shop data.
    y = 140;
    const char *codeNames[] = {"DBEdit13", "DBEdit14", "DBEdit15", "DBEdit16"};
    // Barcode lines sit at 140, 163, 186 and 209, so the default code lands at 232.
    for (int i = 0; i < 4; ++i) {
        QLineEdit *line = addField(QStringLiteral("Gencod%1").arg(i + 1), QStringLiteral("Gencod %1").arg(i + 1),
                                   QString::fromLatin1(codeNames[i]), rightLabel(y), rightBox(y));
        m_codeLines << line;
        y += kRow;
    }
    m_codeLines << addField(field::DefaultBarcode, QStringLiteral("Gencod défaut"), QStringLiteral("DBEdit23"),
                            rightLabel(y), rightBox(y, 140), QStringLiteral("code-barre par défaut"));
    for (QLineEdit *line : std::as_const(m_codeLines)) line->installEventFilter(this);
    y = 370;
    addField(field::Department, QStringLiteral("Rayon"), dbEdit("Rayon"), rightLabel(y), rightBox(y, 120),
             QStringLiteral("rayon"));
    addField(field::PriceText, QStringLiteral("Prix indicatif"), dbEdit("PrixIndi"), rightLabel(y + kRow),
             rightBox(y + kRow, 120), QStringLiteral("prix indicatif"));
    addField(field::PriceEuro, QStringLiteral("Prix en euros"), dbEdit("PrixEuro"), rightLabel(y + 2 * kRow),
             rightBox(y + 2 * kRow, 120), QStringLiteral("prix en euros"));
    addField(field::PriceFranc, QStringLiteral("Prix en francs"), dbEdit("PrixFranc"), rightLabel(y + 3 * kRow),
             rightBox(y + 3 * kRow, 120), QStringLiteral("prix en francs"));
    y = 490;
    addField(field::Shops, QStringLiteral("Enseigne(s)"), dbEdit("Enseigne"), rightLabel(y), rightBox(y),
             QStringLiteral("enseigne(s)"));
    addField(field::ClosingDate, QStringLiteral("Date limite"), dbEdit("DateLimite"), rightLabel(y + kRow),
             rightBox(y + kRow, 100));
    addField(field::Postage, QStringLiteral("Timbre"), dbEdit("Timbre"), rightLabel(y + 2 * kRow),
             rightBox(y + 2 * kRow), QStringLiteral("timbre"));

    // Sits just under the proof row, which starts at 82 and ends at 103, and takes no focus, so
    // Tab never stops in it.
    m_banner = new QPlainTextEdit(this);
    m_banner->setObjectName(QStringLiteral("MemoPreuve"));
    m_banner->setReadOnly(true);
    m_banner->setGeometry(4, 108, 788, 30);
    m_banner->setAccessibleName(QStringLiteral("Preuve d'achat à fournir"));
    m_banner->setFocusPolicy(Qt::NoFocus);
    m_banner->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void SheetPanel::buildPictures(bool withPickers)
{
    m_barcode = new QLabel(this);
    m_barcode->setObjectName(QStringLiteral("ImageCodeBarre"));
    m_barcode->setGeometry(kRightLabelX, 258, kBarcodeWidth, kBarcodeHeight);
    m_barcode->setAccessibleName(QStringLiteral("Code-barre"));
    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("Image7"));
    m_picture->setGeometry(kPictureSmall);
    m_picture->setFrameShape(QFrame::Box);
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setAutoFillBackground(true);
    m_picture->setAccessibleName(QStringLiteral("Visuel du produit"));
    m_picture->setToolTip(QStringLiteral("double-clic sur l'image pour changer la taille"));
    m_picture->installEventFilter(this);
    // Kept hidden over the small frame; keepPicture only fills it with a copy of the shown
    // picture.
    m_keptPicture = new QLabel(this);
    m_keptPicture->setObjectName(QStringLiteral("Image12"));
    m_keptPicture->setGeometry(kPictureSmall);
    m_keptPicture->hide();
    // Without pickers there is no delete button, and m_proofPicker stays null, which showPickers
    // checks.
    if (!withPickers) return;
    m_deletePicture = new QPushButton(QStringLiteral("Supprimer le visuel"), this);
    m_deletePicture->setObjectName(QStringLiteral("RbButton38"));
    m_deletePicture->setToolTip(QStringLiteral("Supprime le visuel"));
    m_deletePicture->setGeometry(608, 462, 182, 24);
    connect(m_deletePicture, &QPushButton::clicked, this, [this] {
        try {
            if (deleteCurrentPicture(m_ws)) emit pictureDeleted();
        } catch (const StoreError &) {
            // the picture stays as it was
        }
        // Whether the delete succeeded, returned false or threw, the pictures are read again from
        // the table.
        showPictures();
    });

    m_proofPicker = new QComboBox(this);
    m_proofPicker->setObjectName(QStringLiteral("ComboBox2"));
    m_proofPicker->setToolTip(QStringLiteral("preuve d'achat"));
    m_proofPicker->addItems(proofChoices());
    // Each picker takes the exact place of the line it stands in for, and showPickers swaps which
    // of the two is visible.
    m_proofPicker->setGeometry(m_proof->geometry());
    m_proofPicker->setAccessibleName(QStringLiteral("Preuve d'achat"));
    m_kindPicker = new QComboBox(this);
    m_kindPicker->setObjectName(QStringLiteral("ComboBox3"));
    m_kindPicker->setToolTip(QStringLiteral("type d'offre"));
    m_kindPicker->addItems(offerKindChoices());
    m_kindPicker->setGeometry(m_offer1->geometry());
    m_kindPicker->setAccessibleName(QStringLiteral("Offre"));
    // activated comes only from a user choice, even one equal to the current item, so setting the
    // index in code never writes.
    connect(m_proofPicker, &QComboBox::activated, this, [this] {
        applyPicker(m_proofPicker, field::Proof, [this] { applyProof(m_table, m_proofPicker->currentText()); });
    });
    connect(m_kindPicker, &QComboBox::activated, this, [this] {
        applyPicker(m_kindPicker, field::Offer1, [this] { applyOfferKind(m_table, m_kindPicker->currentText()); });
    });
    showPickers(false);
}

void SheetPanel::applyPicker(QComboBox *picker, const QString &field, const std::function<void()> &write)
{
    // A table that is only being browsed takes no choice.
    if (m_table.state() == Table::State::Browse) return;
    // What was typed goes into the row first: the row is shown again once the choice is in it.
    if (!store()) {
        // Refused (the engine's message shown): the picker goes back to what the row holds, so
        // that the choice and the fields typed stay as they are on screen.
        const QSignalBlocker block(picker);
        // The blocker keeps this reset silent. A row text that is not among the choices gives
        // index -1, which leaves the picker showing nothing.
        picker->setCurrentIndex(picker->findText(m_table.text(field)));
        return;
    }
    {
        // The rollback clears the flag on any exit from write, a thrown error included, so later
        // table signals reload again.
        const QScopedValueRollback<bool> storing(m_storing, true);
        write();
    }
    // One load shows the row with the choice in it, since the table's own signals were skipped
    // during the write.
    load();
}

void SheetPanel::showPickers(bool shown)
{
    if (!m_proofPicker) return;
    m_proofPicker->setVisible(shown);
    m_kindPicker->setVisible(shown);
    m_proof->setVisible(!shown);
    m_offer1->setVisible(!shown);
    // Visible pickers join the tab order after the name: name, then offer kind, then proof.
    if (shown) {
        setTabOrder(m_name, m_kindPicker);
        setTabOrder(m_kindPicker, m_proofPicker);
    }
}

void SheetPanel::load()
{
    // Values come first because placeRemarks reads the first document line's text, and showBanner
    // falls back to the proof line when the table cannot be read.
    m_binder.load();
    applyReadOnly();
    showBanner();
    showPictures();
    placeRemarks();
}

bool SheetPanel::store()
{
    // A panel that may not be edited has nothing to store, and that counts as a success.
    if (!m_editable) return true;
    QString error;
    // The flag keeps the table's change signals during the write from reloading over the lines
    // still being read.
    m_storing = true;
    const bool ok = m_binder.store(&error);
    m_storing = false;
    if (!ok) {
        m_ws.services().dialogs.error(error);
        return false;
    }
    // The proof may have changed, so the banner follows the stored value.
    showBanner();
    return true;
}

void SheetPanel::setEditable(bool editable)
{
    m_editable = editable;
    applyReadOnly();
    if (m_deletePicture) m_deletePicture->setEnabled(editable);
    setToolTip(editable ? QStringLiteral("Les données de la fiche produit sont modifiables")
                        : QStringLiteral("Actuellement, les données de la fiche produit ne sont pas modifiables"));
}

void SheetPanel::applyReadOnly()
{
    // With no row there is nothing to type into: what was typed would have nowhere to go.
    const bool noRow = !m_table.isOpen() || (m_table.isEmpty() && m_table.state() != Table::State::Insert);
    m_binder.setReadOnly(!m_editable || noRow);
    // The binder's blanket setting would unlock the sheet number, so it is locked again each time.
    if (QWidget *num = m_binder.widget(field::ProductId)) static_cast<QLineEdit *>(num)->setReadOnly(true);
}

void SheetPanel::placeRemarks()
{
    // Documents show when the first document line is not bound, holds text, or a sheet is being
    // inserted. An existing sheet with an empty first line gets the other remarksGeometry and its
    // document boxes hidden.
    const bool documents = !m_binder.widget(QStringLiteral("Piece1")) ||
                           !static_cast<QLineEdit *>(m_binder.widget(QStringLiteral("Piece1")))->text().isEmpty() ||
                           m_table.state() == Table::State::Insert;
    m_remarks->setGeometry(remarksGeometry(documents, kRemarksX, kRemarksW));
    m_remarksLabel->setVisible(documents);
    // What the remarks cover cannot be reached: those boxes are hidden rather than tabbed into.
    for (QWidget *box : std::as_const(m_documentArea)) {
        box->setVisible(documents);
        // The label is found by dropping the six letters of "DBEdit": "DBEditPiece1" gives
        // "LabelPiece1", the name addField gave it. A line whose suffix names no label leaves its
        // label as it is.
        if (QLabel *l = findChild<QLabel *>(QStringLiteral("Label") + box->objectName().mid(6))) l->setVisible(documents);
    }
}

void SheetPanel::showBanner()
{
    QString proof;
    try {
        // A closed table counts as no proof; a read error falls back to what the proof line holds.
        proof = m_table.isOpen() ? m_table.text(field::Proof) : QString();
    } catch (const StoreError &) {
        proof = m_proof->text();
    }
    const ProofBanner banner = bannerForProof(proof);
    m_banner->setPlainText(banner.text);
    QPalette p = m_banner->palette();
    p.setColor(QPalette::Text, banner.colour);
    m_banner->setPalette(p);
    m_banner->setVisible(true);
}

void SheetPanel::showPictures()
{
    QImage code;
    try {
        if (m_table.isOpen()) code = m_table.picture(field::BarcodePicture);
    } catch (const StoreError &) {
        // an unreadable barcode shows as none; the fields still show
    }
    m_barcode->setPixmap(code.isNull() ? QPixmap() : QPixmap::fromImage(code));
    QImage picture;
    try {
        // Only a row of an open, non-empty table has a product picture to read.
        if (m_table.isOpen() && !m_table.isEmpty()) picture = sheetPicture(m_table, m_ws.visuels());
    } catch (const StoreError &) {
        // an unreadable picture shows as none; the fields still show
    }
    // The unscaled picture is kept so each resize scales from it rather than from an already
    // shrunk pixmap.
    m_shownPicture = picture;
    showScaledPicture();
}

void SheetPanel::showScaledPicture()
{
    const QSize room = m_picture->contentsRect().size();
    if (m_shownPicture.isNull()) {
        // The placeholder of a sheet without picture.
        m_picture->setText(QStringLiteral("Pas de visuel"));
        return;
    }
    // The picture is scaled to fit the frame's inside with its proportions kept: a 400 x 200
    // picture in 180 x 200 becomes 180 x 90.
    m_picture->setPixmap(QPixmap::fromImage(m_shownPicture.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void SheetPanel::togglePictureSize()
{
    // A content height of 200 means the small frame, which grows; any other height shrinks back.
    if (m_picture->contentsRect().height() != kPictureSmallHeight) {
        shrinkPicture();
        return;
    }
    m_picture->setGeometry(kPictureLarge);
    // Raised so the large frame covers the fields it overlaps.
    m_picture->raise();
    showScaledPicture();
}

void SheetPanel::shrinkPicture()
{
    m_picture->setGeometry(kPictureSmall);
    showScaledPicture();
}

void SheetPanel::keepPicture()
{
    // A null picture clears the kept copy rather than leaving the previous one.
    m_keptPicture->setPixmap(m_shownPicture.isNull() ? QPixmap() : QPixmap::fromImage(m_shownPicture));
}

bool SheetPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick && watched == m_picture) {
        togglePictureSize();
        return true;
    }
    if (event->type() == QEvent::MouseButtonDblClick)
        if (auto *line = qobject_cast<QLineEdit *>(watched); line && m_codeLines.contains(line)) {
            makeDefaultCode(line);
            return true; // a line edit would only select a word
        }
    return QWidget::eventFilter(watched, event);
}

void SheetPanel::makeDefaultCode(QLineEdit *line)
{
    // Only an existing row of an open table in an editable panel can take a default code; new
    // sheets and empty tables are left alone.
    if (!m_editable || !m_table.isOpen() || m_table.isEmpty() || m_table.state() == Table::State::Insert) return;
    // What was typed is stored first; a refusal stops here, with its message already shown.
    if (!store()) return;
    try {
        m_storing = true;
        setDefaultBarcode(m_table, line->text());
        m_storing = false;
    } catch (const StoreError &e) {
        // On failure the flag is cleared and the table cancelled before the message, and the load
        // below shows the row as it then stands.
        m_storing = false;
        m_table.cancel();
        m_ws.services().dialogs.error(e.message());
    }
    load();
}

void SheetPanel::ratingLeft()
{
    // A refused store leaves the rating as typed, without bringing it into range.
    if (!m_editable || !store()) return;
    try {
        m_storing = true;
        keepRatingInBounds(m_table);
        m_storing = false;
    } catch (const StoreError &e) {
        m_storing = false;
        // After a StoreError the message is shown, and the load below still runs.
        m_ws.services().dialogs.error(e.message());
    }
    load();
}

} // namespace kerbo
