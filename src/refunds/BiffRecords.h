#pragma once
// The pieces of the BIFF record format that our writer and our checks of files read with FreeXL
// both use: record numbers and little-endian fields.
#include <QByteArray>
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
};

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

// An OLE2 file holding `stream` as its "Workbook" stream (written by libgsf).
std::optional<QByteArray> oleFile(QByteArray stream);

} // namespace kerbo::biff
