#include "SheetPrint.h"

#include "common/Fonts.h"
#include "common/Locale.h"
#include "common/Seams.h"
#include "common/Titles.h"
#include "store/Fields.h"
#include "store/Table.h"

#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>

namespace kerbo {

namespace {

constexpr double kLayoutDpi = 96;
constexpr QPointF kTopBand{19, 19};
constexpr QPointF kBottomBand{19, 561};
constexpr QSizeF kBandSize{756, 542};

const QString kTitleTop = QStringLiteral("Impression fiche en haut");
const QString kTitleBottom = QStringLiteral("Impression fiche en bas");

SheetElement text(const QString &field, QPointF at, bool bold = false)
{
    SheetElement e;
    e.field = field;
    e.at = at;
    e.bold = bold;
    return e;
}

SheetElement caption(const QString &caption, QPointF at)
{
    SheetElement e;
    e.caption = caption;
    e.at = at;
    return e;
}

SheetElement centred(const QString &field, QPointF at)
{
    SheetElement e = text(field, at);
    e.centred = true;
    return e;
}

SheetElement wrapped(const QString &field, QPointF at, QSizeF box)
{
    SheetElement e = text(field, at);
    e.kind = SheetElement::Kind::Wrapped;
    e.box = box;
    return e;
}

// The heading shared by every layout: creation line, product name, proof and the offer lines.
QList<SheetElement> heading(double proofY, double offerY, double conditionsY, double nameY)
{
    SheetElement name = centred(field::ProductName, {344, nameY});
    name.bold = true;
    name.pixelSize = 15;
    return {text(field::Created, {0, -4}), name, centred(field::Proof, {341, proofY}),
            centred(field::Offer1, {342, offerY}), centred(field::Offer2, {342, conditionsY})};
}

QList<SheetElement> fullBody(SheetHalf half)
{
    const bool top = half == SheetHalf::Top;
    // The bottom half's layout moves a few elements: left column up, barcode column left.
    const double lift = top ? 0 : 16;
    const double barcodeX = top ? 392 : 384;
    QList<SheetElement> out{
        caption(QStringLiteral("Date limite :"), {616, 0}),
        text(field::ClosingDate, {688, 0}, true),
        text(field::Postage, {16, 101 - lift}),
        caption(QStringLiteral("Rayon :"), {16, 122 - lift}),
        text(field::Department, {64, 120 - lift}, true),
        text(field::PriceText, {16, 143 - lift}),
        caption(QStringLiteral("Pièces à joindre :"), {16, 168}),
        caption(QStringLiteral("Adresse de l'offre :"), {16, 263}),
        caption(QStringLiteral("Gencod(s) :"), {barcodeX, 97}),
        caption(QStringLiteral("Gencod defaut :"), {barcodeX, top ? 196.0 : 188.0}),
        text(field::DefaultBarcode, {480, top ? 196.0 : 188.0}),
        caption(QStringLiteral("Enseigne(s) :"), {352, 340}),
        text(field::Shops, {top ? 424.0 : 432.0, 340}),
        caption(QStringLiteral("Notes :"), {304, top ? 358.0 : 366.0}),
        wrapped(field::Remarks, {16, top ? 376.0 : 384.0}, {729, top ? 161.0 : 153.0}),
    };
    const double pieces[] = {186, 200, 215, 229, 244};
    for (int i = 0; i < 5; ++i) out << text(QStringLiteral("Piece%1").arg(i + 1), {16, pieces[i]});
    const double addresses[] = {282, 295, 309, 323, 337};
    for (int i = 0; i < 5; ++i) out << text(QStringLiteral("Adresse%1").arg(i + 1), {16, addresses[i]});
    const double barcodeLineYs[] = {116, 132, 148, 164};
    for (int i = 0; i < 4; ++i) out << text(QStringLiteral("Gencod%1").arg(i + 1), {barcodeX, barcodeLineYs[i]});

    SheetElement barcode;
    barcode.kind = SheetElement::Kind::Picture;
    barcode.field = field::BarcodePicture;
    barcode.at = {392, 200};
    barcode.box = top ? QSizeF(273, 161) : QSizeF(281, 137);
    // Drawn first, so that the default code's line is written over the picture's top.
    out.prepend(barcode);

    if (top) {
        SheetElement cut; // where to cut the page in two
        cut.kind = SheetElement::Kind::Line;
        cut.at = {0, 525};
        cut.box = {753, 0};
        out << cut;
    }
    return out;
}

void drawElement(const SheetElement &e, const SheetValues &sheet, QPainter &painter)
{
    switch (e.kind) {
    case SheetElement::Kind::Picture: {
        if (sheet.barcode.isNull()) return;
        const QSizeF size = QSizeF(sheet.barcode.size()).scaled(e.box, Qt::KeepAspectRatio);
        painter.drawImage(QRectF(e.at, size), sheet.barcode);
        return;
    }
    case SheetElement::Kind::Line: {
        QPen pen(Qt::black);
        pen.setWidthF(1);
        painter.setPen(pen);
        painter.drawLine(e.at, e.at + QPointF(e.box.width(), 0));
        return;
    }
    case SheetElement::Kind::Text:
    case SheetElement::Kind::Wrapped:
        break;
    }
    const QString value = e.field.isEmpty() ? e.caption : sheet.text(e.field);
    if (value.isEmpty()) return;
    painter.setFont(layoutFont(QStringLiteral("Times New Roman"), e.pixelSize, e.bold));
    painter.setPen(Qt::black);
    if (e.kind == SheetElement::Kind::Wrapped) {
        // Remarks longer than their box are cut at its edge rather than over the next sheet.
        painter.drawText(QRectF(e.at, e.box), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                         QString(value).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        return;
    }
    const int flags = (e.centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip;
    const QRectF at(e.at, QSizeF(0, 0));
    // A line of text hides what lies beneath it: the default code's line overlaps the top of
    // the barcode picture and must stay readable there.
    painter.fillRect(painter.boundingRect(at, flags, value), Qt::white);
    painter.drawText(at, flags, value);
}

} // namespace

SheetLayout sheetLayout(SheetHalf half, bool full)
{
    const bool top = half == SheetHalf::Top;
    SheetLayout layout;
    layout.half = half;
    layout.full = full;
    // The remarks layouts are told apart from the full ones by a trailing blank.
    layout.title = (top ? kTitleTop : kTitleBottom) + (full ? QString() : QStringLiteral(" "));
    layout.band = top ? kTopBand : kBottomBand;
    layout.bandSize = kBandSize;
    if (full) {
        layout.elements = heading(top ? 36 : 34, 56, 72, 16) + fullBody(half);
    } else {
        layout.elements = top ? heading(36, 56, 72, 16) : heading(26, 48, 64, 8);
        layout.elements << wrapped(field::Remarks, top ? QPointF(16, 104) : QPointF(16, 96),
                                   top ? QSizeF(729, 425) : QSizeF(729, 433));
    }
    return layout;
}

SheetValues readSheetValues(const Table &produits)
{
    SheetValues out;
    for (const FieldDef &f : produits.fields()) {
        if (f.type == FieldType::Picture) continue;
        const bool amount = f.type == FieldType::Money && !produits.isNull(f.name);
        out.texts.insert(f.name, amount ? formatMoney(produits.money(f.name)) : produits.text(f.name));
    }
    out.barcode = produits.picture(field::BarcodePicture);
    return out;
}

bool hasDocumentsToEnclose(const SheetValues &sheet)
{
    return !sheet.text(QStringLiteral("Piece1")).trimmed().isEmpty();
}

void renderSheet(const SheetLayout &layout, const SheetValues &sheet, QPainter &painter, QPagedPaintDevice &device)
{
    painter.save();
    // The painter starts at the printable area's corner; the layouts count from the page's.
    const QRect paintRect = device.pageLayout().paintRectPixels(device.logicalDpiX());
    painter.translate(-paintRect.topLeft());
    painter.scale(device.logicalDpiX() / kLayoutDpi, device.logicalDpiY() / kLayoutDpi);
    painter.translate(layout.band);
    // A barcode smoothed while scaled would blur the edges of its bars.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (const SheetElement &e : layout.elements) drawElement(e, sheet, painter);
    painter.restore();
}

SheetLayout SheetPrinting::layoutFor(const SheetValues &sheet) const
{
    return sheetLayout(m_half, hasDocumentsToEnclose(sheet));
}

bool SheetPrinting::printCurrentSheet(Table &produits, Printer &printer, Dialogs &dialogs)
{
    if (!produits.isOpen() || produits.isEmpty()) return false;
    const SheetValues sheet = readSheetValues(produits);
    const SheetLayout layout = layoutFor(sheet);
    const Printer::Render render = [layout, sheet](QPainter &painter, QPagedPaintDevice &device) {
        renderSheet(layout, sheet, painter, device);
    };
    if (m_direct && !printer.print(layout.title, render)) {
        // Nothing came out: the half stays free for the same sheet once a printer is there.
        dialogs.message(title::Warning, kNoPrinterMessage, Dialogs::Icon::Warning);
        return false;
    }
    // A preview closed unprinted leaves the half free for the sheet the user meant to print.
    if (!m_direct && !printer.preview(layout.title, render)) return false;
    m_half = SheetHalf::Top;
    return true;
}

} // namespace kerbo
