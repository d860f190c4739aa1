#pragma once
// Rich text files of the claim letters, read and written by our own code so that a letter saved
// here opens the same in WordPad, Word or LibreOffice, and their files open here.
//
// Writing: Windows-1252 (\ansi\ansicpg1252); characters outside it as \uN with a '?' fallback.
// Only what the letter editor can set is written: paragraphs, line breaks, tabs, left/right/first
// line indents, alignment, font, size, bold, italic, underline, colour, bulleted paragraphs.
// Indents are taken in points: a QTextBlockFormat margin of 48 is written \li960 (twips) and read
// back as 48. Every list is written as a bulleted one (\pntext with \pn, as WordPad writes it).
//
// Page margins: when the document carries the property kerbo::rtf::MarginsProperty (a QMarginsF
// in points) they are written as \margl \margr \margt \margb, on an A4 page, and read back into
// that property; a file without them leaves the property unset.
//
// Reading: any writer's file; what is not understood is skipped, the text is kept. Bytes are
// always decoded as Windows-1252, whatever \ansicpg says. The reader keeps its own stack (no
// recursion) and does bounded work per input byte, so that random, truncated or deeply nested
// input neither crashes nor hangs it.
#include <QByteArray>
#include <QString>

class QTextDocument;

namespace kerbo::rtf {
// Dynamic property of the QTextDocument holding the page margins (QMarginsF, points).
inline constexpr const char *MarginsProperty = "kerboPageMargins";

QByteArray write(const QTextDocument &doc);
// False when the bytes are no RTF (the document is then left untouched); otherwise fills the
// document with all the text it can recover.
bool read(const QByteArray &bytes, QTextDocument &doc);
// Written through QSaveFile: a failed save leaves the previous file whole.
bool save(const QString &path, const QTextDocument &doc, QString *error = nullptr);
bool load(const QString &path, QTextDocument &doc, QString *error = nullptr);
} // namespace kerbo::rtf
