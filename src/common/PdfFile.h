#pragma once
// A document drawn into a PDF file of A4 pages, written atomically: a failed write leaves the
// previous file whole. Text drawn stays text (searchable, extractable).
#include <QPageLayout>
#include <QString>
#include <functional>

class QPainter;
class QPagedPaintDevice;

namespace kerbo {

using PdfRender = std::function<void(QPainter &painter, QPagedPaintDevice &device)>;

// Draws `render` on A4 pages at 300 dots per inch, titled `title`, into `path`. False with the
// reason in `error` when the file cannot be written.
bool writePdfFile(const QString &path, const QString &title, const PdfRender &render,
                  QPageLayout::Orientation orientation = QPageLayout::Portrait, QString *error = nullptr);

} // namespace kerbo
