#pragma once
// Windows-1252, the single-byte code page of every text file the program reads or writes.
#include <QByteArray>
#include <QString>

namespace kerbo::cp1252 {
QString decode(const QByteArray &bytes);
// Characters outside the code page become '?', as a single-byte program would store them.
QByteArray encode(const QString &text);
// Whether the code page has this character (encode keeps it). ASCII answered inline: a sheet's
// text is checked character by character.
bool holdsBeyondAscii(char16_t u);
inline bool holds(char16_t u) { return u < 0x80 || holdsBeyondAscii(u); }
// UTF-8 when the bytes are valid UTF-8, otherwise Windows-1252.
QString decodeGuess(const QByteArray &bytes);
} // namespace kerbo::cp1252
