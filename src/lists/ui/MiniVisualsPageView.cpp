/*
 * Draws a print preview of one page of mini visuals: a white rectangle for the sheet and up to
 * sixteen thumbnails at fixed places on a four-by-four grid. setThumbnails keeps the first sixteen
 * pictures and schedules a repaint, and paintEvent draws the sheet first and then each non-null
 * picture in its place.
 */
#include "MiniVisualsPageView.h"

#include <QPainter>

#include <array>

namespace kerbo {

namespace {
constexpr std::array<int, 4> kColumns{66, 116, 166, 216};
constexpr std::array<int, 4> kRows{142, 208, 278, 344};
constexpr int kThumbWidth = 40, kThumbHeight = 49;
} // namespace

MiniVisualsPageView::MiniVisualsPageView(QWidget *parent) : QGroupBox(QStringLiteral("Aperçu-impression"), parent)
{
    setObjectName(QStringLiteral("MiniVisualsPreviewPanel"));
    setAccessibleDescription(QStringLiteral("Page de mini visuels telle qu'elle sera imprimée"));
}

QRect MiniVisualsPageView::thumbnailPlace(int place)
{
    // Column from place % 4 and row from place / 4; e.g. place 5 gives column 1 and row 1, the
    // rectangle at (116, 208), 40 × 49.
    return {kColumns[place % 4], kRows[place / 4], kThumbWidth, kThumbHeight};
}

QRect MiniVisualsPageView::sheetRect()
{
    // Around the sixteen places, a little more room above them, as on the paper.
    return {56, 118, 210, 297};
}

void MiniVisualsPageView::setThumbnails(const QList<QImage> &pictures)
{
    // Keeps at most sixteen pictures; a shorter list is kept as it is.
    m_thumbnails = pictures.mid(0, 16);
    update();
}

void MiniVisualsPageView::paintEvent(QPaintEvent *event)
{
    QGroupBox::paintEvent(event);
    QPainter painter(this);
    painter.setPen(Qt::gray);
    painter.setBrush(Qt::white);
    // Shrunk by one pixel so that the one-pixel outline falls inside the 210 × 297 area.
    painter.drawRect(sheetRect().adjusted(0, 0, -1, -1));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int place = 0; place < m_thumbnails.size(); ++place)
        if (!m_thumbnails[place].isNull()) painter.drawImage(thumbnailPlace(place), m_thumbnails[place]);
}

} // namespace kerbo
