/*
 * Runs scans for the window. startScan() runs scan::scanPage in a QThread made for that scan,
 * sharing a Job that holds the cancel flag and the outcome. Progress is posted back from that
 * thread through queued calls. The thread's finished signal queues finishScan() on the session's
 * thread, which joins the thread, takes the outcome and emits scanFinished(). A received picture
 * replaces the held one until it is printed or saved as JPEG.
 */
#include "ScanSession.h"

#include "ScannedPicture.h"
#include "common/Titles.h"
#include "workspace/Workspace.h"

#include <QDir>
#include <QThread>

namespace kerbo {

// What the scanning thread and the window share: the thread owns it with the session, so
// neither outlives what it reads.
struct ScanSession::Job {
    // Atomic because the window's thread sets it while the scanning thread reads it.
    std::atomic<bool> cancel{false};
    scan::ScanOutcome outcome;
};

ScanSession::ScanSession(Workspace &ws, QObject *parent) : QObject(parent), m_ws(ws) {}

ScanSession::~ScanSession()
{
    if (!m_thread) return;
    // The flag makes scanPage stop at its next check, and the thread is joined before the
    // session's members are destroyed.
    m_job->cancel = true;
    m_thread->wait();
    delete m_thread;
}

void ScanSession::begin()
{
    // The name is taken when the window opens, not when the picture is saved.
    m_proposedName = proposedScanName(m_ws);
    m_picture = QImage();
    emit pictureChanged();
}

void ScanSession::chooseSource(const scan::DeviceList &found)
{
    Dialogs &dialogs = m_ws.services().dialogs;
    if (!found.error.isEmpty()) {
        dialogs.message(title::Warning, found.error, Dialogs::Icon::Error);
        return;
    }
    if (found.devices.isEmpty()) {
        dialogs.message(title::Warning, scan::scannerError(QStringLiteral("aucun scanner n'a été trouvé")),
                        Dialogs::Icon::Warning);
        return;
    }
    QStringList labels;
    int current = 0;
    for (const scan::Device &d : found.devices) {
        // Preselects the device already chosen; if none matches, the first entry is preselected.
        if (d.name == m_source) current = int(labels.size());
        labels << d.label;
    }
    const int chosen = dialogs.chooseItem(QStringLiteral("Sélectionner source"), QStringLiteral("Scanner :"), labels, current);
    // A negative result means the chooser was cancelled, and the earlier source is kept.
    if (chosen >= 0) m_source = found.devices[chosen].name;
}

void ScanSession::startScan()
{
    if (m_thread) return;
    m_job = std::make_shared<Job>();
    const scan::ScanRequest request{m_source, m_extra};
    // The thread works on its own copies of the job pointer and the request, not on the session's
    // members.
    m_thread = QThread::create([job = m_job, request, this] {
        job->outcome = scan::scanPage(request, job->cancel, [this](int percent) {
            // Posted: the window reads it on its own thread; dropped if the session is gone.
            QMetaObject::invokeMethod(this, [this, percent] { emit progress(percent); }, Qt::QueuedConnection);
        });
    });
    // finished is emitted in the scanning thread; the queued connection runs finishScan() in the
    // session's thread instead.
    connect(m_thread, &QThread::finished, this, &ScanSession::finishScan, Qt::QueuedConnection);
    m_thread->start();
}

void ScanSession::cancelScan()
{
    // Only raises the flag: scanPage notices it before its next frame or read, and finishScan()
    // still follows.
    if (m_job) m_job->cancel = true;
}

void ScanSession::finishScan()
{
    if (!m_thread) return;
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    // Read only after wait(), so the scanning thread has finished writing it.
    const scan::ScanOutcome outcome = std::move(m_job->outcome);
    m_job.reset();
    if (!outcome.image.isNull()) {
        m_picture = outcome.image;
        emit pictureChanged();
    } else if (!outcome.cancelled) {
        m_ws.services().dialogs.message(title::Warning, outcome.error, Dialogs::Icon::Error);
    }
    emit scanFinished();
}

void ScanSession::printPicture()
{
    Services &s = m_ws.services();
    if (m_picture.isNull()) {
        s.dialogs.message(title::Warning, QStringLiteral("Aucun document scanné disponible pour l'impression"),
                          Dialogs::Icon::Warning);
        return;
    }
    const QImage picture = m_picture;
    const bool printed = s.printer.print(QStringLiteral("Courrier scanné"), [picture](QPainter &p, QPagedPaintDevice &d) {
        drawScannedPage(p, d, picture);
    });
    if (!printed) s.dialogs.message(title::Warning, kNoPrinterMessage, Dialogs::Icon::Warning);
}

bool ScanSession::savePicture()
{
    Dialogs &dialogs = m_ws.services().dialogs;
    const QString proposed = QDir(m_ws.path(QStringLiteral("scans"))).filePath(m_proposedName + QStringLiteral(".jpg"));
    const QString chosen = dialogs.saveFile(QStringLiteral("Enregistrer"), proposed, QStringLiteral("*.jpg"));
    if (chosen.isEmpty()) return true;
    const QString path = withJpegExtension(chosen);
    if (saveJpeg(m_picture, path)) return true;
    dialogs.message(title::Warning, QStringLiteral("L'image n'a pas pu être enregistrée : ") + path, Dialogs::Icon::Warning);
    return false;
}

} // namespace kerbo
