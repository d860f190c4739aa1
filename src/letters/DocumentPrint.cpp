#include "DocumentPrint.h"

#include "Rtf.h"

#include <QAbstractTextDocumentLayout>
#include <QMarginsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <algorithm>
#include <memory>

namespace kerbo {

namespace {

struct Laid {
    std::unique_ptr<QTextDocument> doc;
    QPointF origin; // top left corner of the text on each page, in device pixels
};

Laid layOut(const QTextDocument &doc, QPagedPaintDevice &device)
{
    std::unique_ptr<QTextDocument> copy(doc.clone());
    // Lengths of the layout become device pixels: point sizes keep their size on paper.
    copy->documentLayout()->setPaintDevice(&device);
    const double perPoint = device.logicalDpiX() / 72.0;
    // Page margins are applied by moving the painter, not as frame margins, which the layout
    // would rescale on its own.
    QMarginsF margins;
    const QVariant property = doc.property(rtf::MarginsProperty);
    if (property.canConvert<QMarginsF>()) margins = property.value<QMarginsF>() * perPoint;
    QTextFrameFormat root = copy->rootFrame()->frameFormat();
    root.setMargin(0);
    copy->rootFrame()->setFrameFormat(root);
    // Paragraph spacing and indents are points, as in the RTF files; the layout would take them
    // as device pixels.
    QTextCursor cursor(copy.get());
    for (QTextBlock b = copy->begin(); b.isValid(); b = b.next()) {
        QTextBlockFormat f = b.blockFormat();
        f.setLeftMargin(f.leftMargin() * perPoint);
        f.setRightMargin(f.rightMargin() * perPoint);
        f.setTopMargin(f.topMargin() * perPoint);
        f.setBottomMargin(f.bottomMargin() * perPoint);
        f.setTextIndent(f.textIndent() * perPoint);
        cursor.setPosition(b.position());
        cursor.setBlockFormat(f);
    }
    copy->setPageSize(QSizeF(std::max(1.0, device.width() - margins.left() - margins.right()),
                             std::max(1.0, device.height() - margins.top() - margins.bottom())));
    return {std::move(copy), QPointF(margins.left(), margins.top())};
}

} // namespace

int documentPageCount(const QTextDocument &doc, QPagedPaintDevice &device)
{
    return layOut(doc, device).doc->pageCount();
}

void renderDocument(const QTextDocument &doc, QPainter &painter, QPagedPaintDevice &device)
{
    const Laid laid = layOut(doc, device);
    const QSizeF page = laid.doc->pageSize();
    const int pages = laid.doc->pageCount();
    for (int i = 0; i < pages; ++i) {
        if (i > 0) device.newPage();
        painter.save();
        const QRectF view(0, i * page.height(), page.width(), page.height());
        painter.translate(laid.origin.x(), laid.origin.y() - view.top());
        painter.setClipRect(view);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = view;
        context.palette.setColor(QPalette::Text, Qt::black);
        laid.doc->documentLayout()->draw(&painter, context);
        painter.restore();
    }
}

} // namespace kerbo
