/*
 * Keeps a sheet's cells in an ordered map keyed by the row shifted left eight bits with the column
 * in the low byte, so iteration runs row by row and the last key holds the last row. Every typed
 * setter builds a WorkbookCell and passes it to setCell, which checks bounds and erases the cell
 * rather than store an empty value. insertCells shifts cells by moving map nodes. The workbook
 * functions parse cell names and convert date-times to and from 1900 serials, keeping the
 * spreadsheet's 29 February 1900.
 */
#include "Workbook.h"

#include <QTimeZone>
#include <cmath>
#include <vector>

namespace kerbo {

const WorkbookCell *WorkbookSheet::cell(int row, int column) const
{
    // The bounds check keeps keys unique: column 256 of row r would pack to the key of row r+1,
    // column 0.
    if (!inside(row, column)) return nullptr;
    const auto it = m_cells.find(key(row, column));
    return it == m_cells.end() ? nullptr : &it->second;
}

bool WorkbookSheet::setCell(int row, int column, const WorkbookCell &cell)
{
    if (!inside(row, column)) return false;
    // A Boolean is never empty; a Number is empty only when NaN or infinite, so setNumber with NaN
    // clears the cell.
    const bool empty = (cell.kind == WorkbookCell::Kind::Text && cell.text.isEmpty()) ||
                       (cell.kind == WorkbookCell::Kind::Date && !cell.date.isValid()) ||
                       (cell.kind == WorkbookCell::Kind::Number && !std::isfinite(cell.number));
    if (empty) m_cells.erase(key(row, column));
    else m_cells[key(row, column)] = cell;
    return true;
}

bool WorkbookSheet::setText(int row, int column, const QString &text)
{
    WorkbookCell c;
    c.text = text;
    return setCell(row, column, c);
}

bool WorkbookSheet::setNumber(int row, int column, double value, const QString &format)
{
    WorkbookCell c;
    c.kind = WorkbookCell::Kind::Number;
    c.number = value;
    c.format = format;
    return setCell(row, column, c);
}

bool WorkbookSheet::setDate(int row, int column, const QDate &date, const QString &format)
{
    // Midnight in UTC: a date never moves with the local time zone or its summer time.
    return setDateTime(row, column, date.isValid() ? QDateTime(date, QTime(0, 0), QTimeZone::utc()) : QDateTime(),
                       format.isEmpty() ? workbook::kDateFormat : format);
}

bool WorkbookSheet::setDateTime(int row, int column, const QDateTime &when, const QString &format)
{
    WorkbookCell c;
    c.kind = WorkbookCell::Kind::Date;
    c.date = when;
    c.format = format;
    return setCell(row, column, c);
}

bool WorkbookSheet::setBoolean(int row, int column, bool value)
{
    WorkbookCell c;
    c.kind = WorkbookCell::Kind::Boolean;
    // A Boolean shares the number field, holding 0 or 1.
    c.number = value ? 1 : 0;
    return setCell(row, column, c);
}

bool WorkbookSheet::setText(const QString &cellName, const QString &text)
{
    const auto at = workbook::cellPosition(cellName);
    return at && setText(at->first, at->second, text);
}

void WorkbookSheet::clear(int row, int column)
{
    if (inside(row, column)) m_cells.erase(key(row, column));
}

bool WorkbookSheet::insertCells(int row, int firstColumn, int lastColumn, int count)
{
    // A negative count fails and a zero count succeeds, both changing nothing.
    if (count <= 0) return count == 0;
    if (!inside(row, firstColumn) || !inside(row, lastColumn) || firstColumn > lastColumn) return false;
    // The first pass, starting at the first key of `row`, finds the last row holding a cell in the
    // moving columns. With count 2 and such a cell on row 65534, 65536 reaches kMaxRows, so it
    // returns false before any cell moves.
    int lastMoving = -1;
    for (auto it = m_cells.lower_bound(key(row, 0)); it != m_cells.end(); ++it) {
        const int c = columnOf(it->first);
        if (c >= firstColumn && c <= lastColumn) lastMoving = rowOf(it->first);
    }
    if (lastMoving < 0) return true;
    if (lastMoving + count >= kMaxRows) return false;
    // The cells from `row` on, taken out in two runs that stay in order, those that move down
    // and those that stay, then merged back at the map's end: one pass, no cell copied.
    using Node = std::map<quint32, WorkbookCell>::node_type;
    std::vector<Node> moving, staying;
    for (auto it = m_cells.lower_bound(key(row, 0)); it != m_cells.end();) {
        // The iterator is advanced before extract invalidates it.
        Node node = m_cells.extract(it++);
        const int c = columnOf(node.key());
        if (c >= firstColumn && c <= lastColumn) {
            node.key() = key(rowOf(node.key()) + count, c);
            moving.push_back(std::move(node));
        } else {
            staying.push_back(std::move(node));
        }
    }
    // Each list is already in ascending key order: moved keys all grow by the same count of rows,
    // and moved and staying cells lie in different columns, so no keys collide. The merge inserts
    // in ascending order, every key above the rows left in the map, so the end hint is always
    // right.
    auto m = moving.begin(), s = staying.begin();
    while (m != moving.end() || s != staying.end()) {
        Node &next = (s == staying.end() || (m != moving.end() && m->key() < s->key())) ? *m++ : *s++;
        m_cells.insert(m_cells.end(), std::move(next));
    }
    return true;
}

int WorkbookSheet::rowCount() const { return m_cells.empty() ? 0 : rowOf(m_cells.rbegin()->first) + 1; }

int WorkbookSheet::columnCount() const
{
    int last = -1;
    // Keys order by row first, so the widest column needs a full scan.
    for (const auto &[k, c] : m_cells) last = std::max(last, columnOf(k));
    return last + 1;
}

namespace workbook {

Workbook singleSheet(const QString &sheetName)
{
    Workbook book;
    book.sheets.append(WorkbookSheet(sheetName));
    return book;
}

// "iv65536" becomes "IV", column 9×26+22 = 256, giving (65535, 255); "IW1" gives 257 and is
// refused, as are three letters, no letters or no digits.
std::optional<std::pair<int, int>> cellPosition(const QString &cellName)
{
    // One or two letters (A to IV), then the row number from 1, nothing else.
    int i = 0, column = 0;
    const QString name = cellName.toUpper();
    while (i < name.size() && name[i] >= QLatin1Char('A') && name[i] <= QLatin1Char('Z') && i < 3) {
        column = column * 26 + (name[i].unicode() - 'A' + 1);
        ++i;
    }
    if (i == 0 || i > 2 || i == name.size()) return std::nullopt;
    bool ok = false;
    const QStringView digits = QStringView(name).mid(i);
    for (QChar c : digits)
        if (!c.isDigit() || c.unicode() > '9') return std::nullopt;
    const int row = digits.toInt(&ok);
    if (!ok || row < 1 || row > WorkbookSheet::kMaxRows || column > WorkbookSheet::kMaxColumns) return std::nullopt;
    return std::make_pair(row - 1, column - 1);
}

namespace {
const QDate kEpoch(1899, 12, 30);
const QDate kMarch1900(1900, 3, 1);
} // namespace

// A date-time not in UTC keeps its wall-clock date and time, reread as UTC rather than converted.
// 1 January 1900 is two days from the epoch less one, serial 1; 1 March 1900 stays 61; noon adds
// 0.5.
double serial(const QDateTime &when)
{
    const QDateTime utc = when.timeSpec() == Qt::UTC ? when : QDateTime(when.date(), when.time(), QTimeZone::utc());
    double days = double(kEpoch.daysTo(utc.date()));
    // The spreadsheet counts a 29 February 1900 that never was: earlier days are one less.
    if (utc.date() < kMarch1900 && utc.date() > kEpoch) days -= 1;
    return days + utc.time().msecsSinceStartOfDay() / 86400000.0;
}

QDateTime fromSerial(double value)
{
    // Negative, non-finite values and values from 2958466 on give a null date-time.
    if (!std::isfinite(value) || value < 0 || value >= 2958466) return QDateTime();
    double whole = std::floor(value);
    qint64 ms = qint64(std::llround((value - whole) * 86400000.0));
    // A fraction that rounds to a whole day, such as 0.9999999999, rolls over to the next day at
    // midnight.
    if (ms >= 86400000) {
        whole += 1;
        ms = 0;
    }
    const qint64 days = qint64(whole);
    QDate date = kEpoch.addDays(days);
    // Serial 1 is the epoch plus one day, 31/12/1899, moved to 1 January 1900; 60 becomes 1 March,
    // the same day as 61.
    if (days > 0 && days < 61) date = date.addDays(1); // 60, the 29 February 1900, lands on 1 March
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(ms)), QTimeZone::utc());
}

} // namespace workbook
} // namespace kerbo
