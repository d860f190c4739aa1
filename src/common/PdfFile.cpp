/*
 * Writes one PDF through a save file: the A4 writer draws into it at 300 dots per inch, and the
 * file replaces `path` only when commit succeeds.
 */
#include "PdfFile.h"

#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace kerbo {

bool writePdfFile(const QString &path, const QString &title, const PdfRender &render,
                  QPageLayout::Orientation orientation, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error) *error = file.errorString();
        return false;
    }
    {
        // The writer and the painter end with this block, so the PDF is complete in the save file
        // before commit.
        QPdfWriter writer(&file);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageOrientation(orientation);
        writer.setResolution(300);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Kerbo"));
        QPainter painter(&writer);
        if (!painter.isActive()) {
            // Discards the partial file, so the target stays untouched.
            file.cancelWriting();
            if (error) *error = QStringLiteral("Impossible de dessiner le document PDF");
            return false;
        }
        render(painter, writer);
        painter.end();
    }
    if (!file.commit()) {
        if (error) *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace kerbo
