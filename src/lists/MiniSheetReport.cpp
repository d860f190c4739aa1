/*
 * Turns a list table into printed mini-sheets, seven detail bands a page, each page closed by a
 * footer. readMiniSheets copies every row into MiniSheetValues once. previewMiniSheets gives those
 * rows, captured in a lambda, to the printer's preview, which calls renderMiniSheets on every
 * redraw. renderMiniSheets splits the rows into pages, draws each row's band at minisheet::bandTop
 * and then the footer. All places are in millimetres, and PagePlacement's rect, point and px
 * convert them for the painter.
 */
#include "MiniSheetReport.h"

#include "common/Locale.h"
#include "common/PagePlacement.h"
#include "common/Seams.h"
#include "common/Sites.h"
#include "store/Fields.h"
#include "store/Table.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <QPen>
#include <QTextLayout>

namespace kerbo {

namespace {

const QString kTimes = QStringLiteral("Times New Roman");
const QString kArial = QStringLiteral("Arial");

// One text place in a band; only kRemarks overrides the Times New Roman default family.
struct Cell {
    QRectF box; // from the band's corner, millimetres
    double size;
    bool bold = false, italic = false;
    QString family = kTimes;
};

// The detail band's places (left, top, width, height).
const Cell kName{{1.1, 0.3, 141.0, 4.8}, 11, true};
const Cell kProof{{1.1, 5.3, 73.3, 4.5}, 10, false, true};
const Cell kCreated{{74.1, 5.3, 68.0, 4.5}, 8};
const Cell kOffer{{1.1, 9.5, 113.5, 4.5}, 10};
const Cell kPriceLabel{{116.4, 9.5, 7.1, 4.5}, 8};
const Cell kPrice{{127.0, 9.3, 13.0, 4.5}, 9, true};
const Cell kDepartment{{1.1, 14.3, 44.7, 4.5}, 10, true};
const Cell kPostage{{47.6, 14.3, 50.0, 4.5}, 10};
// Piece1 to Piece4 in order: the first sits on the department row, the other three on the row
// below.
const Cell kPieces[4] = {{{97.4, 14.3, 44.7, 4.5}, 8}, {{1.1, 18.5, 47.9, 4.5}, 8}, {{49.0, 18.5, 44.5, 4.5}, 8},
                         {{94.2, 18.5, 62.7, 4.5}, 8}};
const Cell kRemarks{{1.1, 23.3, 141.0, 14.6}, 8, false, false, kArial};
const QRectF kBarcode{142.9, 0.0, 56.4, 31.5};
const Cell kRemainingLabel{{145.0, 31.5, 9.0, 4.5}, 10};
const Cell kRemaining{{155.6, 31.5, 7.7, 4.5}, 10, true};
const Cell kClosingLabel{{164.0, 31.5, 15.9, 4.5}, 10};
const Cell kClosing{{181.0, 31.5, 18.3, 4.5}, 10, true};
// The cutting line lies 37.2 mm into the 37.6 mm band, so it stays inside its own band, and it
// starts 1.1 mm left of the margin.
constexpr double kDotsAt = 37.2, kDotsFrom = -1.1, kDotsWidth = 201.4;
constexpr double kBandWidth = 200.0;

// The footer's texts, about 2 mm below its top.
constexpr double kFooterTextTop = 2.0;
constexpr double kPageNumberLeft = 2.1, kAddressLeft = 84.7, kPrintedLeft = 171.5;

QFont fontOf(const Cell &c)
{
    return PagePlacement::font(c.family, c.size, c.bold, c.italic);
}

// Shifts a band-relative box onto the paper. For example, kName in band 0 (top 10.8) becomes left
// 6.1, top 11.1, 141 by 4.8.
QRectF at(const QRectF &box, double bandTop)
{
    return box.translated(minisheet::kLeftMargin, bandTop);
}

// A value cut at its box's edge; a caption drawn smaller rather than cut, so that it reads whole.
void value(PagePlacement &page, const Cell &c, double bandTop, const QString &text)
{
    // An empty value draws nothing at all.
    if (!text.isEmpty()) page.text(at(c.box, bandTop), text, fontOf(c), Qt::AlignLeft);
}

void caption(PagePlacement &page, const Cell &c, double bandTop, const QString &text)
{
    // The last argument is three quarters of the cell size, 6 for an 8-point caption, as the size
    // it may shrink to instead of being cut.
    page.text(at(c.box, bandTop), text, fontOf(c), Qt::AlignLeft, c.size * 0.75);
}

// The remarks, wrapped at their box's width; the lines that do not fit whole are left out
// rather than printed over the next mini-sheet.
void remarks(QPainter &painter, PagePlacement &page, QPagedPaintDevice &device, double bandTop, const QString &text)
{
    if (text.trimmed().isEmpty()) return;
    const QRectF box = page.rect(at(kRemarks.box, bandTop));
    QString flat = text;
    // CRLF is collapsed first so that no stray '\r' is left. Line separators then keep the user's
    // breaks inside one layout paragraph.
    flat.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(flat, fontOf(kRemarks), &device);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int fitting = 0;
    double y = 0;
    // Every line is laid out so it can be measured. Because y only grows, the counted lines are
    // always the leading ones that end within the box.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(box.width());
        line.setPosition(QPointF(0, y));
        y += line.height();
        if (y <= box.height()) ++fitting;
    }
    layout.endLayout();
    painter.save();
    painter.setPen(Qt::black);
    // Lines are drawn from the box's top-left, because their positions start at y = 0.
    for (int i = 0; i < fitting; ++i) layout.lineAt(i).draw(&painter, box.topLeft());
    painter.restore();
}

void barcode(QPainter &painter, PagePlacement &page, double bandTop, const QImage &picture)
{
    if (picture.isNull()) return;
    const QRectF box = page.rect(at(kBarcode, bandTop));
    // Scaled into its box with its own proportions: bars stretched apart or squeezed would
    // not scan. Smoothing would blur the edges of the bars.
    const QSizeF size = QSizeF(picture.size()).scaled(box.size(), Qt::KeepAspectRatio);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QRectF(box.topLeft(), size), picture);
    painter.restore();
}

void dottedLine(QPainter &painter, PagePlacement &page, double bandTop)
{
    QPen pen(Qt::black);
    pen.setWidthF(page.px(0.3));
    pen.setCapStyle(Qt::FlatCap);
    // With a 0.3 mm pen, this gives 0.3 mm dots with 0.6 mm gaps.
    pen.setDashPattern({1, 2}); // in pen widths: a dot, then twice its length blank
    painter.save();
    painter.setPen(pen);
    const double y = bandTop + kDotsAt;
    const double x = minisheet::kLeftMargin + kDotsFrom;
    painter.drawLine(page.point({x, y}), page.point({x + kDotsWidth, y}));
    painter.restore();
}

void band(QPainter &painter, PagePlacement &page, QPagedPaintDevice &device, double top, const MiniSheetValues &row)
{
    barcode(painter, page, top, row.barcode);
    value(page, kName, top, row.name);
    value(page, kProof, top, row.proof);
    value(page, kCreated, top, row.created);
    value(page, kOffer, top, row.offer);
    caption(page, kPriceLabel, top, QStringLiteral("Prix :"));
    value(page, kPrice, top, row.price);
    value(page, kDepartment, top, row.department);
    value(page, kPostage, top, row.postage);
    // QList::value gives an empty string when a row has fewer than four pieces, so those places
    // stay blank.
    for (int i = 0; i < 4; ++i) value(page, kPieces[i], top, row.pieces.value(i));
    remarks(painter, page, device, top, row.remarks);
    caption(page, kRemainingLabel, top, QStringLiteral("Reste:"));
    value(page, kRemaining, top, row.remaining);
    caption(page, kClosingLabel, top, QStringLiteral("Date limite:"));
    value(page, kClosing, top, row.closingDate);
    dottedLine(painter, page, top);
}

void footer(PagePlacement &page, int pageNumber, const QDateTime &printedAt)
{
    // 297 − 10 − 6.9 puts the footer at 280.1 mm, with its texts starting at 282.1 mm and 4.9 mm
    // high.
    const double top = minisheet::footerTop() + kFooterTextTop;
    const double left = minisheet::kLeftMargin;
    const QFont font = PagePlacement::font(kTimes, 10);
    const double height = minisheet::kFooterBand - kFooterTextTop;
    // The page-number box ends 2 mm before the address, making it 80.6 mm wide. The address box is
    // 84.8 mm wide and the time gets the last 28.5 mm.
    page.text({left + kPageNumberLeft, top, kAddressLeft - kPageNumberLeft - 2, height},
              QStringLiteral("Page %1").arg(pageNumber), font, Qt::AlignLeft);
    page.text({left + kAddressLeft, top, kPrintedLeft - kAddressLeft - 2, height}, sites::productUrl, font, Qt::AlignLeft);
    // The band ends at the right margin: a long time is drawn a little smaller rather than cut.
    page.text({left + kPrintedLeft, top, kBandWidth - kPrintedLeft, height},
              printedAt.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")), font, Qt::AlignLeft, 8);
}

} // namespace

namespace minisheet {
double bandTop(int index)
{
    // Only page 1 carries the title band. Index 2 gives 10 + 0.8 + 2 × 37.6 = 86.0, and index 9
    // gives 10 + 2 × 37.6 = 85.2. The seventh band on page 1 ends at 274.0, above the footer.
    const int onPage = index % kPerPage;
    const bool firstPage = index < kPerPage;
    return kTopMargin + (firstPage ? kTitleBand : 0.0) + onPage * kDetailBand;
}

double footerTop()
{
    // 297 mm is the height of an A4 page.
    return 297.0 - kBottomMargin - kFooterBand;
}
} // namespace minisheet

QString miniSheetPrice(const QVariant &amount)
{
    // A null amount gives an empty price, while a zero amount is still printed through
    // formatMoney.
    if (amount.isNull()) return QString();
    return formatMoney(amount.toDouble()) + QStringLiteral(" €");
}

QList<MiniSheetValues> readMiniSheets(const Table &list)
{
    QList<MiniSheetValues> out;
    // A closed table yields no rows, and renderMiniSheets still draws one page with its footer.
    if (!list.isOpen()) return out;
    // A negative column index stands for a missing field, and every read below turns it into an
    // empty value.
    auto column = [&list](const QString &name) { return list.findField(name); };
    const int cName = column(field::ProductName), cProof = column(field::Proof), cCreated = column(field::Created),
              cOffer = column(field::Offer1), cPrice = column(field::PriceEuro), cDepartment = column(field::Department),
              cPostage = column(field::Postage), cRemarks = column(field::Remarks), cRemaining = column(field::Remaining),
              cClosing = column(field::ClosingDate), cPicture = column(field::BarcodePicture);
    int cPieces[4];
    for (int i = 0; i < 4; ++i) cPieces[i] = column(field::piece(i + 1));

    const int count = list.recordCount();
    out.reserve(count);
    for (int pos = 0; pos < count; ++pos) {
        // Rows are read by position through rowAt.
        const QVariantList r = list.rowAt(pos);
        auto text = [&r](int c) { return c < 0 ? QString() : r.value(c).toString(); };
        MiniSheetValues v;
        v.name = text(cName);
        v.proof = text(cProof);
        v.created = text(cCreated);
        v.offer = text(cOffer);
        // Price and closing date are the only values formatted here; the other values use
        // QVariant::toString as they are.
        v.price = cPrice < 0 ? QString() : miniSheetPrice(r.value(cPrice));
        v.department = text(cDepartment);
        v.postage = text(cPostage);
        v.remarks = text(cRemarks);
        v.remaining = text(cRemaining);
        v.closingDate = cClosing < 0 ? QString() : formatDate(r.value(cClosing).toDate());
        for (int c : cPieces) v.pieces << text(c);
        if (cPicture >= 0) {
            const QByteArray png = r.value(cPicture).toByteArray();
            // If the bytes fail to load, the image stays null and barcode() skips it.
            if (!png.isEmpty()) v.barcode.loadFromData(png);
        }
        out << v;
    }
    return out;
}

void renderMiniSheets(const QList<MiniSheetValues> &rows, const QDateTime &printedAt, QPainter &painter,
                      QPagedPaintDevice &device)
{
    // This rounds up, so 15 rows give 3 pages. An empty list still gets one page.
    const int pages = std::max(1, int((rows.size() + minisheet::kPerPage - 1) / minisheet::kPerPage));
    for (int p = 0; p < pages; ++p) {
        // newPage is called only between pages, because the device is already on its first page.
        if (p > 0) device.newPage();
        PagePlacement page(painter, device);
        const int first = p * minisheet::kPerPage;
        const int last = std::min(int(rows.size()), first + minisheet::kPerPage);
        // Each page draws rows first to last − 1, so the last page can hold fewer than seven
        // bands.
        for (int i = first; i < last; ++i) band(painter, page, device, minisheet::bandTop(i), rows[i]);
        footer(page, p + 1, printedAt);
    }
}

bool previewMiniSheets(const Table &list, const QDateTime &printedAt, Printer &printer)
{
    const QList<MiniSheetValues> rows = readMiniSheets(list);
    // Rows and time are captured by value, so every zoom or print redraws the same snapshot. The
    // preview's result is returned unchanged.
    return printer.preview(kMiniSheetsPreviewTitle,
                           [rows, printedAt](QPainter &painter, QPagedPaintDevice &device) {
                               renderMiniSheets(rows, printedAt, painter, device);
                           });
}

} // namespace kerbo
