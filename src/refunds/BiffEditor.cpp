// The record-stream editor. The stream is cut into its substreams (globals, then each sheet);
// the globals get the FORMAT and XF records the new cells need, the first worksheet gets its
// cell table rebuilt (ROW records, cells, DBCELL per block of 32 rows, INDEX, DIMENSIONS), and
// every other record is copied as it is. What holds stream positions is then recomputed:
// BOUNDSHEET, EXTSST and the INDEX records of every sheet.
#include "BiffEditor.h"

#include "BiffRecords.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace kerbo::biff {

namespace {

using Problem = StreamEdit::Problem;

// Carries a refusal out of the editor as an exception; only insertRows catches it, turning it into
// the returned StreamEdit's problem and dropping any half-built stream.
struct Failure {
    Problem problem;
};

// Any check, however deep in parsing or writing, ends the whole edit at once, so no partly edited
// stream ever reaches the caller.
[[noreturn]] void fail(Problem p) { throw Failure{p}; }

// One record as found in the input: its type, the offset of its 4-byte header in the stream, and
// the length of its body, header not counted.
struct Rec {
    quint16 type;
    qsizetype pos; // of its header
    int len;
};

// A top-level BOF…EOF run: first and last are indices into the record list, start is the offset of
// the BOF header and end the offset just past the EOF record.
struct Substream {
    int first, last; // record indices, BOF to EOF
    qsizetype start, end;
};

// One cell of the cell table with the records that belong to it (a formula's STRING, SHRFMLA,
// ARRAY or TABLE, CONTINUE records).
struct Unit {
    // colLast differs from col only for MULRK and MULBLANK, which cover a run of columns in one
    // record.
    int row = 0, col = 0, colLast = 0;
    // Set for FORMULA records and for cells followed by SHRFMLA, ARRAY or TABLE; moveUnits refuses
    // to move such a unit.
    bool formula = false;
    // Kept with their 4-byte headers, so a unit can be appended to the output as it is.
    QByteArray bytes; // whole records
};

bool isCell(quint16 t)
{
    static const QSet<quint16> cells{Blank, MulBlank, Number, Rk, MulRk, Label, LabelSst, RString, BoolErr, Formula};
    return cells.contains(t);
}

// Records that belong to the cell before them; collect treats them so only once the cell table has
// begun.
bool isFollower(quint16 t) { return t == String || t == SharedFormula || t == Array || t == Table || t == Continue; }

// Overwrite bytes already in the array; the caller keeps the offset plus the value's size inside
// it.
void put16(QByteArray &b, qsizetype at, quint16 v) { qToLittleEndian(v, b.data() + at); }
void put32(QByteArray &b, qsizetype at, quint32 v) { qToLittleEndian(v, b.data() + at); }

QByteArray recordBytes(quint16 type, const QByteArray &body)
{
    QByteArray out;
    appendRecord(out, type, body);
    return out;
}

// Edits the stream in one pass through run(); it keeps references to the input stream and the new
// cells, which must outlive it, and reads the input through m_d without copying it.
class Editor {
public:
    Editor(const QByteArray &stream, int row, int lastColumn, int count, const WorkbookSheet &cells)
        : m_in(stream), m_d(reinterpret_cast<const uchar *>(stream.constData())), m_at(row), m_lastCol(lastColumn),
          m_count(count), m_cells(cells)
    {
    }

    // The order matters: parse finds the records, prepareGlobals picks the target sheet and the
    // FORMAT/XF numbers the new cells need, and writeGlobals must run before any sheet so that
    // sheet offsets in m_out are known when BOUNDSHEET fields are patched.
    QByteArray run()
    {
        parse();
        const Substream &globals = m_subs.front();
        const uchar *bof = body(globals.first);
        // The globals must open with a BOF of version 0x0600 and kind 0x0005, the values the
        // writer's bof() gives the globals.
        if (m_recs[globals.first].len < 4 || u16(bof) != 0x0600 || u16(bof + 2) != 0x0005) fail(Problem::Damaged);
        prepareGlobals(globals);
        writeGlobals(globals);
        // Old BOF offsets mapped to new ones; the BOUNDSHEET fields noted by writeGlobals are
        // patched from it once every sheet has its place.
        std::map<qsizetype, qsizetype> moved; // BOF position: before -> after
        for (size_t s = 1; s < m_subs.size(); ++s) {
            const qsizetype at = m_out.size();
            moved[m_subs[s].start] = at;
            // Only the sheet chosen in prepareGlobals is rebuilt; every other sheet is copied with
            // its INDEX pointers moved by the distance between its old and new start.
            if (m_subs[s].start == m_target) writeFirstSheet(m_subs[s]);
            else copySheet(m_subs[s], at - m_subs[s].start);
        }
        // moved.at cannot miss: prepareGlobals refused any BOUNDSHEET whose offset is not the
        // start of a parsed substream.
        for (const auto &[field, before] : m_boundSheets) put32(m_out, field, quint32(moved.at(before)));
        return m_out;
    }

private:
    // A pointer into the input just past the record's 4-byte header.
    const uchar *body(int i) const { return m_d + m_recs[size_t(i)].pos + 4; }
    QByteArray whole(int i) const { return m_in.mid(m_recs[size_t(i)].pos, 4 + m_recs[size_t(i)].len); }

    // Two passes: the first cuts the stream into records, the second groups them into top-level
    // substreams by BOF/EOF nesting.
    void parse()
    {
        for (qsizetype pos = 0; pos + 4 <= m_in.size();) {
            const quint16 type = u16(m_d + pos);
            const int len = u16(m_d + pos + 2);
            // A zero type with a zero length ends the scan, as the zero bytes padded appends to a
            // short stream do.
            if (type == 0 && len == 0) break;
            if (len > kMaxRecordData || pos + 4 + len > m_in.size()) fail(Problem::Damaged);
            m_recs.push_back({type, pos, len});
            pos += 4 + len;
        }
        int depth = 0;
        Substream open{};
        for (int i = 0; i < int(m_recs.size()); ++i) {
            const Rec &r = m_recs[size_t(i)];
            if (r.type == Bof) {
                if (depth == 0) open = {i, i, r.pos, 0};
                // Nested BOFs are allowed up to four levels; only depth-0 runs become substreams.
                if (++depth > 4) fail(Problem::Damaged);
            } else if (depth == 0) {
                fail(Problem::Damaged); // a record outside every substream
            }
            if (r.type == Eof && --depth == 0) {
                open.last = i;
                open.end = r.pos + 4;
                m_subs.push_back(open);
            }
        }
        // Refused unless every BOF was closed and there are at least the globals and one sheet.
        if (depth != 0 || m_subs.size() < 2) fail(Problem::Damaged);
    }

    // The sheets, the formats and the cell XFs the new cells need.
    void prepareGlobals(const Substream &g)
    {
        // Offsets of every sheet's BOF, against which each BOUNDSHEET's offset is checked.
        QSet<qsizetype> starts;
        for (size_t s = 1; s < m_subs.size(); ++s) starts.insert(m_subs[s].start);
        QHash<QString, int> formats;
        // Starting at 163 makes the first new custom format 164, the number the writer also starts
        // its custom formats at.
        int lastFormat = 163;
        std::vector<QByteArray> xfs;
        for (int i = g.first; i <= g.last; ++i) {
            const Rec &r = m_recs[size_t(i)];
            const uchar *p = body(i);
            if (r.type == BoundSheet) {
                if (r.len < 8 || !starts.contains(qsizetype(u32(p)))) fail(Problem::Damaged);
                // The target is the first BOUNDSHEET whose sixth body byte is zero, the byte the
                // writer puts after the visibility byte.
                if (m_target < 0 && p[5] == 0) m_target = qsizetype(u32(p));
            } else if (r.type == Format) {
                if (r.len < 2) fail(Problem::Damaged);
                const UnicodeString s = readString(p + 2, p + r.len);
                if (!s.ok) fail(Problem::Damaged);
                // Existing formats by text, so a format the file already has is reused rather than
                // added again.
                formats.insert(s.text, u16(p));
                lastFormat = std::max<int>(lastFormat, u16(p));
            } else if (r.type == Xf) {
                if (m_firstXf < 0) m_firstXf = i;
                // XF numbers are positions in this one run, so new XFs appended right after its
                // last record get the next numbers and no existing cell's XF shifts.
                if (m_lastXf >= 0 && m_lastXf != i - 1) fail(Problem::Damaged); // XFs come in one run
                m_lastXf = i;
                xfs.push_back(QByteArray(reinterpret_cast<const char *>(p), r.len));
            }
        }
        if (m_target < 0 || m_firstXf < 0) fail(Problem::Damaged);

        // The distinct formats of the new cells in order of first use; the empty text stands for
        // General and maps to format 0.
        QStringList wanted;
        for (const auto &[key, cell] : m_cells.cells()) {
            const QString f = workbook::cellFormat(cell);
            if (!wanted.contains(f)) wanted.append(f);
        }
        for (const QString &f : wanted) {
            // Tried in order: built-in number, a FORMAT already in the file, then a new number one
            // past the highest seen.
            int number = f.isEmpty() ? 0 : builtInFormatNumber(f);
            if (number < 0) number = formats.value(f, -1);
            if (number < 0) {
                if (lastFormat >= 0xFFFF) fail(Problem::Damaged);
                number = ++lastFormat;
                formats.insert(f, number);
                Writer w;
                w.u16(quint16(number));
                w.bytes += unicodeString(f, false);
                m_newFormats += recordBytes(Format, w.bytes);
            }
            // A cell XF like ours added by an earlier run is used again: the table grows once.
            const QByteArray xf = xfRecord(0, quint16(number), false, 0x04);
            // The whole XF body is compared, so only an identical cell XF is shared.
            auto same = std::find(xfs.begin(), xfs.end(), xf);
            if (same == xfs.end()) {
                m_newXfs += recordBytes(Xf, xf);
                xfs.push_back(xf);
                same = xfs.end() - 1;
            }
            // More than 4050 XF records in all is refused as damage.
            if (xfs.size() > 4050) fail(Problem::Damaged);
            // The XF number is the position in the run counted from the first XF record, which is
            // what a cell record stores.
            m_xfOf.insert(f, quint16(same - xfs.begin()));
        }
    }

    // New FORMATs go just before the first XF and new XFs just after the last; every record at or
    // beyond each of those points shifts by the inserted bytes.
    void writeGlobals(const Substream &g)
    {
        const qsizetype formatsAt = m_recs[size_t(m_firstXf)].pos;
        const qsizetype xfsAt = m_recs[size_t(m_lastXf)].pos + 4 + m_recs[size_t(m_lastXf)].len;
        // Maps an old stream offset to its new one: with 20 bytes of new FORMATs and 24 of new
        // XFs, a string placed after the XF run moves by 44 bytes, one between the first XF and
        // the end of the run by 20.
        auto after = [&](qsizetype before) {
            return before + (before >= formatsAt ? m_newFormats.size() : 0) + (before >= xfsAt ? m_newXfs.size() : 0);
        };
        for (int i = g.first; i <= g.last; ++i) {
            const Rec &r = m_recs[size_t(i)];
            if (i == m_firstXf) m_out += m_newFormats;
            const qsizetype at = m_out.size();
            m_out += whole(i);
            // The BOUNDSHEET's offset field is remembered by its place in m_out together with the
            // old BOF offset it held, for run() to patch.
            if (r.type == BoundSheet) m_boundSheets.emplace_back(at + 4, qsizetype(u32(body(i))));
            if (r.type == ExtSst) {
                // Each bucket points at a string by its place in the stream.
                if (r.len < 2 || (r.len - 2) % 8) fail(Problem::Damaged);
                // Each EXTSST entry is 8 bytes; only its first u32, a stream position, changes,
                // since the SST records themselves are copied unchanged and the in-record offset
                // still holds.
                for (int e = 2; e < r.len; e += 8)
                    put32(m_out, at + 4 + e, quint32(after(qsizetype(u32(body(i) + e)))));
            }
            if (i == m_lastXf) m_out += m_newXfs;
        }
    }

    // Another sheet, byte for byte but for its INDEX, whose pointers are stream positions.
    void copySheet(const Substream &s, qsizetype shift)
    {
        // Turns an offset in the input into the matching offset in m_out for this copied sheet.
        const qsizetype base = m_out.size() - s.start;
        m_out += m_in.mid(s.start, s.end - s.start);
        int depth = 0;
        for (int i = s.first; i <= s.last; ++i) {
            const Rec &r = m_recs[size_t(i)];
            if (r.type == Bof) ++depth;
            // Only the sheet's own INDEX, not one inside a nested substream, and only when the
            // sheet actually moved.
            if (r.type == Index && depth == 1 && shift != 0) {
                if (r.len < 16 || (r.len - 16) % 4) fail(Problem::Damaged);
                const qsizetype at = base + r.pos + 4;
                // From body offset 12 on, an INDEX holds stream positions (the DEFCOLWIDTH one,
                // then one per DBCELL); a zero entry means no pointer and stays zero.
                for (int e = 12; e < r.len; e += 4) {
                    const quint32 v = u32(body(i) + e);
                    if (v != 0) put32(m_out, at + e, quint32(qsizetype(v) + shift));
                }
            }
            if (r.type == Eof) --depth;
        }
    }

    void writeFirstSheet(const Substream &s);
    void collect(const Substream &s);
    void moveUnits();
    void addNewCells();
    void writeTable();
    void editRanges(QByteArray &record, quint16 type);
    // A range moves with the cells, stays, or straddles the two (refused).
    void shiftRange(QByteArray &record, qsizetype at);

    const QByteArray &m_in;
    const uchar *m_d;
    // m_at is the first row that moves down, m_lastCol the last column that moves, m_count how
    // many rows are inserted.
    const int m_at, m_lastCol, m_count;
    const WorkbookSheet &m_cells;
    std::vector<Rec> m_recs;
    std::vector<Substream> m_subs;
    // Offset in the input of the rebuilt sheet's BOF; -1 until prepareGlobals finds it.
    qsizetype m_target = -1;
    int m_firstXf = -1, m_lastXf = -1;
    QByteArray m_newFormats, m_newXfs;
    QHash<QString, quint16> m_xfOf;
    std::vector<std::pair<qsizetype, qsizetype>> m_boundSheets; // offset field in m_out, BOF before
    QByteArray m_out;

    // The first worksheet, taken apart.
    std::vector<std::pair<int, bool>> m_prefix, m_suffix; // record index, at the sheet's own level
    // A std::map keeps the ROW bodies sorted by row, which writeTable relies on to walk them block
    // by block.
    std::map<int, QByteArray> m_rows;                     // ROW bodies by row
    std::vector<Unit> m_units;
    int m_indexRec = -1, m_dimRec = -1, m_defColRec = -1;
    bool m_hadDbCell = false;
    // Height given to new ROW records unless the sheet's DEFAULTROWHEIGHT says otherwise.
    quint16 m_rowHeight = 0x00FF;
    std::vector<qsizetype> m_dbCells; // where each written DBCELL starts
    std::set<int> m_tableRows;
    qsizetype m_defColAt = -1;
};

// Splits the target sheet into prefix, table and suffix; a table record after the suffix has begun
// is refused.
void Editor::collect(const Substream &s)
{
    enum { Prefix, Table, Suffix } phase = Prefix;
    int depth = 0;
    for (int i = s.first; i <= s.last; ++i) {
        const Rec &r = m_recs[size_t(i)];
        if (r.type == Bof) ++depth;
        const bool top = depth == 1;
        const uchar *p = body(i);
        // A follower only counts as table while the table is open; before any cell it falls into
        // the prefix.
        const bool table = top && (r.type == Row || r.type == DbCell || isCell(r.type) ||
                                   (phase == Table && isFollower(r.type)));
        if (table) {
            if (phase == Suffix) fail(Problem::Damaged); // cells after the table: not a layout we know
            phase = Table;
            if (r.type == Row) {
                // A ROW body must be 16 bytes and each row may have only one ROW record.
                if (r.len != 16 || m_rows.count(u16(p))) fail(Problem::Damaged);
                m_rows[u16(p)] = QByteArray(reinterpret_cast<const char *>(p), 16);
            } else if (r.type == DbCell) {
                m_hadDbCell = true;
            } else if (isCell(r.type)) {
                if (r.len < 6) fail(Problem::Damaged);
                Unit u;
                u.row = u16(p);
                u.col = u.colLast = u16(p + 2);
                u.formula = r.type == Formula;
                // MULRK entries are 6 bytes and MULBLANK entries 2, with the last column in the
                // final 2 bytes: a MULRK body of 24 bytes holds three entries, so its last column
                // must be its first plus 2.
                if (r.type == MulRk || r.type == MulBlank) {
                    const int size = r.type == MulRk ? 6 : 2;
                    if (r.len < 6 + size || (r.len - 6) % size) fail(Problem::Damaged);
                    u.colLast = u16(p + r.len - 2);
                    if (u.colLast != u.col + (r.len - 6) / size - 1) fail(Problem::Damaged);
                }
                // Columns beyond 0xFF are refused.
                if (u.col > 0xFF || u.colLast > 0xFF) fail(Problem::Damaged);
                u.bytes = whole(i);
                m_units.push_back(std::move(u));
            } else {
                // A follower joins the cell before it; SHRFMLA, ARRAY or TABLE mark that cell as a
                // formula, STRING and CONTINUE do not.
                if (m_units.empty()) fail(Problem::Damaged);
                m_units.back().bytes += whole(i);
                if (r.type != String && r.type != Continue) m_units.back().formula = true;
            }
        } else {
            // Any record that is not table, nested records included, closes an open table.
            if (phase == Table) phase = Suffix;
            (phase == Prefix ? m_prefix : m_suffix).emplace_back(i, top);
            // INDEX, DIMENSIONS and DEFCOLWIDTH are noted only at the sheet's level before the
            // table; DEFAULTROWHEIGHT's second u16 is the height.
            if (top && phase == Prefix) {
                if (r.type == Index) m_indexRec = i;
                if (r.type == Dimension) m_dimRec = i;
                if (r.type == DefColWidth) m_defColRec = i;
                if (r.type == DefaultRowHeight && r.len >= 4) m_rowHeight = u16(p + 2);
            }
        }
        if (r.type == Eof) --depth;
    }
    // A sheet needs a DIMENSIONS record with a body of at least 14 bytes, which writeFirstSheet
    // rewrites.
    if (m_dimRec < 0 || m_recs[size_t(m_dimRec)].len < 14) fail(Problem::Damaged);
    // When the sheet has no cell at all, everything after DIMENSIONS becomes suffix so the new
    // table is written right after it.
    if (phase == Prefix) {
        // No cell yet: the table goes after DIMENSIONS.
        const auto cut = std::find_if(m_prefix.begin(), m_prefix.end(), [&](const auto &e) { return e.first == m_dimRec; }) + 1;
        m_suffix.assign(cut, m_prefix.end());
        m_prefix.erase(cut, m_prefix.end());
    }
}

// Builds a MULRK or MULBLANK from n entries; a single entry becomes a plain RK or BLANK, whose
// body is the same row, column and entry without the trailing last column.
QByteArray mulRecord(quint16 type, int row, int col, const uchar *entries, int n)
{
    const int size = type == MulRk ? 6 : 2;
    Writer w;
    w.u16(quint16(row)).u16(quint16(col));
    w.bytes.append(reinterpret_cast<const char *>(entries), n * size);
    if (n == 1) return recordBytes(type == MulRk ? Rk : Blank, w.bytes);
    w.u16(quint16(col + n - 1));
    return recordBytes(type, w.bytes);
}

// Units above the insertion row or right of the last moving column keep their place; the rest move
// down by m_count, formulas and rows past 0xFFFF being refused.
void Editor::moveUnits()
{
    std::vector<Unit> out;
    for (Unit &u : m_units) {
        if (u.row < m_at || u.col > m_lastCol) {
            out.push_back(std::move(u));
            continue;
        }
        if (u.formula) fail(Problem::Formula);
        if (u.row + m_count > 0xFFFF) fail(Problem::Full);
        if (u.colLast <= m_lastCol) {
            u.row += m_count;
            put16(u.bytes, 4, quint16(u.row));
            out.push_back(std::move(u));
            continue;
        }
        // A run of cells across the last moving column: cut in two.
        const quint16 type = u16(reinterpret_cast<const uchar *>(u.bytes.constData()));
        // Entries start after the 4-byte header and the row and first-column fields.
        const uchar *entries = reinterpret_cast<const uchar *>(u.bytes.constData()) + 8;
        const int size = type == MulRk ? 6 : 2;
        const int moving = m_lastCol - u.col + 1;
        Unit down{u.row + m_count, u.col, m_lastCol, false, mulRecord(type, u.row + m_count, u.col, entries, moving)};
        Unit stay{u.row, m_lastCol + 1, u.colLast, false,
                  mulRecord(type, u.row, m_lastCol + 1, entries + moving * size, u.colLast - m_lastCol)};
        out.push_back(std::move(down));
        out.push_back(std::move(stay));
    }
    m_units = std::move(out);
}

// Only new cells with a row below m_count and a column up to m_lastCol are placed, at row m_at
// plus their own row; the others are dropped, as the expected workbook in insertRows drops them.
void Editor::addNewCells()
{
    for (const auto &[key, cell] : m_cells.cells()) {
        const int r = WorkbookSheet::rowOf(key), c = WorkbookSheet::columnOf(key);
        if (r >= m_count || c > m_lastCol) continue;
        Unit u;
        u.row = m_at + r;
        u.col = u.colLast = c;
        Writer w;
        // The XF is looked up by the same cellFormat text prepareGlobals used as the key.
        w.u16(quint16(u.row)).u16(quint16(c)).u16(m_xfOf.value(workbook::cellFormat(cell)));
        switch (cell.kind) {
        case WorkbookCell::Kind::Text:
            // LABEL rather than a shared string: the SST and its EXTSST stay as they are.
            w.bytes += unicodeString(labelText(cell.text), false);
            u.bytes = recordBytes(Label, w.bytes);
            break;
        case WorkbookCell::Kind::Number:
        case WorkbookCell::Kind::Date:
            w.f64(cell.kind == WorkbookCell::Kind::Number ? cell.number : workbook::serial(cell.date));
            u.bytes = recordBytes(Number, w.bytes);
            break;
        case WorkbookCell::Kind::Boolean:
            w.u8(cell.number != 0 ? 1 : 0).u8(0);
            u.bytes = recordBytes(BoolErr, w.bytes);
            break;
        }
        m_units.push_back(std::move(u));
    }
    // The table is written in row then column order; the stable sort keeps units with the same
    // place in their prior order.
    std::stable_sort(m_units.begin(), m_units.end(),
                     [](const Unit &a, const Unit &b) { return a.row != b.row ? a.row < b.row : a.col < b.col; });
}

// ROW records, then their cells, a block of 32 rows at a time, each block closed by a DBCELL
// when the file had them (or an INDEX, which points at them).
void Editor::writeTable()
{
    // DBCELLs are written if the file had any or has an INDEX, which points at them.
    const bool dbCells = m_hadDbCell || m_indexRec >= 0;
    // Rows from the insertion on: a row with cells gets a ROW record, the height of the file's
    // default row when it had none; its first and last columns follow its cells.
    std::map<int, std::pair<int, int>> span;
    for (const Unit &u : m_units) {
        auto [it, fresh] = span.try_emplace(u.row, u.col, u.colLast + 1);
        if (!fresh) it->second = {std::min(it->second.first, u.col), std::max(it->second.second, u.colLast + 1)};
    }
    // Existing ROW records from the insertion row on keep their row number and height but get
    // their column span from the new cells, zero to zero when the row has none; rows above keep
    // theirs untouched.
    for (auto &[row, bytes] : m_rows) {
        if (row < m_at) continue;
        const auto s = span.find(row);
        put16(bytes, 2, quint16(s == span.end() ? 0 : s->second.first));
        put16(bytes, 4, quint16(s == span.end() ? 0 : s->second.second));
    }
    // A row from the insertion row on with cells but no ROW record gets one laid out like the
    // writer's; above the insertion row none is added.
    for (const auto &[row, cols] : span) {
        if (row < m_at || m_rows.count(row)) continue;
        Writer w;
        w.u16(quint16(row)).u16(quint16(cols.first)).u16(quint16(cols.second)).u16(m_rowHeight).u16(0).u16(0).u32(0x000F0100);
        m_rows[row] = w.bytes;
    }
    // Blocks are row / 32 of every ROW record and every unit: rows 5 and 40 give blocks 0 and 1.
    std::set<int> blocks;
    for (const auto &[row, bytes] : m_rows) blocks.insert(row / 32), m_tableRows.insert(row);
    for (const Unit &u : m_units) blocks.insert(u.row / 32), m_tableRows.insert(u.row);

    // The units are sorted, so one iterator walks them through the blocks in order.
    auto unit = m_units.begin();
    for (const int block : blocks) {
        const qsizetype blockStart = m_out.size();
        std::vector<int> rows;
        for (auto it = m_rows.lower_bound(block * 32); it != m_rows.end() && it->first < block * 32 + 32; ++it) {
            rows.push_back(it->first);
            appendRecord(m_out, Row, it->second);
        }
        std::map<int, qsizetype> firstCell;
        // Offset of each row's first cell in m_out, for the DBCELL.
        for (; unit != m_units.end() && unit->row / 32 == block; ++unit) {
            firstCell.try_emplace(unit->row, m_out.size());
            m_out += unit->bytes;
        }
        if (!dbCells) continue;
        const qsizetype at = m_out.size();
        Writer w;
        // A DBCELL first holds the distance from the block's first ROW record to itself, then per
        // ROW the offset of its first cell: the first counted from the second ROW record (each ROW
        // record is 20 bytes), each later one from the previous row's first cell; a row without
        // cells gets 0 and leaves the base where it was.
        w.u32(quint32(at - blockStart));
        qsizetype base = blockStart + 20; // the second ROW record
        for (const int row : rows) {
            const auto f = firstCell.find(row);
            if (f == firstCell.end()) {
                w.u16(0);
                continue;
            }
            w.u16(quint16(std::clamp<qsizetype>(f->second - base, 0, 0xFFFF)));
            base = f->second;
        }
        if (w.bytes.size() > kMaxRecordData) fail(Problem::Damaged);
        appendRecord(m_out, DbCell, w.bytes);
        // Where each DBCELL starts, for the INDEX filled in later.
        m_dbCells.push_back(at);
    }
}

// A range of 8 bytes (first row, last row, first column, last column) stays if it lies wholly
// right of the moving columns or ends above the insertion row, moves if it lies wholly inside
// them, and is refused otherwise: with m_at 10, m_lastCol 3 and m_count 2, rows 12 to 14 in
// columns 0 to 2 become 14 to 16, while rows 8 to 12 in columns 0 to 1 are refused.
void Editor::shiftRange(QByteArray &record, qsizetype at)
{
    const auto *p = reinterpret_cast<const uchar *>(record.constData()) + at;
    const int r1 = u16(p), r2 = u16(p + 2), c1 = u16(p + 4), c2 = u16(p + 6);
    if (c1 > m_lastCol || r2 < m_at) return;
    if (r1 < m_at || c2 > m_lastCol) fail(Problem::Range);
    if (r2 + m_count > 0xFFFF) fail(Problem::Full);
    put16(record, at, quint16(r1 + m_count));
    put16(record, at + 2, quint16(r2 + m_count));
}

// Offsets count the record header: MERGEDCELLS has a u16 count and then 8-byte ranges from offset
// 6, HLINK its range at the body's start, HLINKTOOLTIP after a 2-byte field; other types pass
// unchanged.
void Editor::editRanges(QByteArray &record, quint16 type)
{
    const int len = int(record.size()) - 4;
    if (type == MergedCells) {
        if (len < 2 || len != 2 + 8 * u16(reinterpret_cast<const uchar *>(record.constData()) + 4)) fail(Problem::Damaged);
        for (int at = 6; at < record.size(); at += 8) shiftRange(record, at);
    } else if (type == HLink) {
        if (len < 8) fail(Problem::Damaged);
        shiftRange(record, 4);
    } else if (type == HLinkTooltip) {
        if (len < 10) fail(Problem::Damaged);
        shiftRange(record, 6);
    } else if (type == Note) {
        // A comment follows its cell.
        if (len < 4) fail(Problem::Damaged);
        const auto *p = reinterpret_cast<const uchar *>(record.constData()) + 4;
        // A NOTE moves when its cell, row then column at the body's start, lies in the moving
        // area.
        if (u16(p) >= m_at && u16(p + 2) <= m_lastCol) {
            if (u16(p) + m_count > 0xFFFF) fail(Problem::Full);
            put16(record, 4, quint16(u16(p) + m_count));
        }
    }
}

// The INDEX can only be filled once the table is written, as it points at the DBCELLs and at
// DEFCOLWIDTH; a zeroed placeholder of the right size keeps its place until then.
void Editor::writeFirstSheet(const Substream &s)
{
    collect(s);
    moveUnits();
    addNewCells();
    // The INDEX keeps its place; its size follows the blocks, its pointers the written table.
    std::set<int> blocks;
    // The same blocks writeTable will form, so the INDEX has one pointer per DBCELL.
    for (const auto &[row, bytes] : m_rows) blocks.insert(row / 32);
    for (const Unit &u : m_units) blocks.insert(u.row / 32);
    // Header, 16 fixed bytes, and 4 per block: three blocks give a record of 32 bytes.
    const int indexSize = 4 + 16 + 4 * int(blocks.size());
    if (m_indexRec >= 0 && indexSize > 4 + kMaxRecordData) fail(Problem::Damaged);
    qsizetype indexAt = -1;
    for (const auto &[i, top] : m_prefix) {
        if (i == m_indexRec) {
            indexAt = m_out.size();
            m_out += QByteArray(indexSize, '\0');
            continue;
        }
        // DEFCOLWIDTH's place in m_out, which the INDEX records.
        if (i == m_defColRec) m_defColAt = m_out.size();
        QByteArray record = whole(i);
        // DIMENSIONS is widened to every unit's rows and columns, one past the last of each; with
        // no unit at all it is copied unchanged.
        if (i == m_dimRec && !m_units.empty()) {
            const uchar *p = body(i);
            quint32 rwMic = 0xFFFF, rwMac = 0;
            quint16 colMic = 0xFF, colMac = 0;
            for (const Unit &u : m_units) {
                rwMic = std::min<quint32>(rwMic, quint32(u.row));
                rwMac = std::max<quint32>(rwMac, quint32(u.row + 1));
                colMic = std::min<quint16>(colMic, quint16(u.col));
                colMac = std::max<quint16>(colMac, quint16(u.colLast + 1));
            }
            // The file's own bounds are kept when they are non-empty, so the sheet never claims
            // less than it did.
            if (u32(p) < u32(p + 4) && u16(p + 8) < u16(p + 10)) { // what the file claimed stays claimed
                rwMic = std::min(rwMic, u32(p));
                rwMac = std::max(rwMac, u32(p + 4));
                colMic = std::min(colMic, u16(p + 8));
                colMac = std::max(colMac, u16(p + 10));
            }
            put32(record, 4, rwMic);
            put32(record, 8, rwMac);
            put16(record, 12, colMic);
            put16(record, 14, colMac);
        }
        m_out += record;
    }
    writeTable();
    for (const auto &[i, top] : m_suffix) {
        QByteArray record = whole(i);
        // Only records at the sheet's level have their ranges moved.
        if (top) editRanges(record, m_recs[size_t(i)].type);
        m_out += record;
    }
    if (indexAt >= 0) {
        // With an INDEX present writeTable wrote DBCELLs, and their count must match the blocks
        // the INDEX was sized for.
        if (m_dbCells.size() != blocks.size()) fail(Problem::Damaged);
        Writer w;
        // The first u32 of the old INDEX body is kept; then come the first table row, one past the
        // last (0 and 0 for an empty table), the DEFCOLWIDTH position or 0, and the DBCELL
        // positions.
        w.u16(Index).u16(quint16(indexSize - 4)).u32(u32(body(m_indexRec)));
        w.u32(m_tableRows.empty() ? 0 : quint32(*m_tableRows.begin()));
        w.u32(m_tableRows.empty() ? 0 : quint32(*m_tableRows.rbegin() + 1));
        w.u32(m_defColAt >= 0 ? quint32(m_defColAt) : 0);
        for (const qsizetype at : m_dbCells) w.u32(quint32(at));
        m_out.replace(indexAt, indexSize, w.bytes);
    }
}

} // namespace

// Cuts the text so its LABEL fits one record: 6 bytes of cell header and 3 of string header leave
// the rest for characters of one or two bytes, and never more than kMaxTextLength characters.
QString labelText(const QString &text)
{
    const int room = (kMaxRecordData - 9) / (wide(text) ? 2 : 1);
    return text.left(std::min(room, workbook::kMaxTextLength));
}

// Arguments out of range are refused as damage before the stream is read; a count of zero is
// accepted.
StreamEdit insertRows(const QByteArray &stream, int row, int lastColumn, int count, const WorkbookSheet &cells)
{
    StreamEdit out;
    if (row < 0 || row > 0xFFFF || lastColumn < 0 || lastColumn > 0xFF || count < 0) {
        out.problem = Problem::Damaged;
        return out;
    }
    try {
        out.stream = Editor(stream, row, lastColumn, count, cells).run();
    } catch (const Failure &f) {
        out.problem = f.problem;
        // On refusal the stream is emptied, so only a problem of None comes with bytes.
        out.stream.clear();
    }
    return out;
}

} // namespace kerbo::biff

namespace kerbo::workbook {

namespace {

// A one- or two-letter column name: 0 gives A, 25 gives Z, 26 gives AA, 255 gives IV.
QString columnName(int column) { return QString(QChar(u'A' + column % 26)).prepend(column >= 26 ? QString(QChar(u'A' + column / 26 - 1)) : QString()); }

// Compares sheet count, names, hidden flags and cells only; column widths and anything else a
// sheet holds are not compared.
bool sameBook(const Workbook &a, const Workbook &b)
{
    if (a.sheets.size() != b.sheets.size()) return false;
    for (qsizetype s = 0; s < a.sheets.size(); ++s)
        if (a.sheets[s].name != b.sheets[s].name || a.sheets[s].hidden != b.sheets[s].hidden ||
            a.sheets[s].cells() != b.sheets[s].cells())
            return false;
    return true;
}

} // namespace

// The edit is checked against what it should produce: the file is read, the expected workbook
// built, the stream edited and put back in its container, and the result read again; out.file is
// set only when it reads as expected.
RowInsertion insertRows(const QByteArray &file, const QString &name, int row, int lastColumn, int count,
                        const WorkbookSheet &cells)
{
    RowInsertion out;
    // Each refusal returns a copy of out with the problem and its message, and no file.
    auto refuse = [&](RowInsertion::Problem problem, const QString &message) {
        out.problem = problem;
        out.message = message;
        return out;
    };
    const QString unsafe = QStringLiteral("Le classeur %1 a une forme que Kerbo ne sait pas modifier sans risque de l'abîmer.")
                               .arg(name);
    QString error;
    const std::optional<Workbook> before = fromBytes(file, name, &error);
    if (!before) return refuse(RowInsertion::Problem::Unreadable, error);
    const std::optional<QByteArray> stream = biff::workbookStream(file);
    if (!stream || before->sheets.isEmpty()) return refuse(RowInsertion::Problem::Unsafe, unsafe);

    // What the file is to read as once edited: the same workbook, the first sheet's cells moved
    // down in those columns, the new ones in the gap.
    Workbook expected = *before;
    // insertCells on a copy of the first sheet moves columns 0 to lastColumn from the row down; if
    // it cannot, the result is Full.
    WorkbookSheet &first = expected.sheets.first();
    if (!first.insertCells(row, 0, lastColumn, count)) return refuse(RowInsertion::Problem::Full, QString());
    for (const auto &[key, cell] : cells.cells()) {
        if (WorkbookSheet::rowOf(key) >= count || WorkbookSheet::columnOf(key) > lastColumn) continue;
        WorkbookCell c = cell;
        // Text is cut as labelText cuts it, so the comparison matches what a LABEL record holds.
        if (c.kind == WorkbookCell::Kind::Text) c.text = biff::labelText(c.text);
        first.setCell(row + WorkbookSheet::rowOf(key), WorkbookSheet::columnOf(key), c);
    }

    const biff::StreamEdit edit = biff::insertRows(*stream, row, lastColumn, count, cells);
    // Rows are shown counted from 1: row 4 with lastColumn 2 reads "les colonnes A à C à partir de
    // la ligne 5".
    const QString place = QStringLiteral("les colonnes A à %1 à partir de la ligne %2").arg(columnName(lastColumn)).arg(row + 1);
    switch (edit.problem) {
    case biff::StreamEdit::Problem::None: break;
    // Full carries no message.
    case biff::StreamEdit::Problem::Full: return refuse(RowInsertion::Problem::Full, QString());
    case biff::StreamEdit::Problem::Formula:
        return refuse(RowInsertion::Problem::Unsafe,
                      QStringLiteral("Le classeur %1 a une formule dans %2 : des lignes insérées au-dessus la fausseraient. "
                                     "Déplacez-la, puis recommencez.")
                          .arg(name, place));
    case biff::StreamEdit::Problem::Range:
        return refuse(RowInsertion::Problem::Unsafe,
                      QStringLiteral("Le classeur %1 a des cellules fusionnées ou un lien à cheval sur %2 et le reste de la "
                                     "feuille : défusionnez-les, puis recommencez.")
                          .arg(name, place));
    case biff::StreamEdit::Problem::Damaged: return refuse(RowInsertion::Problem::Unsafe, unsafe);
    }
    // The edited stream replaces the Workbook stream while every other child of the container is
    // copied.
    const std::optional<QByteArray> edited = biff::withWorkbookStream(file, edit.stream);
    if (!edited) return refuse(RowInsertion::Problem::Unsafe, unsafe);
    // The edited file must read back as expected, or it is not written at all.
    bool noRoom = false;
    const std::optional<Workbook> after = fromBytes(*edited, name, &error, &noRoom);
    // A read-back that fails for want of room is reported as NoRoom with the reader's message.
    if (noRoom) return refuse(RowInsertion::Problem::NoRoom, error);
    // Any difference from the expected workbook, or a file that no longer reads, refuses the edit.
    if (!after || !sameBook(*after, expected)) return refuse(RowInsertion::Problem::Unsafe, unsafe);
    out.file = *edited;
    return out;
}

} // namespace kerbo::workbook
