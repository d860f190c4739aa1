/*
 * Shows the working list's current row in read-only boxes on an eight-row grid, with the barcode
 * picture in a fifth column beside them. Each box is registered with the FieldBinder as it is
 * built, so the single load() call in showRow refills all of them. showRow runs whenever the table
 * reports a new current row or new content, and again on each showCaptions call. The captions are
 * gathered in m_captions so that showCaptions can switch them together with the picture; the
 * constructor ends with both hidden.
 */
#include "MiniSheetsPreview.h"

#include "store/Fields.h"
#include "store/Table.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>

namespace kerbo {

namespace {
// Both the barcode label's fixed size and the box the picture is scaled into, so the scaled
// picture always fits the label.
const QSize kBarcodeSize(162, 80);
}

MiniSheetPreview::MiniSheetPreview(Table &list, QWidget *parent)
    : QGroupBox(QStringLiteral("Aperçu mini-fiches"), parent), m_list(list), m_binder(list)
{
    setObjectName(QStringLiteral("GroupBoxApercu"));
    auto *grid = new QGridLayout(this);
    // Every box is bound to its field as it is made, which is what lets one m_binder.load() fill
    // the whole preview; the edit is returned so the caller can place it or give it a caption.
    auto box = [&](const QString &field, const char *name, const QString &spoken) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(true);
        e->setAccessibleName(spoken);
        m_binder.bind(e, field);
        return e;
    };
    // The label's object name follows its buddy's, e.g. "LabelApercuPrix" for the price box; the
    // buddy link sends the label's shortcut focus to that box.
    auto caption = [&](const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QStringLiteral("Label") + buddy->objectName());
        l->setBuddy(buddy);
        m_captions << l;
        return l;
    };
    // Laid out as the printed mini-sheet: name; proof and creation line; offer and price;
    // department, postage and documents; remarks; closing date and claims left.
    grid->addWidget(box(field::ProductName, "ApercuNomProduit", QStringLiteral("Nom du produit")), 0, 0, 1, 4);
    grid->addWidget(box(field::Proof, "ApercuPreuve", QStringLiteral("Preuve d'achat")), 1, 0, 1, 2);
    grid->addWidget(box(field::Created, "ApercuCree", QStringLiteral("Date fiche")), 1, 2, 1, 2);
    grid->addWidget(box(field::Offer1, "ApercuOffre", QStringLiteral("Offre")), 2, 0, 1, 2);
    // The price box is made before its caption because caption() reads the buddy's object name.
    QLineEdit *price = box(field::PriceEuro, "ApercuPrix", QStringLiteral("Prix"));
    grid->addWidget(caption(QStringLiteral("Prix:"), price), 2, 2);
    grid->addWidget(price, 2, 3);
    grid->addWidget(box(field::Department, "ApercuRayon", QStringLiteral("Rayon")), 3, 0);
    grid->addWidget(box(field::Postage, "ApercuTimbre", QStringLiteral("Timbre")), 3, 1);
    // x holds the row and y the column: piece 1 goes to row 3, column 2, and pieces 2 to 4 fill
    // row 4, columns 0 to 2; the loop reads entry i - 1 because pieces are numbered from 1.
    const QPoint pieceCells[4] = {{3, 2}, {4, 0}, {4, 1}, {4, 2}}; // (row, column), as printed
    for (int i = 1; i <= 4; ++i) {
        const QByteArray name = "ApercuPiece" + QByteArray::number(i);
        QLineEdit *piece = box(field::piece(i), name.constData(), QStringLiteral("Pièce à joindre %1").arg(i));
        grid->addWidget(piece, pieceCells[i - 1].x(), pieceCells[i - 1].y());
    }
    // A plain-text box so that multi-line remarks keep their line breaks; it is bound like the
    // line edits, so the same load() fills it.
    auto *remarks = new QPlainTextEdit(this);
    remarks->setObjectName(QStringLiteral("ApercuRemarques"));
    remarks->setReadOnly(true);
    remarks->setAccessibleName(QStringLiteral("Remarques"));
    remarks->setMaximumHeight(70);
    m_binder.bind(remarks, field::Remarks);
    grid->addWidget(remarks, 6, 0, 1, 4);
    QLineEdit *closing = box(field::ClosingDate, "ApercuDateLimite", QStringLiteral("Date limite"));
    QLineEdit *remaining = box(field::Remaining, "ApercuReste", QStringLiteral("Reste"));
    grid->addWidget(caption(QStringLiteral("Date limite :"), closing), 7, 0);
    grid->addWidget(closing, 7, 1);
    grid->addWidget(caption(QStringLiteral("Reste:"), remaining), 7, 2);
    grid->addWidget(remaining, 7, 3);
    m_barcode = new QLabel(this);
    m_barcode->setObjectName(QStringLiteral("ApercuImageGencod"));
    m_barcode->setAccessibleName(QStringLiteral("Code-barre"));
    m_barcode->setFixedSize(kBarcodeSize);
    // Spans all eight rows at column 4, and top alignment keeps the fixed-size label at the top of
    // that tall cell.
    grid->addWidget(m_barcode, 0, 4, 8, 1, Qt::AlignTop);
    // Only columns 0 to 3 stretch, so extra width goes to the boxes and column 4 keeps the
    // barcode's width.
    for (int c = 0; c < 4; ++c) grid->setColumnStretch(c, 1);

    // Both a move to another row and a change of content refresh the boxes and the picture.
    connect(&m_list, &Table::currentChanged, this, &MiniSheetPreview::showRow);
    connect(&m_list, &Table::contentChanged, this, &MiniSheetPreview::showRow);
    // Hides the captions and the picture and, through showRow, fills the boxes for the first time.
    showCaptions(false, false);
}

void MiniSheetPreview::showRow()
{
    m_binder.load();
    // The picture is read only when the list is open and has rows; otherwise the null image gives
    // an empty pixmap, which clears any earlier barcode.
    const bool hasRow = m_list.isOpen() && !m_list.isEmpty();
    const QImage picture = hasRow ? m_list.picture(field::BarcodePicture) : QImage();
    // Smaller than on the sheet panel, with its proportions and its bars kept sharp.
    m_barcode->setPixmap(picture.isNull() ? QPixmap()
                                          : QPixmap::fromImage(picture.scaled(kBarcodeSize, Qt::KeepAspectRatio,
                                                                              Qt::FastTransformation)));
}

// Ends with showRow, so the boxes and the picture are current at the moment they are shown.
void MiniSheetPreview::showCaptions(bool captions, bool picture)
{
    for (QLabel *l : std::as_const(m_captions)) l->setVisible(captions);
    m_barcode->setVisible(picture);
    showRow();
}

} // namespace kerbo
