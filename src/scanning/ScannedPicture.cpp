/*
 * Helpers for a scanned page: a file name proposed from the current claim's key, JPEG writing that
 * replaces a file whole, drawing on a printed page, and opening a saved picture in the system
 * viewer.
 */
#include "ScannedPicture.h"

#include "common/Titles.h"
#include "store/Fields.h"
#include "workspace/Workspace.h"

#include <QImageWriter>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QSaveFile>

namespace kerbo {

QString proposedScanName(Workspace &ws)
{
    const QString fallback = QStringLiteral("scandefaut");
    QString name;
    // Reading the claims table may throw StoreError; that case, and a closed or empty table, give
    // the fallback name.
    try {
        Table &claims = ws.rembours3();
        if (!claims.isOpen() || claims.isEmpty()) return fallback;
        name = claims.text(field::ClaimKey);
    } catch (const StoreError &) {
        return fallback; // no claim to read: the picture is still saved, under the default name
    }
    // The key is already free of / : * ? " < >; what is left must not lead out of scans/ either.
    name.remove(QLatin1Char('/')).remove(QLatin1Char('\\'));
    name.removeIf([](QChar c) { return c.unicode() < 0x20; });
    name = name.trimmed();
    return name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ? fallback : name;
}

QString withJpegExtension(const QString &path)
{
    // "scan.JPG" is kept as it is, while "scan.jpeg" becomes "scan.jpeg.jpg".
    return path.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive) ? path : path + QStringLiteral(".jpg");
}

bool saveJpeg(const QImage &picture, const QString &path)
{
    if (picture.isNull()) return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    QImageWriter writer(&file, "jpg");
    writer.setQuality(kScanJpegQuality);
    if (!writer.write(picture)) {
        // Discards the temporary file, so any existing file at path is left untouched.
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

void drawScannedPage(QPainter &painter, QPagedPaintDevice &device, const QImage &picture)
{
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Stretched to the device's full width and height without keeping the picture's proportions.
    painter.drawImage(QRect(0, 0, device.width(), device.height()), picture);
}

void viewScannedLetters(Workspace &ws)
{
    Services &s = ws.services();
    const QString path = s.dialogs.openFile(QStringLiteral("Ouvrir"), ws.path(QStringLiteral("scans")),
                                            QStringLiteral("fichiers jpg (*.jpg)"));
    if (path.isEmpty()) return;
    if (!s.desktop.openFile(path))
        s.dialogs.message(title::Warning, QStringLiteral("L'image n'a pas pu être ouverte : ") + path, Dialogs::Icon::Warning);
}

} // namespace kerbo
