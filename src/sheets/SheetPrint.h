#pragma once
// Printing one product sheet on half an A4 page (top or bottom), so that two sheets share a
// page fed twice through the printer, and the read-only look at the current sheet.
// Layouts are data in screen pixels (96 per inch) counted from the page's top-left corner;
// they are scaled to the device when drawn.
#include <QImage>
#include <QList>
#include <QMap>
#include <QPointF>
#include <QSizeF>
#include <QString>

class QPainter;
class QPagedPaintDevice;

namespace kerbo {

class Dialogs;
class Printer;
class Table;

enum class SheetHalf { Top, Bottom };

struct SheetElement {
    enum class Kind { Text, Wrapped, Picture, Line };
    Kind kind = Kind::Text;
    QString caption;   // fixed text; drawn when `field` is empty
    QString field;     // the sheet's field whose value is drawn
    QPointF at;        // from the band's corner; a centred text is centred on at.x()
    bool centred = false;
    bool bold = false;
    int pixelSize = 13;
    QSizeF box;        // wrapped text and picture: their box; line: its width
};

struct SheetLayout {
    SheetHalf half = SheetHalf::Top;
    bool full = true;    // false: the remarks layout, for a sheet without documents to enclose
    QString title;       // preview title and job name
    QPointF band;        // the band's corner on the page
    QSizeF bandSize;
    QList<SheetElement> elements;
};

// The four layouts.
SheetLayout sheetLayout(SheetHalf half, bool full);

// What one sheet shows, every field as text, read once so that a preview drawn again later
// shows the same sheet even if the table moved meanwhile.
struct SheetValues {
    QMap<QString, QString> texts; // by field name; dates dd/mm/yyyy, amounts with a comma
    QImage barcode;               // null when the sheet has none
    QString text(const QString &field) const { return texts.value(field); }
};
SheetValues readSheetValues(const Table &produits);

// The full layout is for a sheet whose `Piece1` shows a text.
bool hasDocumentsToEnclose(const SheetValues &sheet);

// Draws one sheet on the current page of `device`, whatever the device's margins and resolution.
void renderSheet(const SheetLayout &layout, const SheetValues &sheet, QPainter &painter, QPagedPaintDevice &device);

// State of the "Imprimer la fiche" button: the half chosen in its menu (top at start) and the
// direct-print flag, set for a click made with the Control key.
class SheetPrinting {
public:
    SheetHalf half() const { return m_half; }
    void setHalf(SheetHalf half) { m_half = half; }
    bool direct() const { return m_direct; }
    void setDirect(bool on) { m_direct = on; }

    // The layout the current sheet of `produits` would be printed with.
    SheetLayout layoutFor(const SheetValues &sheet) const;

    // Prints the current sheet of `produits`: straight to the printer when the direct flag is
    // set, through the preview otherwise. Once the sheet was printed the next one goes on top
    // again. False when there is no sheet, when a direct print failed (the user is told there
    // was no printer) or when the preview was closed without printing (the half stays chosen so
    // that the user may try again on the same half). Raises StoreError when the sheet cannot be
    // read.
    bool printCurrentSheet(Table &produits, Printer &printer, Dialogs &dialogs);

private:
    SheetHalf m_half = SheetHalf::Top;
    bool m_direct = false;
};

} // namespace kerbo
