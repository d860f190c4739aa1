#pragma once
// The pieces of the BIFF record format that our writer, our editor and our checks of files read
// with FreeXL share: record numbers, little-endian fields, strings and cell formats.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QtEndian>
#include <cstring>
#include <optional>

namespace kerbo::biff {

enum Record : quint16 {
    Formula = 0x0006,
    Eof = 0x000A,
    FilePass = 0x002F,
    Continue = 0x003C,
    Font = 0x0031,
    Format = 0x041E,
    Xf = 0x00E0,
    DateMode = 0x0022,
    BoundSheet = 0x0085,
    Sst = 0x00FC,
    ExtSst = 0x00FF,
    LabelSst = 0x00FD,
    Label = 0x0204,
    Number = 0x0203,
    Rk = 0x027E,
    MulRk = 0x00BD,
    BoolErr = 0x0205,
    String = 0x0207,
    Dimension = 0x0200,
    Row = 0x0208,
    Bof = 0x0809,
    Blank = 0x0201,
    MulBlank = 0x00BE,
    RString = 0x00D6,
    SharedFormula = 0x04BC,
    Array = 0x0221,
    Table = 0x0236,
    Index = 0x020B,
    DbCell = 0x00D7,
    DefColWidth = 0x0055,
    DefaultRowHeight = 0x0225,
    MergedCells = 0x00E5,
    Note = 0x001C,
    HLink = 0x01B8,
    HLinkTooltip = 0x0800,
};

// The largest workbook file read.
constexpr qint64 kMaxFileBytes = 32 * 1024 * 1024;

// The largest record body BIFF8 allows; longer data goes on in CONTINUE records.
constexpr int kMaxRecordData = 8224;

inline quint16 u16(const uchar *p) { return qFromLittleEndian<quint16>(p); }
inline quint32 u32(const uchar *p) { return qFromLittleEndian<quint32>(p); }
inline double f64(const uchar *p)
{
    double d;
    const quint64 bits = qFromLittleEndian<quint64>(p);
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// An RK number: a 30-bit integer or the top of a double, maybe divided by 100.
inline double rk(quint32 v)
{
    double d;
    if (v & 0x02) {
        d = double(qint32(v) >> 2);
    } else {
        const quint64 bits = quint64(v & 0xFFFFFFFCu) << 32;
        std::memcpy(&d, &bits, sizeof d);
    }
    return (v & 0x01) ? d / 100.0 : d;
}

// Appends little-endian fields to a record body.
struct Writer {
    QByteArray bytes;
    Writer &u8(quint8 v) { bytes.append(char(v)); return *this; }
    Writer &u16(quint16 v) { char b[2]; qToLittleEndian(v, b); bytes.append(b, 2); return *this; }
    Writer &u32(quint32 v) { char b[4]; qToLittleEndian(v, b); bytes.append(b, 4); return *this; }
    Writer &f64(double v)
    {
        quint64 bits;
        std::memcpy(&bits, &v, sizeof v);
        char b[8];
        qToLittleEndian(bits, b);
        bytes.append(b, 8);
        return *this;
    }
};

// "Compressed" strings hold Latin-1 bytes; any character past U+00FF (€, œ, ’) needs UTF-16.
inline bool wide(const QString &s)
{
    for (QChar c : s)
        if (c.unicode() > 0xFF) return true;
    return false;
}

inline void appendChars(QByteArray &out, const QString &s, int from, int count, bool isWide)
{
    const QChar *p = s.constData() + from;
    if (isWide) {
        for (int i = 0; i < count; ++i) {
            char b[2];
            qToLittleEndian(p[i].unicode(), b);
            out.append(b, 2);
        }
    } else {
        for (int i = 0; i < count; ++i) out.append(char(p[i].unicode()));
    }
}

// A string with its count (8-bit for sheet and font names, 16-bit elsewhere) and option byte.
inline QByteArray unicodeString(const QString &s, bool shortCount)
{
    const bool isWide = wide(s);
    Writer w;
    if (shortCount) w.u8(quint8(s.size()));
    else w.u16(quint16(s.size()));
    w.u8(isWide ? 1 : 0);
    appendChars(w.bytes, s, 0, int(s.size()), isWide);
    return w.bytes;
}

// An XF record's body: a style XF, or a cell XF under the Normal style that sets `used` (0x04:
// its number format) and inherits the rest.
inline QByteArray xfRecord(quint16 font, quint16 format, bool style, quint8 used)
{
    Writer w;
    w.u16(font).u16(format).u16(style ? 0xFFF5 : 0x0001).u8(0x20).u8(0).u8(0).u8(used).u32(0).u32(0).u16(0x20C0);
    return w.bytes;
}

// An XLUnicodeString (16-bit count, option byte, optional rich-text and phonetic sizes, then
// the characters, then the runs). Null when it runs past `end`.
struct UnicodeString {
    bool ok = false;
    QString text;
    int size = 0; // bytes in all
};

inline UnicodeString readString(const uchar *p, const uchar *end)
{
    UnicodeString out;
    if (end - p < 3) return out;
    const int count = u16(p);
    const quint8 flags = p[2];
    int at = 3;
    int runs = 0;
    quint32 phonetic = 0;
    if (flags & 0x08) {
        if (end - p < at + 2) return out;
        runs = u16(p + at);
        at += 2;
    }
    if (flags & 0x04) {
        if (end - p < at + 4) return out;
        phonetic = u32(p + at);
        at += 4;
    }
    const bool isWide = flags & 0x01;
    const qint64 total = qint64(at) + qint64(count) * (isWide ? 2 : 1) + qint64(runs) * 4 + phonetic;
    if (total > end - p) return out;
    out.text.reserve(count);
    for (int i = 0; i < count; ++i)
        out.text.append(QChar(isWide ? u16(p + at + 2 * i) : p[at + i]));
    out.ok = true;
    out.size = int(total);
    return out;
}

// The number of a built-in number format, or -1.
inline int builtInFormatNumber(const QString &format)
{
    static const QHash<QString, int> numbers{{QStringLiteral("General"), 0}, {QStringLiteral("0"), 1},
                                             {QStringLiteral("0.00"), 2},    {QStringLiteral("#,##0"), 3},
                                             {QStringLiteral("#,##0.00"), 4}, {QStringLiteral("0%"), 9},
                                             {QStringLiteral("0.00%"), 10}};
    return numbers.value(format, -1);
}

// A record: its number, its length, its body.
inline void appendRecord(QByteArray &out, quint16 type, const QByteArray &body)
{
    Writer head;
    head.u16(type).u16(quint16(body.size()));
    out += head.bytes;
    out += body;
}

// An OLE2 file holding `stream` as its "Workbook" stream (written by libgsf).
std::optional<QByteArray> oleFile(QByteArray stream);
// The "Workbook" stream of an OLE2 file, or nothing.
std::optional<QByteArray> workbookStream(const QByteArray &file);
// `file` with its "Workbook" stream replaced by `stream`, every other stream and storage of the
// container kept; nothing when `file` is not an OLE2 file libgsf reads.
std::optional<QByteArray> withWorkbookStream(const QByteArray &file, QByteArray stream);

} // namespace kerbo::biff
