#include "DocumentPrint.h"

#include "Rtf.h"

#include <QAbstractTextDocumentLayout>
#include <QMarginsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextDocument>
#include <QTextFrame>
#include <memory>

namespace kerbo {

namespace {

std::unique_ptr<QTextDocument> layOut(const QTextDocument &doc, QPagedPaintDevice &device)
{
    std::unique_ptr<QTextDocument> copy(doc.clone());
    // Lengths of the layout become device pixels: point sizes and indents keep their size on paper.
    copy->documentLayout()->setPaintDevice(&device);
    const QVariant margins = doc.property(rtf::MarginsProperty);
    QTextFrameFormat root = copy->rootFrame()->frameFormat();
    if (margins.canConvert<QMarginsF>()) {
        const QMarginsF m = margins.value<QMarginsF>();
        const double px = device.logicalDpiY() / 72.0;
        root.setLeftMargin(m.left() * px);
        root.setRightMargin(m.right() * px);
        root.setTopMargin(m.top() * px);
        root.setBottomMargin(m.bottom() * px);
    } else {
        root.setMargin(0);
    }
    copy->rootFrame()->setFrameFormat(root);
    copy->setPageSize(QSizeF(device.width(), device.height()));
    return copy;
}

} // namespace

int documentPageCount(const QTextDocument &doc, QPagedPaintDevice &device)
{
    return layOut(doc, device)->pageCount();
}

void renderDocument(const QTextDocument &doc, QPainter &painter, QPagedPaintDevice &device)
{
    const std::unique_ptr<QTextDocument> copy = layOut(doc, device);
    const QSizeF page = copy->pageSize();
    const int pages = copy->pageCount();
    for (int i = 0; i < pages; ++i) {
        if (i > 0) device.newPage();
        painter.save();
        const QRectF view(0, i * page.height(), page.width(), page.height());
        painter.translate(0, -view.top());
        painter.setClipRect(view);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = view;
        context.palette.setColor(QPalette::Text, Qt::black);
        copy->documentLayout()->draw(&painter, context);
        painter.restore();
    }
}

} // namespace kerbo
