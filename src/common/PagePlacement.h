#pragma once
// Pages laid out in millimetres from the paper's top-left corner (bank statements): a
// printer's unprintable edges or a page set-up's margins never move what is drawn.
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;
class QPagedPaintDevice;

namespace kerbo {

// While it lives, the painter (already begun on `device`) counts from the paper's corner; it is
// given back as it was when the placement ends.
class PagePlacement {
public:
    PagePlacement(QPainter &painter, QPagedPaintDevice &device);
    ~PagePlacement();
    PagePlacement(const PagePlacement &) = delete;
    PagePlacement &operator=(const PagePlacement &) = delete;

    // The paper as it is turned, in millimetres.
    QSizeF pageMm() const { return m_pageMm; }
    double px(double mm) const { return mm * m_dotsPerMm; }
    QPointF point(const QPointF &mm) const { return {px(mm.x()), px(mm.y())}; }
    QRectF rect(const QRectF &mm) const { return {point(mm.topLeft()), point(mm.bottomRight())}; }

    // A font named by a layout ("Arial", "Times New Roman" ...), drawn with its Liberation twin.
    static QFont font(const QString &family, double pointSize, bool bold = false, bool italic = false);

    // One line of text at the top of its box (mm), aligned left, centred or right in it, never
    // drawn outside it. When `smallestPointSize` is set, a text wider than its box is drawn
    // smaller first, not below that size.
    void text(const QRectF &boxMm, const QString &text, QFont font, Qt::Alignment align,
              double smallestPointSize = 0);
    void line(const QPointF &fromMm, const QPointF &toMm, double penMm);
    void frame(const QRectF &mm, double penMm);

private:
    QPainter &m_painter;
    double m_dotsPerMm = 1;
    QSizeF m_pageMm;
};

} // namespace kerbo
