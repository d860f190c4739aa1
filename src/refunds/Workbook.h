#pragma once
// A spreadsheet workbook held in memory: sheets of cells by row and column, each cell with its
// kind, its value and the number format it is shown with. Read from `.xls` files with FreeXL,
// written by our own BIFF8 writer inside an OLE2 container made by libgsf. Nothing here knows
// about refunds: the refund archives and the personal list both build on it.
//
// What a rewrite keeps: every worksheet (name, hidden or not), every value with its kind, the
// number formats of numbers and dates. What it cannot keep: fonts, colours, borders, column
// widths and row heights, merged cells, comments, pictures and charts. A formula keeps the value
// it last showed, not the formula. Rows added to a file the user keeps (insertRows) keep all of
// that: the file's own records are edited instead.
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <map>
#include <optional>
#include <utility>

namespace kerbo {

struct WorkbookCell {
    enum class Kind { Text, Number, Date, Boolean };
    Kind kind = Kind::Text;
    QString text;      // Text
    double number = 0; // Number, Boolean (0 or 1)
    QDateTime date;    // Date; a time of day alone sits on 30/12/1899 (serial 0)
    QString format;    // number format shown; empty for General

    bool operator==(const WorkbookCell &other) const = default;
};

class WorkbookSheet {
public:
    static constexpr int kMaxRows = 65536;
    static constexpr int kMaxColumns = 256;

    explicit WorkbookSheet(QString sheetName = QString()) : name(std::move(sheetName)) {}

    QString name;
    bool hidden = false;

    // Rows and columns count from 0 (row 0 is the sheet's row 1, column 0 its column A).
    const WorkbookCell *cell(int row, int column) const;
    // Setters return false, changing nothing, outside the sheet. An empty text or a null date
    // clears the cell: a workbook holds no empty strings.
    bool setCell(int row, int column, const WorkbookCell &cell);
    bool setText(int row, int column, const QString &text);
    bool setNumber(int row, int column, double value, const QString &format = QString());
    bool setDate(int row, int column, const QDate &date, const QString &format = QString());
    bool setDateTime(int row, int column, const QDateTime &when, const QString &format);
    bool setBoolean(int row, int column, bool value);
    // The cell named as the spreadsheet names it ("A1" ... "O12", letters in either case); false,
    // changing nothing, for a name that is not a cell of the sheet.
    bool setText(const QString &cellName, const QString &text);
    void clear(int row, int column);

    // Inserts `count` empty cells at `row` in the columns firstColumn..lastColumn, moving their
    // cells from that row down, as a spreadsheet's "insert cells, shift down" does; the other
    // columns stay. False, nothing moved, when a cell would go past the last row.
    bool insertCells(int row, int firstColumn, int lastColumn, int count);

    int rowCount() const;    // last used row + 1
    int columnCount() const; // last used column + 1
    int cellCount() const { return int(m_cells.size()); }

    // Column widths in 1/256 of a character; columns without one get the default width.
    void setColumnWidth(int column, int width) { m_widths.insert(column, width); }
    const QMap<int, int> &columnWidths() const { return m_widths; }

    // Every cell in row-major order, keyed by key(row, column).
    const std::map<quint32, WorkbookCell> &cells() const { return m_cells; }
    static quint32 key(int row, int column) { return quint32(row) << 8 | quint32(column); }
    static int rowOf(quint32 key) { return int(key >> 8); }
    static int columnOf(quint32 key) { return int(key & 0xFF); }

private:
    static bool inside(int row, int column) { return row >= 0 && row < kMaxRows && column >= 0 && column < kMaxColumns; }
    std::map<quint32, WorkbookCell> m_cells;
    QMap<int, int> m_widths;
};

struct Workbook {
    QList<WorkbookSheet> sheets;
};

namespace workbook {
// A new workbook of one empty worksheet, made without any template.
Workbook singleSheet(const QString &sheetName = QStringLiteral("Feuil1"));
// Row and column (from 0) of a cell named "A1" ... "IV65536"; nothing for any other text.
std::optional<std::pair<int, int>> cellPosition(const QString &cellName);

// The format of a date cell without one of its own.
inline const QString kDateFormat = QStringLiteral("dd/mm/yyyy");
// Money: two decimals and the euro sign.
inline const QString kEuroFormat = QStringLiteral("#,##0.00 \"€\"");
// Longer texts are cut when written: a longer one would span more records than FreeXL follows.
constexpr int kMaxTextLength = 8192;

// Reads every worksheet of an `.xls` file (BIFF5 or BIFF8 in an OLE2 container). On failure:
// nothing, and `error` gets a French message naming the file. Files past the size and cell
// limits are refused before anything large is allocated.
std::optional<Workbook> read(const QString &path, QString *error);
// The same from the bytes of a file already read; `name` is the file's name for messages.
// `noRoom`, when given, is set when the temporary folder could not take the copy FreeXL reads.
std::optional<Workbook> fromBytes(const QByteArray &file, const QString &name, QString *error, bool *noRoom = nullptr);
// The bytes of a workbook file, refusing one past the size limit; `error` as read() gives it.
std::optional<QByteArray> loadFile(const QString &path, QString *error);

// The number format a cell is written with ("" for General).
QString cellFormat(const WorkbookCell &cell);

// The BIFF8 "Workbook" stream and the whole `.xls` file of a workbook.
QByteArray biff8Stream(const Workbook &book);
std::optional<QByteArray> fileBytes(const Workbook &book);

// Writes the workbook over `path` in one go (QSaveFile): on failure the previous file is left
// whole, and `error` gets a French message naming the file.
bool write(const Workbook &book, const QString &path, QString *error);
// The same for the bytes of a file made elsewhere; nothing stands for a file that could not be
// made, and gets the same message.
bool writeFile(const std::optional<QByteArray> &bytes, const QString &path, QString *error);

// A workbook file edited in place rather than rewritten: `count` rows go in at `row` of the
// first worksheet, in columns A to `lastColumn`, the cells below in those columns moving down as
// a spreadsheet's "insert cells, shift down" moves them. `cells` holds the new rows' cells, its
// row 0 landing at `row`. Every other record stays as the file has it (fonts, cell formats,
// styles, colours, widths, heights, merged cells, other sheets, formulas, names, the container's
// other streams), but for what the moved cells need recomputed; the new cells get cell formats
// added once to the file. Formulas keep their references as written: a total over E4:E500
// still starts at row 4 and so counts the new rows.
struct RowInsertion {
    enum class Problem { None, Unreadable, Full, Unsafe, NoRoom }; // NoRoom: the disk is full
    Problem problem = Problem::None;
    QString message; // Unreadable, Unsafe: why, naming the file
    QByteArray file; // None: the edited file
};
RowInsertion insertRows(const QByteArray &file, const QString &name, int row, int lastColumn, int count,
                        const WorkbookSheet &cells);

// 1900 date system serial numbers, with the spreadsheet's 29/02/1900.
double serial(const QDateTime &when);
QDateTime fromSerial(double serial);
} // namespace workbook

} // namespace kerbo
