#include "BiffScan.h"

#include "BiffRecords.h"

#include <QSet>
#include <QtEndian>
#include <cmath>

namespace kerbo::biff {

namespace {

enum class DateKind { None, Date, DateTime, Time };

// FreeXL's reading of a format text: letters of years, months, days, hours, seconds anywhere.
DateKind kindOfFormat(const QString &format)
{
    int y = 0, m = 0, d = 0, h = 0, s = 0;
    for (QChar c : format) {
        switch (c.toLower().unicode()) {
        case 'y': ++y; break;
        case 'm': ++m; break;
        case 'd': ++d; break;
        case 'h': ++h; break;
        case 's': ++s; break;
        default: break;
        }
    }
    if (y && m && d && h) return DateKind::DateTime;
    if ((y && m) || (m && d)) return DateKind::Date;
    if ((h && m) || (m && s)) return DateKind::Time;
    return DateKind::None;
}

QString builtInFormat(int n)
{
    switch (n) {
    case 1: return QStringLiteral("0");
    case 2: return QStringLiteral("0.00");
    case 3: case 5: case 37: case 38: return QStringLiteral("#,##0");
    case 4: case 6: case 7: case 8: case 39: case 40: case 43: return QStringLiteral("#,##0.00");
    case 9: return QStringLiteral("0%");
    case 10: return QStringLiteral("0.00%");
    case 11: return QStringLiteral("0.00E+00");
    case 12: return QStringLiteral("# ?/?");
    case 13: return QStringLiteral("# ?\?/?\?");
    case 14: return workbook::kDateFormat;
    case 15: return QStringLiteral("d-mmm-yy");
    case 16: return QStringLiteral("d-mmm");
    case 17: return QStringLiteral("mmm-yy");
    case 18: return QStringLiteral("h:mm AM/PM");
    case 19: return QStringLiteral("h:mm:ss AM/PM");
    case 20: return QStringLiteral("hh:mm");
    case 21: return QStringLiteral("hh:mm:ss");
    case 22: return QStringLiteral("dd/mm/yyyy hh:mm");
    case 45: return QStringLiteral("mm:ss");
    case 46: return QStringLiteral("[h]:mm:ss");
    case 47: return QStringLiteral("mm:ss.0");
    case 48: return QStringLiteral("##0.0E+0");
    case 49: return QStringLiteral("@");
    default: return QString();
    }
}

QString errorText(quint8 code)
{
    switch (code) {
    case 0x00: return QStringLiteral("#NULL!");
    case 0x07: return QStringLiteral("#DIV/0!");
    case 0x0F: return QStringLiteral("#VALUE!");
    case 0x17: return QStringLiteral("#REF!");
    case 0x1D: return QStringLiteral("#NAME?");
    case 0x24: return QStringLiteral("#NUM!");
    default: return QStringLiteral("#N/A");
    }
}

// The shared strings as FreeXL walks them: a string's head always inside one record, its
// characters over at most one more record, the runs after it inside its last record.
class SstCheck {
public:
    bool start(const uchar *p, int len)
    {
        if (m_started || len < 8) return false;
        m_started = m_open = true;
        m_count = u32(p + 4);
        if (m_count > 1024 * 1024) return false;
        return strings(p, len, 8);
    }
    bool more(const uchar *p, int len)
    {
        int at = 0;
        if (m_pending > 0) {
            if (len < 1) return false;
            const qint64 end = 1 + qint64(m_pending) * ((p[0] & 1) ? 2 : 1) + m_pendingSkip;
            if (end > len) return false;
            at = int(end);
            m_pending = 0;
            ++m_index;
        }
        return strings(p, len, at);
    }
    bool open() const { return m_open; }
    void close() { m_open = false; }

private:
    bool strings(const uchar *p, int len, int at)
    {
        while (m_index < m_count && at < len) {
            if (len - at < 3) return false;
            const quint32 count = u16(p + at);
            const quint8 flags = p[at + 2];
            int head = 3 + ((flags & 0x08) ? 2 : 0) + ((flags & 0x04) ? 4 : 0);
            if (len - at < head) return false;
            quint32 skip = 0;
            int field = at + 3;
            if (flags & 0x08) {
                skip += quint32(u16(p + field)) * 4;
                field += 2;
            }
            if (flags & 0x04) skip += u32(p + field);
            if (count == 0 || skip > 0xFFFFFF) return false;
            const int size = (flags & 0x01) ? 2 : 1;
            const qint64 room = len - at - head;
            if (qint64(count) * size > room) {
                if (room % size) return false; // a character cut in two
                m_pending = quint32(count - room / size);
                m_pendingSkip = skip;
                return true;
            }
            const qint64 next = qint64(at) + head + qint64(count) * size + skip;
            if (next > len) return false;
            at = int(next);
            ++m_index;
        }
        return true;
    }

    bool m_started = false, m_open = false;
    quint32 m_count = 0, m_index = 0, m_pending = 0, m_pendingSkip = 0;
};

} // namespace

QString Scan::formatOfXf(int xf) const
{
    if (xf < 0 || xf >= xfFormat.size()) return QString();
    const quint16 n = xfFormat[xf];
    return formats.contains(n) ? formats.value(n) : builtInFormat(n);
}

bool Scan::isDateXf(int xf) const
{
    if (xf < 0 || xf >= xfFormat.size()) return false;
    const quint16 n = xfFormat[xf];
    if ((n >= 14 && n <= 22) || (n >= 45 && n <= 47)) return true;
    return formats.contains(n) && kindOfFormat(formats.value(n)) != DateKind::None;
}

namespace {

class Walker {
public:
    explicit Walker(const QByteArray &stream)
        : m_data(reinterpret_cast<const uchar *>(stream.constData())), m_size(stream.size())
    {
    }

    Scan run()
    {
        qint64 pos = 0;
        while (m_scan.problem == Scan::Problem::None && pos + 4 <= m_size) {
            const quint16 type = u16(m_data + pos);
            const int len = u16(m_data + pos + 2);
            if (type == 0 && len == 0) break; // the padding after the last substream
            // A record past the end or longer than the format allows: the file was cut or spoilt,
            // and FreeXL would quietly stop there, giving part of the workbook.
            if (len > kMaxRecordData || pos + 4 + len > m_size) {
                fail(Scan::Problem::Damaged);
                break;
            }
            if (record(pos, type, m_data + pos + 4, len)) {
                const qsizetype at = m_scan.clean.size();
                m_scan.clean.append(reinterpret_cast<const char *>(m_data + pos), 4 + len);
                // FreeXL turns a date into text by counting its days one by one from 1900, which
                // takes seconds for a large archive and forever for a hostile one. It sees every
                // format as General instead; the dates are made here from the numbers.
                if (type == Xf && len >= 4) qToLittleEndian<quint16>(0, m_scan.clean.data() + at + 6);
            }
            pos += 4 + len;
        }
        finish();
        return std::move(m_scan);
    }

private:
    void fail(Scan::Problem p)
    {
        if (m_scan.problem == Scan::Problem::None) m_scan.problem = p;
    }

    // Looks at one record; true when FreeXL is to see it.
    bool record(qint64 pos, quint16 type, const uchar *p, int len)
    {
        if (type != Continue) m_sst.close();
        // A formula's text comes in the STRING record after it, maybe past a shared formula,
        // an array or a table record.
        static const QSet<quint16> beforeString{String, Continue, 0x04BC, 0x0221, 0x0236};
        if (!beforeString.contains(type)) m_stringFor.reset();
        if (type == Bof) return bof(pos, p, len);
        if (type == Eof) {
            const bool keep = m_depth <= 1 && !m_skipping;
            if (m_depth > 0) --m_depth;
            if (m_depth == 0) {
                if (m_sheet >= 0 && !m_sheetDimensioned) addDimension();
                m_sheet = -1;
                m_skipping = false;
                m_inGlobals = false;
            }
            return keep;
        }
        if (m_depth > 1 || m_skipping) return false;
        if (type == BoundSheet) return m_inGlobals && boundSheet(p, len);
        switch (type) {
        case FilePass: fail(Scan::Problem::Password); break;
        case DateMode: m_scan.date1904 = len >= 2 && u16(p) == 1; break;
        case Format: format(p, len); break;
        case Xf:
            if (len < 4) fail(Scan::Problem::Damaged);
            else m_scan.xfFormat.append(u16(p + 2));
            break;
        case Sst:
            if (!m_sst.start(p, len)) fail(Scan::Problem::Damaged);
            break;
        case Continue:
            if (m_sst.open() && !m_sst.more(p, len)) fail(Scan::Problem::Damaged);
            break;
        case Dimension: return dimension(p, len);
        default: cell(type, p, len); break;
        }
        return true;
    }

    // A substream's BOF: the globals first, then FreeXL sees the worksheets only (a chart or
    // macro sheet before a worksheet makes it lose that worksheet's cells).
    bool bof(qint64 pos, const uchar *p, int len)
    {
        ++m_depth;
        if (m_depth > 1) return false; // a chart inside a sheet: FreeXL would stop there
        if (!m_seenGlobals) {
            m_seenGlobals = m_inGlobals = true;
            if (len < 4 || u16(p) != 0x0600) fail(Scan::Problem::NotBiff8);
            return true;
        }
        m_sheet = -1;
        for (int i = 0; i < m_scan.sheets.size(); ++i)
            if (m_scan.sheets[i].offset == quint32(pos)) {
                m_sheet = i;
                break;
            }
        if (m_sheet < 0) {
            m_skipping = true;
            return false;
        }
        m_newOffsets.insert(quint32(pos), quint32(m_scan.clean.size()));
        m_sheetBofEnd = m_scan.clean.size() + 4 + len;
        m_sheetDimensioned = false;
        m_sheetMaxRow = m_sheetMaxCol = -1;
        return true;
    }

    bool boundSheet(const uchar *p, int len)
    {
        // FreeXL copies the name without looking at the record's length.
        if (len < 8 || p[6] == 0 || 8 + p[6] * ((p[7] & 1) ? 2 : 1) > len) {
            fail(Scan::Problem::Damaged);
            return false;
        }
        if (p[5] != 0) return false; // not a worksheet
        ScannedSheet s;
        s.offset = u32(p);
        s.hidden = (p[4] & 3) != 0;
        m_boundSheetFields.append(int(m_scan.clean.size()) + 4);
        m_scan.sheets.append(s);
        return true;
    }

    // A worksheet without DIMENSION gets one from its cells: without it FreeXL reads the whole
    // workbook twice and mixes up the sheets' grids.
    void addDimension()
    {
        const quint32 rows = quint32(m_sheetMaxRow + 1);
        const quint16 cols = quint16(m_sheetMaxCol + 1);
        Writer w;
        w.u16(Dimension).u16(14).u32(0).u32(rows).u16(0).u16(cols).u16(0);
        m_scan.clean.insert(m_sheetBofEnd, w.bytes);
        addCells(quint64(rows) * cols);
    }

    void format(const uchar *p, int len)
    {
        if (len < 2) return fail(Scan::Problem::Damaged);
        const UnicodeString s = readString(p + 2, p + len);
        if (!s.ok || s.text.isEmpty()) return fail(Scan::Problem::Damaged);
        m_scan.formats.insert(u16(p), s.text);
    }

    // FreeXL allocates a new grid at each DIMENSION record it meets, forgetting the previous
    // one: it sees a sheet's first only.
    bool dimension(const uchar *p, int len)
    {
        if (len < 14) {
            fail(Scan::Problem::Damaged);
            return false;
        }
        if (m_sheet < 0 || m_sheetDimensioned) return false;
        m_sheetDimensioned = true;
        addCells(quint64(u32(p + 4)) * u16(p + 10));
        return true;
    }

    void addCells(quint64 cells)
    {
        m_cells += cells;
        if (m_cells > kMaxCells) fail(Scan::Problem::TooBig);
    }

    // Remembers the XF of each number: FreeXL reads them all as plain numbers (see run()).
    void number(int row, int col, int xf)
    {
        if (m_sheet >= 0 && row < WorkbookSheet::kMaxRows && col < WorkbookSheet::kMaxColumns &&
            !m_scan.formatOfXf(xf).isEmpty())
            m_scan.sheets[m_sheet].numberXf.insert(WorkbookSheet::key(row, col), quint16(xf));
    }

    void extra(int row, int col, const WorkbookCell &c)
    {
        if (m_sheet < 0 || row >= WorkbookSheet::kMaxRows || col >= WorkbookSheet::kMaxColumns) return;
        m_scan.sheets[m_sheet].extras.emplace_back(WorkbookSheet::key(row, col), c);
    }

    void present(int row, int col)
    {
        if (m_sheet >= 0 && row < WorkbookSheet::kMaxRows && col < WorkbookSheet::kMaxColumns)
            m_scan.sheets[m_sheet].cells.push_back(WorkbookSheet::key(row, col));
    }

    void seen(int row, int col)
    {
        m_sheetMaxRow = std::max(m_sheetMaxRow, row);
        m_sheetMaxCol = std::max(m_sheetMaxCol, std::min(col, 0xFFFF));
    }

    void cell(quint16 type, const uchar *p, int len)
    {
        static const QSet<quint16> cells{Number, Rk, MulRk, Label, LabelSst, BoolErr, Formula};
        if (!cells.contains(type)) {
            if (type == String) formulaString(p, len);
            return;
        }
        if (len < 6) return fail(Scan::Problem::Damaged);
        const int row = u16(p), col = u16(p + 2), xf = u16(p + 4);
        seen(row, col);
        switch (type) {
        case Number:
            if (len < 14) return fail(Scan::Problem::Damaged);
            number(row, col, xf);
            break;
        case Rk:
            if (len < 10) return fail(Scan::Problem::Damaged);
            number(row, col, xf);
            break;
        case MulRk: {
            // FreeXL's walk: six bytes a cell while more than six remain.
            int c = col;
            for (int at = 4; at + 6 < len; at += 6, ++c) {
                number(row, c, u16(p + at));
                present(row, c);
            }
            seen(row, c);
            return;
        }
        case Label: {
            if (len < 8) return fail(Scan::Problem::Damaged);
            const UnicodeString s = readString(p + 6, p + len);
            if (!s.ok || s.text.isEmpty()) return fail(Scan::Problem::Damaged);
            break;
        }
        case LabelSst:
            if (len < 10) return fail(Scan::Problem::Damaged);
            break;
        case BoolErr: {
            if (len < 8) return fail(Scan::Problem::Damaged);
            WorkbookCell c;
            if (p[7]) {
                c.text = errorText(p[6]);
            } else {
                c.kind = WorkbookCell::Kind::Boolean;
                c.number = p[6] ? 1 : 0;
            }
            extra(row, col, c);
            break;
        }
        case Formula:
            formula(row, col, xf, p, len);
            break;
        }
        present(row, col);
    }

    void formula(int row, int col, int xf, const uchar *p, int len)
    {
        if (len < 14) return fail(Scan::Problem::Damaged);
        WorkbookCell c;
        if (u16(p + 12) != 0xFFFF) {
            const double value = f64(p + 6);
            if (!std::isfinite(value)) return;
            if (m_scan.isDateXf(xf)) {
                c.kind = WorkbookCell::Kind::Date;
                c.date = workbook::fromSerial(m_scan.date1904 ? value + 1462 : value);
                c.format = m_scan.formatOfXf(xf);
                if (!c.date.isValid()) return;
            } else {
                c.kind = WorkbookCell::Kind::Number;
                c.number = value;
                c.format = m_scan.formatOfXf(xf);
            }
        } else {
            switch (p[6]) {
            case 0: // the text follows in a STRING record
                m_stringFor = std::make_pair(row, col);
                return;
            case 1:
                c.kind = WorkbookCell::Kind::Boolean;
                c.number = p[8] ? 1 : 0;
                break;
            case 2:
                c.text = errorText(p[8]);
                break;
            default: // an empty text: nothing to keep
                return;
            }
        }
        extra(row, col, c);
        m_stringFor.reset();
    }

    void formulaString(const uchar *p, int len)
    {
        if (!m_stringFor) return;
        const UnicodeString s = readString(p, p + len);
        if (s.ok && !s.text.isEmpty()) {
            WorkbookCell c;
            c.text = s.text;
            extra(m_stringFor->first, m_stringFor->second, c);
        }
        m_stringFor.reset();
    }

    void finish()
    {
        if (m_scan.problem != Scan::Problem::None) return;
        if (!m_seenGlobals) return fail(Scan::Problem::NotBiff8);
        // Every substream ends, and every worksheet's substream is there: nothing was cut off.
        if (m_depth != 0) return fail(Scan::Problem::Damaged);
        for (const ScannedSheet &sheet : m_scan.sheets)
            if (!m_newOffsets.contains(sheet.offset)) return fail(Scan::Problem::Damaged);
        for (int i = 0; i < m_scan.sheets.size(); ++i)
            qToLittleEndian(m_newOffsets.value(m_scan.sheets[i].offset, 0xFFFFFFFFu), m_scan.clean.data() + m_boundSheetFields[i]);
    }

    const uchar *m_data;
    qint64 m_size;
    Scan m_scan;
    SstCheck m_sst;
    int m_depth = 0;
    bool m_seenGlobals = false;
    bool m_inGlobals = false;
    bool m_skipping = false; // inside a substream FreeXL is not to see
    int m_sheet = -1;        // the worksheet being walked
    qsizetype m_sheetBofEnd = 0;
    bool m_sheetDimensioned = false;
    int m_sheetMaxRow = -1, m_sheetMaxCol = -1;
    QHash<quint32, quint32> m_newOffsets; // BOF position: in the stream -> in the clean stream
    QList<int> m_boundSheetFields;        // where each BOUNDSHEET's offset is in the clean stream
    quint64 m_cells = 0;
    std::optional<std::pair<int, int>> m_stringFor;
};

} // namespace

Scan scan(const QByteArray &stream) { return Walker(stream).run(); }

} // namespace kerbo::biff
