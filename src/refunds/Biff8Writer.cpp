// The BIFF8 writer: a workbook in memory becomes the "Workbook" stream of an Excel 97 file, put
// in an OLE2 container by libgsf and saved in one go. glib's headers come first: Qt's `signals`
// macro would otherwise rename a field of theirs.
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

#include "BiffRecords.h"
#include "Workbook.h"

#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSet>
#include <mutex>

namespace kerbo::workbook {

namespace {

using biff::Writer;
using biff::appendChars;
using biff::unicodeString;
using biff::wide;
using biff::xfRecord;

void record(QByteArray &out, quint16 type, const QByteArray &body) { biff::appendRecord(out, type, body); }

QByteArray bof(quint16 kind)
{
    Writer w;
    w.u16(0x0600).u16(kind).u16(0x0DBB).u16(0x07CC).u32(0).u32(0x06);
    return w.bytes;
}

// The number formats the workbook uses: built-in ones by number, the others from 164 on, each
// with its cell XF from 16 on (0 to 14 are the style XFs every file has, 15 the plain cell).
struct Formats {
    QHash<QString, quint16> index;   // format text -> FORMAT number
    QHash<QString, quint16> xf;      // format text -> XF number
    QList<QPair<quint16, QString>> custom;
    QStringList order;               // formats with an XF of their own, in XF order

    quint16 xfOf(const QString &format) const { return format.isEmpty() ? 15 : xf.value(format, 15); }

    void add(const QString &format)
    {
        if (format.isEmpty() || xf.contains(format)) return;
        quint16 n;
        if (biff::builtInFormatNumber(format) >= 0) {
            n = quint16(biff::builtInFormatNumber(format));
        } else {
            n = quint16(164 + custom.size());
            custom.append({n, format});
        }
        index.insert(format, n);
        xf.insert(format, quint16(16 + order.size()));
        order.append(format);
    }
};

// Shared strings: unique texts in order of first use.
struct Strings {
    QHash<QString, quint32> index;
    QStringList list;
    quint32 uses = 0;
    quint32 of(const QString &s)
    {
        ++uses;
        auto it = index.find(s);
        if (it != index.end()) return *it;
        const quint32 n = quint32(list.size());
        index.insert(s, n);
        list.append(s);
        return n;
    }
};

// The SST record and its CONTINUE records, then EXTSST. A string's header (count and option
// byte) never splits; its characters may, the continuation starting with the option byte again.
// EXTSST points at every dsst-th string: its place in the stream and in its record.
void writeSst(QByteArray &out, const Strings &strings)
{
    const int n = int(strings.list.size());
    const int dsst = std::max(8, (n + 127) / 128);
    Writer ext;
    ext.u16(quint16(dsst));

    QByteArray body;
    quint16 type = biff::Sst;
    Writer head;
    head.u32(strings.uses).u32(quint32(n));
    body = head.bytes;
    auto flush = [&] {
        record(out, type, body);
        type = biff::Continue;
        body.clear();
    };
    for (int i = 0; i < n; ++i) {
        const QString &s = strings.list[i];
        const bool isWide = wide(s);
        const int charSize = isWide ? 2 : 1;
        // Its head and first character in this record, and the rest in at most one more: what
        // every reader manages (FreeXL does not follow a string over a second CONTINUE).
        const int bytes = int(s.size()) * charSize;
        if (body.size() + 3 + charSize > biff::kMaxRecordData ||
            bytes > biff::kMaxRecordData - body.size() - 3 + (biff::kMaxRecordData - 1))
            flush();
        if (i % dsst == 0) ext.u32(quint32(out.size() + 4 + body.size())).u16(quint16(4 + body.size())).u16(0);
        Writer h;
        h.u16(quint16(s.size())).u8(isWide ? 1 : 0);
        body += h.bytes;
        int done = 0;
        while (true) {
            const int room = (biff::kMaxRecordData - int(body.size())) / charSize;
            const int take = std::min(room, int(s.size()) - done);
            appendChars(body, s, done, take, isWide);
            done += take;
            if (done == s.size()) break;
            flush();
            body.append(char(isWide ? 1 : 0));
        }
    }
    flush();
    record(out, biff::ExtSst, ext.bytes);
}

QString sheetName(const QString &wanted, int index, QSet<QString> &taken)
{
    QString name = wanted;
    for (QChar &c : name)
        if (QStringLiteral("[]:*?/\\").contains(c)) c = QLatin1Char('_');
    name = name.left(31);
    if (name.trimmed().isEmpty()) name = QStringLiteral("Feuil%1").arg(index + 1);
    QString candidate = name;
    for (int n = 2; taken.contains(candidate.toCaseFolded()); ++n) {
        const QString suffix = QStringLiteral(" (%1)").arg(n);
        candidate = name.left(31 - int(suffix.size())) + suffix;
    }
    taken.insert(candidate.toCaseFolded());
    return candidate;
}

// A cell record: row, column and XF, then `size` bytes of value.
void cellRecord(QByteArray &out, quint16 type, quint32 key, quint16 xf, const char *value, int size)
{
    char b[18];
    qToLittleEndian(type, b);
    qToLittleEndian(quint16(6 + size), b + 2);
    qToLittleEndian(quint16(WorkbookSheet::rowOf(key)), b + 4);
    qToLittleEndian(quint16(WorkbookSheet::columnOf(key)), b + 6);
    qToLittleEndian(xf, b + 8);
    std::memcpy(b + 10, value, size_t(size));
    out.append(b, 10 + size);
}

// One worksheet's substream: widths, dimensions, rows and cells in blocks of 32 rows, window.
QByteArray sheetStream(const WorkbookSheet &sheet, bool first, const Formats &formats, Strings &strings)
{
    QByteArray out;
    record(out, biff::Bof, bof(0x0010));
    record(out, 0x0055, Writer().u16(8).bytes); // DEFCOLWIDTH
    for (auto it = sheet.columnWidths().cbegin(); it != sheet.columnWidths().cend(); ++it) {
        if (it.key() < 0 || it.key() >= WorkbookSheet::kMaxColumns) continue;
        Writer w;
        w.u16(quint16(it.key())).u16(quint16(it.key())).u16(quint16(std::clamp(it.value(), 0, 0xFFFF))).u16(15).u16(0).u16(0);
        record(out, 0x007D, w.bytes); // COLINFO
    }
    const auto &cells = sheet.cells();
    Writer dim;
    if (cells.empty()) dim.u32(0).u32(0).u16(0).u16(0).u16(0);
    else
        dim.u32(quint32(WorkbookSheet::rowOf(cells.begin()->first))).u32(quint32(sheet.rowCount())).u16(0)
            .u16(quint16(sheet.columnCount())).u16(0);
    record(out, biff::Dimension, dim.bytes);

    out.reserve(out.size() + qsizetype(cells.size()) * 20 + 1024);
    QString cachedFormat = QStringLiteral("\n"); // no format: the first cell looks its XF up
    quint16 cachedXf = 15;
    auto it = cells.begin();
    while (it != cells.end()) {
        // A block: the ROW records of up to 32 rows, then their cells.
        const int blockStart = WorkbookSheet::rowOf(it->first) / 32 * 32;
        const auto blockEnd = cells.lower_bound(WorkbookSheet::key(blockStart + 32, 0));
        for (auto r = it; r != blockEnd;) {
            const int row = WorkbookSheet::rowOf(r->first);
            const auto rowEnd = cells.lower_bound(WorkbookSheet::key(row + 1, 0));
            int lastCol = 0;
            for (auto c = r; c != rowEnd; ++c) lastCol = WorkbookSheet::columnOf(c->first);
            Writer w;
            w.u16(quint16(row)).u16(quint16(WorkbookSheet::columnOf(r->first))).u16(quint16(lastCol + 1)).u16(0x00FF)
                .u16(0).u16(0).u32(0x000F0100);
            record(out, biff::Row, w.bytes);
            r = rowEnd;
        }
        for (; it != blockEnd; ++it) {
            const WorkbookCell &c = it->second;
            const QString format = cellFormat(c);
            if (format != cachedFormat) {
                cachedFormat = format;
                cachedXf = formats.xfOf(format);
            }
            char tail[8];
            switch (c.kind) {
            case WorkbookCell::Kind::Text:
                qToLittleEndian(strings.of(c.text.left(kMaxTextLength)), tail);
                cellRecord(out, biff::LabelSst, it->first, cachedXf, tail, 4);
                break;
            case WorkbookCell::Kind::Number:
            case WorkbookCell::Kind::Date: {
                const double value = c.kind == WorkbookCell::Kind::Number ? c.number : serial(c.date);
                quint64 bits;
                std::memcpy(&bits, &value, 8);
                qToLittleEndian(bits, tail);
                cellRecord(out, biff::Number, it->first, cachedXf, tail, 8);
                break;
            }
            case WorkbookCell::Kind::Boolean:
                tail[0] = c.number != 0 ? 1 : 0;
                tail[1] = 0;
                cellRecord(out, biff::BoolErr, it->first, cachedXf, tail, 2);
                break;
            }
        }
    }
    Writer win;
    win.u16(first ? 0x06B6 : 0x00B6).u16(0).u16(0).u16(0x40).u16(0).u16(0).u16(0).u32(0);
    record(out, 0x023E, win.bytes); // WINDOW2
    record(out, biff::Eof, QByteArray());
    return out;
}

QByteArray fontRecord()
{
    Writer w;
    w.u16(200).u16(0).u16(0x7FFF).u16(400).u16(0).u8(0).u8(0).u8(0).u8(0);
    w.bytes += unicodeString(QStringLiteral("Arial"), true);
    return w.bytes;
}

} // namespace

QByteArray biff8Stream(const Workbook &input)
{
    // A workbook always shows at least one sheet.
    Workbook book = input;
    if (book.sheets.isEmpty()) book.sheets.append(WorkbookSheet(QStringLiteral("Feuil1")));
    const int sheetCount = int(std::min<qsizetype>(book.sheets.size(), 0xFFFF));

    Formats formats;
    for (int s = 0; s < sheetCount; ++s)
        for (const auto &[k, c] : book.sheets[s].cells()) formats.add(cellFormat(c));
    Strings strings;
    QList<QByteArray> sheets;
    for (int s = 0; s < sheetCount; ++s) sheets.append(sheetStream(book.sheets[s], s == 0, formats, strings));

    QByteArray g;
    record(g, biff::Bof, bof(0x0005));
    record(g, 0x00E1, Writer().u16(0x04B0).bytes); // INTERFACEHDR
    record(g, 0x00C1, Writer().u16(0).bytes);      // MMS
    record(g, 0x00E2, QByteArray());               // INTERFACEEND
    QByteArray access = unicodeString(QStringLiteral("Kerbo"), false);
    access.append(112 - access.size(), ' ');
    record(g, 0x005C, access);                     // WRITEACCESS
    record(g, 0x0042, Writer().u16(0x04B0).bytes); // CODEPAGE: UTF-16
    record(g, 0x0161, Writer().u16(0).bytes);      // DSF
    Writer tabs;
    for (int s = 0; s < sheetCount; ++s) tabs.u16(quint16(s + 1));
    record(g, 0x013D, tabs.bytes);                 // TABID
    record(g, 0x009C, Writer().u16(0x0E).bytes);   // FNGROUPCOUNT
    for (quint16 t : {0x0019, 0x0012, 0x0013, 0x01AF, 0x01BC, 0x0040, 0x008D}) // protections, backup, objects
        record(g, t, Writer().u16(0).bytes);
    Writer window;
    window.u16(0).u16(0).u16(0x3A5C).u16(0x2328).u16(0x0038).u16(0).u16(0).u16(1).u16(0x0258);
    record(g, 0x003D, window.bytes);               // WINDOW1
    record(g, biff::DateMode, Writer().u16(0).bytes); // 1900 date system
    record(g, 0x000E, Writer().u16(1).bytes);      // PRECISION: full precision
    record(g, 0x01B7, Writer().u16(0).bytes);      // REFRESHALL
    record(g, 0x00DA, Writer().u16(0).bytes);      // BOOKBOOL
    for (int f = 0; f < 4; ++f) record(g, biff::Font, fontRecord());
    for (const auto &[n, text] : formats.custom) {
        Writer w;
        w.u16(n);
        w.bytes += unicodeString(text, false);
        record(g, biff::Format, w.bytes);
    }
    static const quint16 styleFonts[15] = {0, 1, 1, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int x = 0; x < 15; ++x) record(g, biff::Xf, xfRecord(styleFonts[x], 0, true, x == 0 ? 0x00 : 0xF4));
    record(g, biff::Xf, xfRecord(0, 0, false, 0x00));
    for (const QString &f : formats.order) record(g, biff::Xf, xfRecord(0, formats.index.value(f), false, 0x04));
    record(g, 0x0293, Writer().u16(0x8000).u8(0).u8(0xFF).bytes); // STYLE: Normal
    record(g, 0x0160, Writer().u16(1).bytes);                     // USESELFS
    QList<int> offsetFields;
    QSet<QString> taken;
    for (int s = 0; s < sheetCount; ++s) {
        offsetFields.append(int(g.size()) + 4);
        Writer w;
        w.u32(0).u8(book.sheets[s].hidden && s > 0 ? 1 : 0).u8(0);
        w.bytes += unicodeString(sheetName(book.sheets[s].name, s, taken), true);
        record(g, biff::BoundSheet, w.bytes);
    }
    record(g, 0x008C, Writer().u16(33).u16(33).bytes); // COUNTRY: France
    if (!strings.list.isEmpty()) writeSst(g, strings);
    record(g, biff::Eof, QByteArray());

    // Each BOUNDSHEET points at its sheet's BOF, counted from the start of the stream.
    quint32 at = quint32(g.size());
    for (int s = 0; s < sheetCount; ++s) {
        qToLittleEndian(at, g.data() + offsetFields[s]);
        at += quint32(sheets[s].size());
    }
    for (const QByteArray &s : sheets) g += s;
    return g;
}

QString cellFormat(const WorkbookCell &c)
{
    if (c.kind == WorkbookCell::Kind::Date && c.format.isEmpty()) return kDateFormat;
    if (c.kind == WorkbookCell::Kind::Text || c.kind == WorkbookCell::Kind::Boolean) return QString();
    return c.format == QLatin1String("General") ? QString() : c.format;
}

std::optional<QByteArray> fileBytes(const Workbook &book) { return biff::oleFile(biff8Stream(book)); }

bool write(const Workbook &book, const QString &path, QString *error)
{
    const std::optional<QByteArray> bytes = fileBytes(book);
    if (bytes) return writeFile(*bytes, path, error);
    return writeFile(std::nullopt, path, error);
}

bool writeFile(const std::optional<QByteArray> &bytes, const QString &path, QString *error)
{
    const QString name = QFileInfo(path).fileName();
    QSaveFile file(path);
    if (!bytes || !file.open(QIODevice::WriteOnly) || file.write(*bytes) != bytes->size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("Le classeur %1 n'a pas pu être enregistré (disque plein, dossier protégé ou fichier "
                                    "en lecture seule). Le fichier précédent est intact.")
                         .arg(name);
        return false;
    }
    return true;
}

} // namespace kerbo::workbook

namespace kerbo::biff {

namespace {

bool writeStream(GsfOutfile *ole, const QByteArray &stream)
{
    GsfOutput *child = gsf_outfile_new_child(ole, "Workbook", FALSE);
    bool ok = child && gsf_output_write(child, size_t(stream.size()), reinterpret_cast<const guint8 *>(stream.constData()));
    if (child) {
        ok = gsf_output_close(child) && ok;
        g_object_unref(child);
    }
    return ok;
}

// Every child of `in` into `out` (storages with their class and children), the workbook stream
// replaced by `stream`.
bool copyChildren(GsfInfile *in, GsfOutfile *out, const QByteArray &stream, int depth)
{
    const int n = gsf_infile_num_children(in);
    if (depth > 8) return false;
    bool ok = true;
    for (int i = 0; ok && i < n; ++i) {
        const char *name = gsf_infile_name_by_index(in, i);
        GsfInput *child = gsf_infile_child_by_index(in, i);
        if (!name || !child) {
            if (child) g_object_unref(child);
            return false;
        }
        const bool storage = GSF_IS_INFILE(child) && gsf_infile_num_children(GSF_INFILE(child)) >= 0;
        if (depth == 0 && !storage && qstrcmp(name, "Workbook") == 0) {
            ok = writeStream(out, stream);
        } else if (storage) {
            GsfOutput *dir = gsf_outfile_new_child(out, name, TRUE);
            ok = dir != nullptr;
            if (ok) {
                guint8 clsid[16];
                if (GSF_IS_INFILE_MSOLE(child) && gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(child), clsid))
                    gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(dir), clsid);
                ok = copyChildren(GSF_INFILE(child), GSF_OUTFILE(dir), stream, depth + 1);
                ok = gsf_output_close(dir) && ok;
                g_object_unref(dir);
            }
        } else {
            GsfOutput *copy = gsf_outfile_new_child(out, name, FALSE);
            ok = copy && gsf_input_copy(child, copy);
            if (copy) {
                ok = gsf_output_close(copy) && ok;
                g_object_unref(copy);
            }
        }
        g_object_unref(child);
    }
    return ok;
}

// Builds an OLE2 file in memory: `fill` writes its children.
template<typename Fill>
std::optional<QByteArray> buildOle(Fill fill)
{
    static std::once_flag once;
    std::call_once(once, [] { gsf_init(); });
    GsfOutput *sink = gsf_output_memory_new();
    GsfOutfile *ole = gsf_outfile_msole_new(sink);
    bool ok = ole != nullptr;
    if (ok) {
        ok = fill(ole);
        ok = gsf_output_close(GSF_OUTPUT(ole)) && ok;
        g_object_unref(ole);
    }
    std::optional<QByteArray> bytes;
    if (ok) {
        const guint8 *data = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink));
        bytes = QByteArray(reinterpret_cast<const char *>(data), qsizetype(gsf_output_size(sink)));
    }
    if (!gsf_output_is_closed(sink)) gsf_output_close(sink);
    g_object_unref(sink);
    return bytes;
}

// Below 4,096 bytes the stream would go to the container's small-block area, which some readers
// mishandle; the spreadsheet itself never writes a shorter one.
void padded(QByteArray &stream)
{
    if (stream.size() < 4096) stream.append(4096 - stream.size(), '\0');
}

} // namespace

std::optional<QByteArray> oleFile(QByteArray stream)
{
    padded(stream);
    return buildOle([&](GsfOutfile *ole) { return writeStream(ole, stream); });
}

std::optional<QByteArray> withWorkbookStream(const QByteArray &file, QByteArray stream)
{
    padded(stream);
    static std::once_flag once;
    std::call_once(once, [] { gsf_init(); });
    GsfInput *input = gsf_input_memory_new(reinterpret_cast<const guint8 *>(file.constData()), file.size(), FALSE);
    if (!input) return std::nullopt;
    GError *error = nullptr;
    GsfInfile *in = gsf_infile_msole_new(input, &error);
    if (error) g_error_free(error);
    std::optional<QByteArray> out;
    if (in) {
        out = buildOle([&](GsfOutfile *ole) {
            guint8 clsid[16];
            if (gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(in), clsid))
                gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(ole), clsid);
            return copyChildren(in, ole, stream, 0);
        });
        g_object_unref(in);
    }
    g_object_unref(input);
    return out;
}

} // namespace kerbo::biff
