#pragma once
// Rows inserted into the first worksheet of a BIFF8 "Workbook" stream by editing its records, so
// that what the user's spreadsheet wrote stays as it wrote it. workbook::insertRows (Workbook.h)
// is the way in: it checks the file before and after.
#include "Workbook.h"

#include <QByteArray>

namespace kerbo::biff {

struct StreamEdit {
    enum class Problem {
        None,
        Damaged, // a layout this editor does not know how to keep whole
        Full,    // a moved cell would go past the last row
        Formula, // a formula among the cells that move: its references would no longer follow
        Range,   // merged cells or a link straddling the cells that move and those that stay
    };
    Problem problem = Problem::None;
    QByteArray stream;
};

// `count` rows at `row`, columns 0..lastColumn, of the first worksheet: the cells there and below
// in those columns move down, `cells` (its rows 0..count-1) fills the gap.
StreamEdit insertRows(const QByteArray &stream, int row, int lastColumn, int count, const WorkbookSheet &cells);

// The text a LABEL record holds: longer texts are cut to what one record takes.
QString labelText(const QString &text);

} // namespace kerbo::biff
