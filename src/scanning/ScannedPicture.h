#pragma once
// What becomes of a scanned page: saved as a JPEG picture under scans/, printed on one page, and
// the saved pictures looked at again.
#include <QImage>
#include <QString>

class QPainter;
class QPagedPaintDevice;

namespace kerbo {

class Dialogs;
class Desktop;
class Workspace;

inline constexpr int kScanJpegQuality = 80;

// The name proposed for a new picture: the current claim's `NomRembours` (it names the claim's
// letter too), or "scandefaut" when there is no current claim to read it from.
QString proposedScanName(Workspace &ws);

// The chosen name with ".jpg" added unless it already ends so (in any case).
QString withJpegExtension(const QString &path);

// Writes `picture` as a JPEG at quality 80, replacing the file whole or not at all.
bool saveJpeg(const QImage &picture, const QString &path);

// The picture stretched over the page's printable frame.
void drawScannedPage(QPainter &painter, QPagedPaintDevice &device, const QImage &picture);

// "Voir courriers scannés": the open dialog among the saved pictures; the chosen one opens in the
// system's viewer. Nothing happens when the dialog is cancelled.
void viewScannedLetters(Workspace &ws);

} // namespace kerbo
