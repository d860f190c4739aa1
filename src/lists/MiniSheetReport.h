#pragma once
// The printed mini-sheets: seven a page on A4 portrait, each with the offer's essentials and the
// product's barcode, a page footer with the page number, the product's web address and the
// printing time. The rows are read once, before the preview, which draws the pages again on
// every zoom and every print.
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;
class QPagedPaintDevice;

namespace kerbo {

class Printer;
class Table;

inline const QString kMiniSheetsPreviewTitle = QStringLiteral("Impression mini fiches");

// What one mini-sheet shows, every value as printed.
struct MiniSheetValues {
    QString name, proof, created, offer, price, department, postage, remarks, remaining, closingDate;
    QStringList pieces; // Piece1 to Piece4
    QImage barcode;     // null when the sheet has none
};

// "2,35 €": the amount with its two decimals and the euro sign; empty without amount.
QString miniSheetPrice(const QVariant &amount);

// Every row of the list's view (its order and filter), read without moving its current row.
QList<MiniSheetValues> readMiniSheets(const Table &list);

// Where things go, in millimetres from the paper's corner.
namespace minisheet {
constexpr double kLeftMargin = 5.0;
constexpr double kTopMargin = 10.0;
constexpr double kBottomMargin = 10.0;
constexpr double kTitleBand = 0.8;   // page 1 only
constexpr double kDetailBand = 37.6; // one mini-sheet
constexpr double kFooterBand = 6.9;
constexpr int kPerPage = 7;
// The top of the detail band of row `index` (from 0).
double bandTop(int index);
// The footer band's top, at the bottom of every page.
double footerTop();
} // namespace minisheet

// Draws every page (at least one, so that an empty list still prints its footer).
void renderMiniSheets(const QList<MiniSheetValues> &rows, const QDateTime &printedAt, QPainter &painter,
                      QPagedPaintDevice &device);

// "Visualiser/imprimer mini-fiches": the preview of the list as it stands now; true when the
// user printed from it.
bool previewMiniSheets(const Table &list, const QDateTime &printedAt, Printer &printer);

} // namespace kerbo
