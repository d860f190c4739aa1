/*
 * Draws a page of mini visuals for printing. It reads up to PageCapacity page rows into name and
 * picture pairs, scaling each picture so that its longer side becomes FittedSide pixels. These are
 * drawn into a four-by-four grid of millimetre slots under a header band holding a title, the
 * address and the print time. The page rows are read once, before the preview opens, and the
 * drawing callback handed to Printer works only on that copy.
 */
#include "MiniVisualsPrint.h"

#include "MiniVisuals.h"

#include "common/PagePlacement.h"
#include "common/Seams.h"
#include "store/Fields.h"
#include "store/Table.h"

#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

namespace kerbo::minivisuals {

namespace {

// Places on the paper, in millimetres from its top-left corner.
constexpr std::array<double, 4> kColumnLeft{10.6, 58.5, 106.4, 154.5};
constexpr std::array<double, 4> kPictureTop{19.1, 86.8, 155.6, 222.3};
constexpr std::array<double, 4> kNameTop{73.0, 141.8, 209.6, 277.3};
constexpr double kSlotWidth = 45.0, kSlotHeight = 52.9;
constexpr double kNameWidth = 44.7, kNameWidthSlot7 = 42.6, kNameHeight = 9.8;
constexpr double kMargin = 10.0, kBandHeight = 7.1, kDateFromBandLeft = 158.8;
constexpr double kPaperWidth = 210.0;

// Rounding half to even, as the picture's size has always been rounded (never half up).
int roundHalfEven(double v)
{
    const double floor = std::floor(v);
    const double diff = v - floor;
    if (diff > 0.5) return int(floor) + 1;
    if (diff < 0.5) return int(floor);
    // Exact halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    return std::fmod(floor, 2.0) == 0 ? int(floor) : int(floor) + 1;
}

QString dateTimeText(const QDateTime &at)
{
    return at.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
}

} // namespace

QSize fittedSize(const QSize &size)
{
    // A size with a zero or negative side gives an empty size, which makes fitPicture return a
    // null image.
    if (size.isEmpty()) return {};
    const double w = size.width(), h = size.height();
    // With r = height / width: 170 / r and r × width are worked out from the integers, so that
    // an exact half stays an exact half.
    if (h > w) {
        // For a picture 200 wide and 400 high, the width is FittedSide × 200 / 400 rounded half to
        // even, and the height is that width scaled back by 400 / 200, about FittedSide.
        const int width = roundHalfEven(FittedSide * w / h);
        return {width, roundHalfEven(h * width / w)};
    }
    // Wide or square pictures take FittedSide as width: 400 × 200 gives FittedSide by FittedSide /
    // 2, rounded half to even.
    return {FittedSide, roundHalfEven(h * FittedSide / w)};
}

QImage fitPicture(const QImage &picture)
{
    if (picture.isNull()) return {};
    const QSize size = fittedSize(picture.size());
    if (size.isEmpty()) return {};
    // Ignoring the aspect ratio is fine because the computed size already keeps it, give or take
    // the rounding.
    return picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QRectF pictureSlotMm(int slot)
{
    // Slots run row by row, four per row: slot 6 is column 6 % 4 = 2 of row 6 / 4 = 1. Callers
    // keep slots below 16.
    return {kColumnLeft[slot % 4], kPictureTop[slot / 4], kSlotWidth, kSlotHeight};
}

QRectF nameBoxMm(int slot)
{
    // Slot 6 alone gets the narrower name box.
    return {kColumnLeft[slot % 4], kNameTop[slot / 4], slot == 6 ? kNameWidthSlot7 : kNameWidth, kNameHeight};
}

QList<PrintedVisual> readPrintedVisuals(const Table &page)
{
    QList<PrintedVisual> visuals;
    if (!page.isOpen()) return visuals;
    const int nameColumn = page.findField(field::ProductName), pictureColumn = page.findField(field::ProductPicture);
    // Rows past PageCapacity are not printed; a row without picture data keeps a null picture, so
    // its slot shows only the name.
    const int count = std::min(page.recordCount(), PageCapacity);
    for (int position = 0; position < count; ++position) {
        const QVariantList row = page.rowAt(position);
        PrintedVisual v;
        v.name = row.value(nameColumn).toString();
        const QByteArray data = row.value(pictureColumn).toByteArray();
        if (!data.isEmpty()) v.picture = fitPicture(QImage::fromData(data));
        visuals << v;
    }
    return visuals;
}

void renderPage(QPainter &painter, QPagedPaintDevice &device, const QList<PrintedVisual> &visuals,
                const QString &address, const QDateTime &printedAt)
{
    PagePlacement place(painter, device);
    // The band spans the paper minus both margins, 190 mm. The title takes its first 50 mm, and
    // the address is centred between 60 and 150 mm from the paper's edge. The date starts 158.8 mm
    // into the band and fills the remaining 31.2 mm.
    const double bandWidth = kPaperWidth - 2 * kMargin;
    place.text({kMargin, kMargin, 50, kBandHeight}, BandTitle, PagePlacement::font(QStringLiteral("Arial"), 10),
               Qt::AlignLeft);
    place.text({kMargin + 50, kMargin, bandWidth - 100, kBandHeight}, address,
               PagePlacement::font(QStringLiteral("Arial"), 8), Qt::AlignHCenter, 6);
    place.text({kMargin + kDateFromBandLeft, kMargin, bandWidth - kDateFromBandLeft, kBandHeight},
               dateTimeText(printedAt), PagePlacement::font(QStringLiteral("Arial"), 8), Qt::AlignLeft, 6);

    const QFont nameFont = PagePlacement::font(QStringLiteral("Arial"), 10);
    // Millimetres per pixel: 25.4 mm per inch divided by PixelsPerInch.
    const double mmPerPixel = 25.4 / PixelsPerInch;
    for (int slot = 0; slot < std::min<int>(int(visuals.size()), PageCapacity); ++slot) {
        const PrintedVisual &v = visuals[slot];
        if (!v.picture.isNull()) {
            // At its own size from the slot's corner: 170 pixels are the slot's width, and the
            // slot is higher than wide, so a fitted picture always stays inside it.
            const QSizeF sizeMm(v.picture.width() * mmPerPixel, v.picture.height() * mmPerPixel);
            painter.drawImage(place.rect({pictureSlotMm(slot).topLeft(), sizeMm}), v.picture);
        }
        // The name wraps at its box's width and is cut at its bottom.
        const QRectF box = place.rect(nameBoxMm(slot));
        // Saving and restoring keep each slot's clip, font and pen from carrying over into the
        // next slot.
        painter.save();
        painter.setClipRect(box);
        painter.setFont(nameFont);
        painter.setPen(Qt::black);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, v.name);
        painter.restore();
    }
}

bool previewPage(const Table &page, Printer &printer, const QString &address, const QDateTime &printedAt)
{
    const QList<PrintedVisual> visuals = readPrintedVisuals(page);
    return printer.preview(PrintTitle, [visuals, address, printedAt](QPainter &painter, QPagedPaintDevice &device) {
        renderPage(painter, device, visuals, address, printedAt);
    });
}

} // namespace kerbo::minivisuals
