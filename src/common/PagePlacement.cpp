/*
 * Draws text, lines and frames on a paged device, with every position given in millimetres from
 * the paper's corner. The constructor saves the painter and shifts its origin, and the destructor
 * restores it, so all drawing must happen while one placement lives.
 */
#include "PagePlacement.h"

#include "Fonts.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPen>

#include <algorithm>

namespace kerbo {

// Dots per millimetre come from the device's logical resolution: at 300 dpi that is 300 / 25.4 ≈
// 11.81, so 10 mm is about 118 dots.
PagePlacement::PagePlacement(QPainter &painter, QPagedPaintDevice &device)
    : m_painter(painter), m_dotsPerMm(device.logicalDpiX() / 25.4)
{
    const QPageLayout layout = device.pageLayout();
    m_pageMm = layout.fullRect(QPageLayout::Millimeter).size();
    m_painter.save();
    // The painter starts at the printable area's corner.
    m_painter.translate(-layout.paintRectPixels(device.logicalDpiX()).topLeft());
}

PagePlacement::~PagePlacement() { m_painter.restore(); }

QFont PagePlacement::font(const QString &family, double pointSize, bool bold, bool italic)
{
    QFont font(layoutFontFamily(family));
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

void PagePlacement::text(const QRectF &boxMm, const QString &text, QFont font, Qt::Alignment align,
                         double smallestPointSize)
{
    const QRectF box = rect(boxMm);
    m_painter.setFont(font);
    if (smallestPointSize > 0) {
        const double needed = m_painter.fontMetrics().horizontalAdvance(text);
        if (needed > box.width()) {
            // The size shrinks in the ratio of box to text, with 2% to spare: 10 pt text 120 dots
            // wide in a 100-dot box gives 10 × 100/120 × 0.98 ≈ 8.2 pt, raised to
            // smallestPointSize if it falls below it.
            font.setPointSizeF(std::max(smallestPointSize, font.pointSizeF() * box.width() / needed * 0.98));
            m_painter.setFont(font);
        }
    }
    m_painter.setPen(Qt::black);
    // Without TextDontClip the text is cut at its box: a long value never runs into the next one.
    m_painter.drawText(box, int(align & Qt::AlignHorizontal_Mask) | Qt::AlignTop | Qt::TextSingleLine, text);
}

void PagePlacement::line(const QPointF &fromMm, const QPointF &toMm, double penMm)
{
    QPen pen(Qt::black);
    pen.setWidthF(px(penMm));
    m_painter.setPen(pen);
    m_painter.drawLine(point(fromMm), point(toMm));
}

void PagePlacement::frame(const QRectF &mm, double penMm)
{
    QPen pen(Qt::black);
    pen.setWidthF(px(penMm));
    m_painter.setPen(pen);
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawRect(rect(mm));
}

} // namespace kerbo
