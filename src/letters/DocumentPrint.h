#pragma once
// Paper output of a rich-text document: laid out again on the printing device itself, so that a
// 12 pt letter is 12 pt on a 300 dpi page and a long letter runs on to further pages.
class QTextDocument;
class QPainter;
class QPagedPaintDevice;

namespace kerbo {

// Draws every page of `doc` on `device` through `painter` (already begun on it), calling
// device.newPage() between pages. The document itself is left as it is: a copy is laid out.
// Page margins come from the document's kerbo::rtf::MarginsProperty when it has one, otherwise
// the device's printable area is used whole.
void renderDocument(const QTextDocument &doc, QPainter &painter, QPagedPaintDevice &device);

// Number of pages renderDocument() draws for `doc` on `device`.
int documentPageCount(const QTextDocument &doc, QPagedPaintDevice &device);

} // namespace kerbo
