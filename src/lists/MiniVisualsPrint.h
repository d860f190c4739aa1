#pragma once
// The printed page of mini visuals: A4 portrait, a title band, then sixteen slots of a picture
// and its product name, placed in millimetres from the paper's corner. Pictures are fitted to
// 170 pixels on their larger side and drawn at 96 pixels per inch, so that 170 pixels fill the
// slot's 45.0 mm width; they are never stretched.
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSize>
#include <QString>

class QPainter;
class QPagedPaintDevice;

namespace kerbo {

class Printer;
class Table;

namespace minivisuals {

inline const QString PrintTitle = QStringLiteral("Impression mini visuels");
inline const QString BandTitle = QStringLiteral("Mini visuels");

constexpr int FittedSide = 170;     // pixels, the fitted picture's larger side
constexpr double PixelsPerInch = 96; // the fitted picture's printed resolution

// The size a picture is fitted to: its proportions kept, its larger side 170 pixels (rounding
// half to even). An empty size stays empty.
QSize fittedSize(const QSize &size);
// The picture redrawn at its fitted size; a null picture stays null.
QImage fitPicture(const QImage &picture);

// Slot k (0 to 15) on the paper, in millimetres: the picture's box and the name's box.
QRectF pictureSlotMm(int slot);
QRectF nameBoxMm(int slot);

// One slot's content, read before printing so that the preview, which draws the page again on
// every zoom and print, never reads the table.
struct PrintedVisual {
    QImage picture; // fitted; null when the row has none
    QString name;
};

// The page's first sixteen rows in its order, read without moving its current row.
QList<PrintedVisual> readPrintedVisuals(const Table &page);

// Draws the page on the current page of `device`, whatever its margins and resolution.
void renderPage(QPainter &painter, QPagedPaintDevice &device, const QList<PrintedVisual> &visuals,
                const QString &address, const QDateTime &printedAt);

// The page's preview ("Impression mini visuels"); true when the user printed from it.
bool previewPage(const Table &page, Printer &printer, const QString &address, const QDateTime &printedAt);

} // namespace minivisuals
} // namespace kerbo
