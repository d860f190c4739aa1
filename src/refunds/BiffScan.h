#pragma once
// A walk over the records of a BIFF8 "Workbook" stream before FreeXL reads it, for three jobs:
// - refuse what FreeXL would mishandle or what would take too much memory: cell grids past a
//   budget, malformed strings, a file cut short;
// - give FreeXL a clean stream: worksheets only (charts, embedded or on sheets of their own, and
//   macro sheets are left out: FreeXL mishandles them), each with its DIMENSION, the sheet
//   offsets following; every XF shows General, so that FreeXL gives dates as numbers (it counts
//   their days one by one);
// - gather what FreeXL leaves out: the last values of formulas, which cells are booleans, and
//   the number format of every number.
#include "Workbook.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QVector>
#include <vector>

namespace kerbo::biff {

// What FreeXL may allocate for cells, all sheets together (16 bytes each): FreeXL makes, fills
// and frees the whole grid a sheet's dimensions claim, whatever the file holds, so that a few
// kilobytes claiming 16 million cells took a second and 256 MB. Two million cells (32 MB) still
// hold every row a sheet can have over 32 columns.
constexpr quint64 kMaxCells = quint64(1) << 21;

struct ScannedSheet {
    quint32 offset = 0;   // where its BOF record is in the original stream
    bool hidden = false;
    QHash<quint32, quint16> numberXf;                     // key(row, column) -> XF of each number
    std::vector<std::pair<quint32, WorkbookCell>> extras; // formula results and booleans
    // key(row, column) of every cell record, in file order: the cells the reader asks FreeXL
    // for (a sheet's dimensions may claim millions of cells a small file does not hold).
    std::vector<quint32> cells;
};

struct Scan {
    enum class Problem { None, NotBiff8, Password, TooBig, Damaged };
    Problem problem = Problem::None;
    QList<ScannedSheet> sheets; // the worksheets, in order, as FreeXL lists them
    QByteArray clean;           // the stream FreeXL gets
    bool date1904 = false;

    QString formatOfXf(int xf) const;  // the number format text an XF shows ("" for General)
    bool isDateXf(int xf) const;       // date, date-time and time formats (FreeXL's rule)

    QVector<quint16> xfFormat;         // XF number -> FORMAT number
    QHash<quint16, QString> formats;   // custom FORMAT texts
};

Scan scan(const QByteArray &stream);

} // namespace kerbo::biff
