/*
 * Talks to scanners through SANE. listDevices() and scanPage() each hold one SaneUse for the whole
 * call: it takes a process-wide lock, blocks SIGPIPE in the calling thread and wraps the work in
 * sane_init and sane_exit. scanPage() opens the named device, or the first one listed, and asks
 * for colour at the preferred resolution. It then applies the request's settings and starts and
 * reads frames into a PageAssembler until the page is complete. It checks the cancel flag before
 * each frame and each read, and reports progress after each read.
 */
#include "Scanner.h"

#include "PageAssembly.h"

#include <QMutex>
#include <QMutexLocker>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sane/sane.h>
#ifdef Q_OS_UNIX
#include <csignal>
#include <pthread.h>
#include <time.h>
#endif
#include <sane/saneopts.h>

namespace kerbo::scan {

namespace {

// SANE is not made for several callers at once; every use holds this from init to exit.
QMutex &saneLock()
{
    // A function-local static, built on first use.
    static QMutex lock;
    return lock;
}

// Backends hand the data over through a pipe or a socket written by a thread they start from
// the caller's: when a scan stops early that thread writes into a closed pipe, and the SIGPIPE
// would end the whole program. Blocked in the calling thread (the backend's threads inherit the
// mask), a write fails instead; one raised here is taken back before the mask is restored.
class PipeSignalBlocked {
public:
    PipeSignalBlocked()
    {
#ifdef Q_OS_UNIX
        sigemptyset(&m_pipe);
        sigaddset(&m_pipe, SIGPIPE);
        // The previous mask is saved so it can be restored exactly.
        pthread_sigmask(SIG_BLOCK, &m_pipe, &m_previous);
#endif
    }
    ~PipeSignalBlocked()
    {
#ifdef Q_OS_UNIX
        const timespec now{0, 0};
        // With a zero timeout, pending SIGPIPEs are taken without waiting, so restoring the mask
        // delivers none of them.
        while (sigtimedwait(&m_pipe, nullptr, &now) > 0) {}
        pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
#endif
    }
    PipeSignalBlocked(const PipeSignalBlocked &) = delete;
    PipeSignalBlocked &operator=(const PipeSignalBlocked &) = delete;

private:
#ifdef Q_OS_UNIX
    sigset_t m_pipe, m_previous;
#endif
};

// One use of SANE, from sane_init to sane_exit, alone in the process.
class SaneUse {
public:
    // Members are built in order (SIGPIPE blocked, then the lock taken), and sane_init runs in the
    // body; destruction runs in reverse, with sane_exit first.
    SaneUse() : m_lock(&saneLock()) { m_status = sane_init(nullptr, nullptr); }
    ~SaneUse()
    {
        // sane_exit runs only after a successful sane_init; the lock and the signal mask are
        // released either way.
        if (m_status == SANE_STATUS_GOOD) sane_exit();
    }
    SaneUse(const SaneUse &) = delete;
    SaneUse &operator=(const SaneUse &) = delete;
    SANE_Status status() const { return m_status; }

private:
    PipeSignalBlocked m_noPipeSignal;
    QMutexLocker<QMutex> m_lock;
    SANE_Status m_status;
};

// An open device, closed (its scan stopped first) whatever way the scan ends.
class OpenDevice {
public:
    explicit OpenDevice(const QByteArray &name) { m_status = sane_open(name.constData(), &m_handle); }
    ~OpenDevice()
    {
        if (m_status != SANE_STATUS_GOOD) return;
        // The scan is stopped before the handle is closed; neither call is made when sane_open
        // failed.
        sane_cancel(m_handle);
        sane_close(m_handle);
    }
    OpenDevice(const OpenDevice &) = delete;
    OpenDevice &operator=(const OpenDevice &) = delete;
    SANE_Status status() const { return m_status; }
    SANE_Handle handle() const { return m_handle; }

private:
    SANE_Handle m_handle = nullptr;
    SANE_Status m_status;
};

QString text(SANE_String_Const s) { return s ? QString::fromUtf8(s).trimmed() : QString(); }

QList<Device> devicesOf(const SANE_Device **list)
{
    QList<Device> out;
    for (int i = 0; list && list[i]; ++i) {
        const SANE_Device *d = list[i];
        const QString name = QString::fromUtf8(d->name);
        // The label reads "vendor model (name)", or just the name when the device gives neither
        // vendor nor model.
        QString label = (text(d->vendor) + QLatin1Char(' ') + text(d->model)).trimmed();
        label = label.isEmpty() ? name : label + QStringLiteral(" (") + name + QLatin1Char(')');
        out.append({name, label});
    }
    return out;
}

// The option called `name` and its position, or -1.
int findOption(SANE_Handle h, const QByteArray &name, const SANE_Option_Descriptor **found)
{
    SANE_Int count = 0;
    // Option 0 holds the number of options, itself included, so the search starts at 1.
    if (sane_control_option(h, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD) return -1;
    for (int i = 1; i < count; ++i) {
        const SANE_Option_Descriptor *d = sane_get_option_descriptor(h, i);
        if (d && d->name && name == d->name) {
            *found = d;
            return i;
        }
    }
    return -1;
}

SANE_Status setWord(SANE_Handle h, int option, SANE_Word value)
{
    return sane_control_option(h, option, SANE_ACTION_SET_VALUE, &value, nullptr);
}

SANE_Status setOption(SANE_Handle h, const Setting &s)
{
    const SANE_Option_Descriptor *d = nullptr;
    const int option = findOption(h, s.option, &d);
    // An unknown, inactive or read-only option gives SANE_STATUS_INVAL, which scanPage treats as a
    // failure.
    if (option < 0 || !SANE_OPTION_IS_ACTIVE(d->cap) || !SANE_OPTION_IS_SETTABLE(d->cap)) return SANE_STATUS_INVAL;
    switch (d->type) {
    case SANE_TYPE_BOOL:
        return setWord(h, option, s.value.toBool() ? SANE_TRUE : SANE_FALSE);
    case SANE_TYPE_INT:
        // Only single-word options are set; an array option gives SANE_STATUS_UNSUPPORTED.
        return d->size == SANE_Int(sizeof(SANE_Word)) ? setWord(h, option, s.value.toInt()) : SANE_STATUS_UNSUPPORTED;
    case SANE_TYPE_FIXED:
        return d->size == SANE_Int(sizeof(SANE_Word)) ? setWord(h, option, SANE_FIX(s.value.toDouble()))
                                                       : SANE_STATUS_UNSUPPORTED;
    case SANE_TYPE_STRING: {
        const QByteArray value = s.value.toString().toUtf8();
        // The string must leave room for its terminating NUL: with a size of 8, at most 7 bytes
        // fit, and the rest of the buffer stays zero.
        if (d->size <= 0 || value.size() >= d->size) return SANE_STATUS_INVAL;
        QByteArray buffer(d->size, '\0');
        std::memcpy(buffer.data(), value.constData(), size_t(value.size()));
        return sane_control_option(h, option, SANE_ACTION_SET_VALUE, buffer.data(), nullptr);
    }
    case SANE_TYPE_BUTTON:
        // A button option is pressed without a value.
        return sane_control_option(h, option, SANE_ACTION_SET_VALUE, nullptr, nullptr);
    default:
        return SANE_STATUS_UNSUPPORTED;
    }
}

// The value nearest `wanted` among those the option takes (in its own units: fixed-point or not).
SANE_Word nearestOffered(const SANE_Option_Descriptor *d, SANE_Word wanted)
{
    if (d->constraint_type == SANE_CONSTRAINT_RANGE && d->constraint.range) {
        const SANE_Range &r = *d->constraint.range;
        // Example: a range of 50–600 with quant 25 and a wanted value of 160 gives 50 + round(110
        // / 25) × 25 = 150.
        double v = qBound<double>(r.min, wanted, r.max);
        if (r.quant > 0) v = r.min + std::round((v - r.min) / r.quant) * double(r.quant);
        // Clamped again because rounding up can pass max.
        return SANE_Word(qBound<double>(r.min, v, r.max));
    }
    // Element 0 is the count. Example: with values 100, 200, 300 and a wanted value of 150, both
    // 100 and 200 are 50 away, and the strict comparison keeps 100.
    if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST && d->constraint.word_list && d->constraint.word_list[0] > 0) {
        const SANE_Word *list = d->constraint.word_list;
        SANE_Word best = list[1];
        for (int i = 2; i <= list[0]; ++i)
            if (std::llabs(qint64(list[i]) - wanted) < std::llabs(qint64(best) - wanted)) best = list[i];
        return best;
    }
    // With no usable constraint, the wanted value is sent unchanged.
    return wanted;
}

// Colour and 150 dpi where the device offers them; a device that refuses keeps its own.
void setPreferred(SANE_Handle h)
{
    const SANE_Option_Descriptor *d = nullptr;
    // The mode is set only when the device lists colour among its values.
    int option = findOption(h, SANE_NAME_SCAN_MODE, &d);
    if (option >= 0 && d->type == SANE_TYPE_STRING && d->constraint_type == SANE_CONSTRAINT_STRING_LIST &&
        SANE_OPTION_IS_SETTABLE(d->cap)) {
        for (int i = 0; d->constraint.string_list[i]; ++i)
            if (qstrcmp(d->constraint.string_list[i], SANE_VALUE_SCAN_MODE_COLOR) == 0) {
                setOption(h, {SANE_NAME_SCAN_MODE, QStringLiteral(SANE_VALUE_SCAN_MODE_COLOR)});
                break;
            }
    }
    option = findOption(h, SANE_NAME_SCAN_RESOLUTION, &d);
    if (option < 0 || !SANE_OPTION_IS_SETTABLE(d->cap) || !SANE_OPTION_IS_ACTIVE(d->cap)) return;
    // A fixed-point resolution is compared in fixed point, so the wanted value goes through
    // SANE_FIX first.
    if (d->type == SANE_TYPE_INT) setWord(h, option, nearestOffered(d, kPreferredDpi));
    else if (d->type == SANE_TYPE_FIXED) setWord(h, option, nearestOffered(d, SANE_FIX(kPreferredDpi)));
}

FrameParameters frameOf(const SANE_Parameters &p)
{
    FrameParameters f;
    switch (p.format) {
    case SANE_FRAME_GRAY: f.band = Band::Gray; break;
    case SANE_FRAME_RGB: f.band = Band::Rgb; break;
    case SANE_FRAME_RED: f.band = Band::Red; break;
    case SANE_FRAME_GREEN: f.band = Band::Green; break;
    case SANE_FRAME_BLUE: f.band = Band::Blue; break;
    default: f.band = Band(-1); break; // compressed or infrared frames: refused by the check
    }
    f.lastFrame = p.last_frame;
    f.bytesPerLine = p.bytes_per_line;
    f.pixelsPerLine = p.pixels_per_line;
    f.lines = p.lines;
    f.depth = p.depth;
    return f;
}

// The outcome is not marked cancelled, so its message reaches the user.
ScanOutcome failed(const QString &why) { return {QImage(), scannerError(why), false}; }
ScanOutcome failed(SANE_Status status) { return failed(statusText(status)); }

} // namespace

QString scannerError(const QString &why) { return QStringLiteral("Erreur du scanner : ") + why; }

QString statusText(int status)
{
    switch (SANE_Status(status)) {
    case SANE_STATUS_GOOD: return QStringLiteral("aucune erreur");
    case SANE_STATUS_UNSUPPORTED: return QStringLiteral("opération non prise en charge");
    case SANE_STATUS_CANCELLED: return QStringLiteral("opération annulée");
    case SANE_STATUS_DEVICE_BUSY: return QStringLiteral("scanner occupé");
    case SANE_STATUS_INVAL: return QStringLiteral("réglage refusé");
    case SANE_STATUS_EOF: return QStringLiteral("fin des données");
    case SANE_STATUS_JAMMED: return QStringLiteral("bourrage du chargeur de documents");
    case SANE_STATUS_NO_DOCS: return QStringLiteral("chargeur de documents vide");
    case SANE_STATUS_COVER_OPEN: return QStringLiteral("capot du scanner ouvert");
    case SANE_STATUS_IO_ERROR: return QStringLiteral("erreur de communication avec le scanner");
    case SANE_STATUS_NO_MEM: return QStringLiteral("mémoire insuffisante");
    case SANE_STATUS_ACCESS_DENIED: return QStringLiteral("accès refusé");
    }
    // Any other status gets SANE's own text.
    return QString::fromUtf8(sane_strstatus(SANE_Status(status)));
}

DeviceList listDevices()
{
    SaneUse sane;
    if (sane.status() != SANE_STATUS_GOOD) return {{}, scannerError(statusText(sane.status()))};
    const SANE_Device **list = nullptr;
    // SANE_FALSE asks for network devices as well as local ones.
    const SANE_Status status = sane_get_devices(&list, SANE_FALSE);
    if (status != SANE_STATUS_GOOD) return {{}, scannerError(statusText(status))};
    return {devicesOf(list), {}};
}

ScanOutcome scanPage(const ScanRequest &request, const std::atomic<bool> &cancel, const Progress &progress)
{
    SaneUse sane;
    if (sane.status() != SANE_STATUS_GOOD) return failed(SANE_Status(sane.status()));
    // An empty device name in the request means the first device SANE lists.
    QByteArray name = request.device.toUtf8();
    if (name.isEmpty()) {
        const SANE_Device **list = nullptr;
        const SANE_Status status = sane_get_devices(&list, SANE_FALSE);
        if (status != SANE_STATUS_GOOD) return failed(status);
        if (!list || !list[0]) return failed(QStringLiteral("aucun scanner n'a été trouvé"));
        name = list[0]->name;
    }
    OpenDevice device(name);
    if (device.status() != SANE_STATUS_GOOD) return failed(device.status());
    const SANE_Handle h = device.handle();
    // Preferred values come first so the request's settings can override them; any request setting
    // the device refuses ends the scan.
    setPreferred(h);
    for (const Setting &s : request.settings)
        if (const SANE_Status status = setOption(h, s); status != SANE_STATUS_GOOD) return failed(status);

    PageAssembler page;
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    for (int frame = 0; !page.complete(); ++frame) {
        // A cancelled outcome carries no error; returning here lets OpenDevice stop the scan and
        // close the device.
        if (cancel) return {QImage(), QString(), true};
        // Each frame has its own sane_start: one for a grey or RGB page, and one per colour band
        // of a three-pass page.
        if (const SANE_Status status = sane_start(h); status != SANE_STATUS_GOOD) return failed(status);
        SANE_Parameters parameters;
        if (const SANE_Status status = sane_get_parameters(h, &parameters); status != SANE_STATUS_GOOD)
            return failed(status);
        const FrameParameters f = frameOf(parameters);
        if (const QString why = checkParameters(f); !why.isEmpty()) return failed(why);
        const bool threePass = f.band != Band::Gray && f.band != Band::Rgb;
        const qint64 frameBytes = f.lines >= 0 ? qint64(f.lines) * f.bytesPerLine : -1;
        // A frame of unknown height is read until the page would be too big.
        const qint64 limit = (kMaxPixels / f.pixelsPerLine + 1) * f.bytesPerLine;
        QByteArray data;
        // Reserved only when the height is known, and never beyond the limit.
        if (frameBytes >= 0) data.reserve(qMin<qint64>(frameBytes, limit));
        for (;;) {
            if (cancel) return {QImage(), QString(), true};
            SANE_Int length = 0;
            const SANE_Status status =
                sane_read(h, reinterpret_cast<SANE_Byte *>(buffer.data()), SANE_Int(buffer.size()), &length);
            if (status == SANE_STATUS_EOF) break;
            if (status != SANE_STATUS_GOOD) return failed(status);
            data.append(buffer.constData(), length);
            if (data.size() > limit) return failed(reason::TooBig);
            if (progress) {
                const int frames = threePass ? 3 : 1;
                // Percent of all expected bytes. For a three-pass page of 1,000 bytes per frame,
                // 500 bytes into frame 1 gives (1 × 1,000 + 500) × 100 / 3,000 = 50. The value is
                // −1 when the height is unknown or zero.
                progress(frameBytes > 0 ? int(qMin<qint64>(100, (qMin(frame, frames - 1) * frameBytes + data.size()) * 100 /
                                                                    (frames * frameBytes)))
                                        : -1);
            }
        }
        // The assembler decides whether this frame ends the page.
        if (!page.addFrame(f, data)) return failed(page.error());
    }
    return {page.image(), QString(), false};
}

} // namespace kerbo::scan
