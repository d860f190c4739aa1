#include "Workbook.h"

#include <QTimeZone>
#include <cmath>
#include <vector>

namespace kerbo {

const WorkbookCell *WorkbookSheet::cell(int row, int column) const
{
    if (!inside(row, column)) return nullptr;
    const auto it = m_cells.find(key(row, column));
    return it == m_cells.end() ? nullptr : &it->second;
}

bool WorkbookSheet::setCell(int row, int column, const WorkbookCell &cell)
{
    if (!inside(row, column)) return false;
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
    c.number = value ? 1 : 0;
    return setCell(row, column, c);
}

void WorkbookSheet::clear(int row, int column)
{
    if (inside(row, column)) m_cells.erase(key(row, column));
}

bool WorkbookSheet::insertCells(int row, int firstColumn, int lastColumn, int count)
{
    if (count <= 0) return count == 0;
    if (!inside(row, firstColumn) || !inside(row, lastColumn) || firstColumn > lastColumn) return false;
    std::vector<quint32> moving;
    for (auto it = m_cells.lower_bound(key(row, 0)); it != m_cells.end(); ++it) {
        const int c = columnOf(it->first);
        if (c >= firstColumn && c <= lastColumn) moving.push_back(it->first);
    }
    if (!moving.empty() && rowOf(moving.back()) + count >= kMaxRows) return false;
    // From the bottom up, so that a cell never lands on one that has yet to move.
    for (auto k = moving.rbegin(); k != moving.rend(); ++k) {
        auto node = m_cells.extract(*k);
        node.key() = key(rowOf(*k) + count, columnOf(*k));
        m_cells.insert(std::move(node));
    }
    return true;
}

int WorkbookSheet::rowCount() const { return m_cells.empty() ? 0 : rowOf(m_cells.rbegin()->first) + 1; }

int WorkbookSheet::columnCount() const
{
    int last = -1;
    for (const auto &[k, c] : m_cells) last = std::max(last, columnOf(k));
    return last + 1;
}

namespace workbook {

namespace {
const QDate kEpoch(1899, 12, 30);
const QDate kMarch1900(1900, 3, 1);
} // namespace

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
    if (!std::isfinite(value) || value < 0 || value >= 2958466) return QDateTime();
    double whole = std::floor(value);
    qint64 ms = qint64(std::llround((value - whole) * 86400000.0));
    if (ms >= 86400000) {
        whole += 1;
        ms = 0;
    }
    const qint64 days = qint64(whole);
    QDate date = kEpoch.addDays(days);
    if (days > 0 && days < 61) date = date.addDays(1); // 60, the 29 February 1900, lands on 1 March
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(ms)), QTimeZone::utc());
}

} // namespace workbook
} // namespace kerbo
