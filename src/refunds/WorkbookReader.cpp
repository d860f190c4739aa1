// Reading `.xls` files. libgsf opens the OLE2 container and hands over the "Workbook" stream;
// our scan checks it and cleans it; FreeXL reads the values from a container we wrote around
// the clean stream, so that it never meets the outside file's container. glib's headers come
// first: Qt's `signals` macro would otherwise rename a field of theirs.
#include <algorithm>
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-utils.h>

#include <freexl.h>

#include "BiffRecords.h"
#include "BiffScan.h"
#include "Workbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <mutex>

namespace kerbo::biff {

// Returns the container's "Workbook" stream, or nothing when the bytes are no OLE2 container, the
// stream is missing, empty or past the size limit, or cannot be read whole. call_once runs
// gsf_init a single time even across threads. The memory input reads `file` in place and does not
// free it, so `file` must outlive the input, as it does here.
std::optional<QByteArray> workbookStream(const QByteArray &file)
{
    static std::once_flag once;
    std::call_once(once, [] { gsf_init(); });
    std::optional<QByteArray> out;
    GsfInput *input = gsf_input_memory_new(reinterpret_cast<const guint8 *>(file.constData()), file.size(), FALSE);
    if (!input) return out;
    GError *error = nullptr;
    GsfInfile *ole = gsf_infile_msole_new(input, &error);
    // The error is freed whatever happened; a null container then simply yields nothing.
    if (error) g_error_free(error);
    if (ole) {
        GsfInput *stream = gsf_infile_child_by_name(ole, "Workbook");
        if (stream) {
            const gsf_off_t size = gsf_input_size(stream);
            // The size is checked before the buffer is allocated.
            if (size > 0 && size <= biff::kMaxFileBytes) {
                QByteArray bytes(qsizetype(size), Qt::Uninitialized);
                if (gsf_input_read(stream, size_t(size), reinterpret_cast<guint8 *>(bytes.data()))) out = bytes;
            }
            g_object_unref(stream);
        }
        g_object_unref(ole);
    }
    // References are dropped child first: stream, container, then the input they read from.
    g_object_unref(input);
    return out;
}

} // namespace kerbo::biff

namespace kerbo::workbook {

namespace {

constexpr qint64 kMaxFileBytes = biff::kMaxFileBytes;

// A FreeXL handle, closed on leaving.
struct FreeXl {
    const void *handle = nullptr;
    ~FreeXl()
    {
        if (handle) freexl_close(handle);
    }
};

// One FreeXL cell into ours; false for an empty cell.
bool convert(const FreeXL_CellValue &v, const biff::Scan &scan, int xf, WorkbookCell *out)
{
    switch (v.type) {
    case FREEXL_CELL_INT:
    case FREEXL_CELL_DOUBLE: {
        const double value = v.type == FREEXL_CELL_INT ? double(v.value.int_value) : v.value.double_value;
        out->format = scan.formatOfXf(xf);
        if (scan.isDateXf(xf)) {
            out->date = fromSerial(scan.date1904 ? value + 1462 : value);
            if (out->date.isValid()) {
                out->kind = WorkbookCell::Kind::Date;
                return true;
            }
        }
        out->kind = WorkbookCell::Kind::Number; // a date out of every calendar stays a number
        out->number = value;
        return true;
    }
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
        if (!v.value.text_value) return false;
        out->text = QString::fromUtf8(v.value.text_value);
        return !out->text.isEmpty();
    default:
        return false;
    }
}

// Any problem without its own message, Damaged included, gets the generic unreadable text.
QString message(const QString &name, biff::Scan::Problem problem)
{
    switch (problem) {
    case biff::Scan::Problem::Password:
        return QStringLiteral("Le classeur %1 est protégé par un mot de passe : il ne peut pas être lu.").arg(name);
    case biff::Scan::Problem::TooBig:
        return QStringLiteral("Le classeur %1 est trop grand pour être lu.").arg(name);
    case biff::Scan::Problem::NotBiff8:
        return QStringLiteral("Le classeur %1 n'est pas au format Excel 97 à 2003 (.xls) : enregistrez-le dans ce format.")
            .arg(name);
    default:
        return QStringLiteral("Le classeur %1 est illisible : il est endommagé ou ce n'est pas un classeur .xls.").arg(name);
    }
}

} // namespace

// The size is checked before readAll, so an oversized file is never loaded; a folder fails the
// isFile test with the not-found message.
std::optional<QByteArray> loadFile(const QString &path, QString *error)
{
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("Le classeur %1 est introuvable ou ne peut pas être ouvert.").arg(name);
        return std::nullopt;
    }
    if (file.size() > kMaxFileBytes) {
        if (error) *error = message(name, biff::Scan::Problem::TooBig);
        return std::nullopt;
    }
    return file.readAll();
}

std::optional<Workbook> read(const QString &path, QString *error)
{
    const std::optional<QByteArray> bytes = loadFile(path, error);
    if (!bytes) return std::nullopt;
    return fromBytes(*bytes, QFileInfo(path).fileName(), error);
}

// Steps in order: size limit, stream out of the container, scan (which rejects passwords,
// oversize, non-BIFF8 and damage), clean stream rewrapped in a new container, FreeXL on a
// temporary copy, then cells converted.
std::optional<Workbook> fromBytes(const QByteArray &bytes, const QString &name, QString *error, bool *noRoom)
{
    auto fail = [&](const QString &text) {
        if (error) *error = text;
        return std::optional<Workbook>();
    };
    if (bytes.size() > kMaxFileBytes) return fail(message(name, biff::Scan::Problem::TooBig));
    const std::optional<QByteArray> stream = biff::workbookStream(bytes);
    if (!stream) return fail(message(name, biff::Scan::Problem::Damaged));
    const biff::Scan scan = biff::scan(*stream);
    if (scan.problem != biff::Scan::Problem::None) return fail(message(name, scan.problem));

    // FreeXL reads a path: the clean stream goes to a private temporary file.
    const std::optional<QByteArray> clean = biff::oleFile(scan.clean);
    QTemporaryFile temp(QDir::temp().filePath(QStringLiteral("kerbo-classeur-XXXXXX.xls")));
    if (!clean || !temp.open() || temp.write(*clean) != clean->size() || !temp.flush()) {
        // noRoom is set only when the clean container was built but could not be written out; a
        // failed oleFile leaves it false.
        if (noRoom) *noRoom = clean.has_value();
        return fail(QStringLiteral("Le classeur %1 ne peut pas être lu : le dossier temporaire est plein ou protégé.").arg(name));
    }
    // Closing flushes it for FreeXL to open by path; the file stays on disk until `temp` is
    // destroyed, after `xl`, declared later, has closed its handle.
    temp.close();

    FreeXl xl;
    if (freexl_open(QFile::encodeName(temp.fileName()).constData(), &xl.handle) != FREEXL_OK || !xl.handle)
        return fail(message(name, biff::Scan::Problem::Damaged));
    unsigned int info = 0;
    if (freexl_get_info(xl.handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
        return fail(message(name, biff::Scan::Problem::Password));
    // Scanned sheets are taken by the same index as FreeXL's, so the counts must agree.
    if (freexl_get_info(xl.handle, FREEXL_BIFF_SHEET_COUNT, &info) != FREEXL_OK || info != unsigned(scan.sheets.size()))
        return fail(message(name, biff::Scan::Problem::Damaged));

    Workbook book;
    for (int s = 0; s < scan.sheets.size(); ++s) {
        const biff::ScannedSheet &scanned = scan.sheets[s];
        const char *sheetName = nullptr;
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (freexl_get_worksheet_name(xl.handle, quint16(s), &sheetName) != FREEXL_OK ||
            freexl_select_active_worksheet(xl.handle, quint16(s)) != FREEXL_OK ||
            freexl_worksheet_dimensions(xl.handle, &rows, &columns) != FREEXL_OK)
            return fail(message(name, biff::Scan::Problem::Damaged));
        WorkbookSheet sheet(sheetName ? QString::fromUtf8(sheetName) : QString());
        sheet.hidden = scanned.hidden;
        // Clamping keeps every cell inside the sheet's limits and its key packing.
        rows = std::min<unsigned>(rows, WorkbookSheet::kMaxRows);
        columns = std::min<unsigned short>(columns, WorkbookSheet::kMaxColumns);
        // Only the cells the file holds are asked for, not every cell of the sheet's dimensions.
        std::vector<quint32> keys = scanned.cells;
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        for (const quint32 key : keys) {
            const unsigned r = unsigned(WorkbookSheet::rowOf(key)), c = unsigned(WorkbookSheet::columnOf(key));
            if (r >= rows || c >= columns) continue;
            FreeXL_CellValue v;
            // A cell FreeXL cannot read is skipped rather than failing the whole file.
            if (freexl_get_cell_value(xl.handle, r, quint16(c), &v) != FREEXL_OK) continue;
            WorkbookCell cell;
            // A cell with no recorded XF falls back to XF 0.
            if (convert(v, scan, scanned.numberXf.value(key, 0), &cell)) sheet.setCell(int(r), int(c), cell);
        }
        // What FreeXL leaves out: formula values (it shows them empty) and booleans (numbers).
        for (const auto &[key, cell] : scanned.extras) sheet.setCell(WorkbookSheet::rowOf(key), WorkbookSheet::columnOf(key), cell);
        book.sheets.append(sheet);
    }
    return book;
}

} // namespace kerbo::workbook
