#pragma once
// Rich text files of the claim letters, read and written by our own code so that a letter saved
// here opens the same in WordPad, Word or LibreOffice, and their files open here.
//
// Writing: Windows-1252 (\ansi\ansicpg1252); characters outside it as \uN with a '?' fallback.
// Only what the letter editor can set is written: paragraphs, line breaks, tabs, left/right/first
// line indents, alignment, font, size, bold, italic, underline, colour, bulleted paragraphs.
//
// Page margins: when the document carries the property kerbo::rtf::MarginsProperty (a QMarginsF
// in points) they are written as \margl \margr \margt \margb and read back into that property.
//
// Reading: any writer's file; what is not understood is skipped, the text is kept. The reader
// keeps its own stack (no recursion) and does bounded work per input byte, so that random,
// truncated or deeply nested input neither crashes nor hangs it.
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
