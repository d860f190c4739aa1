#pragma once
// What the rich text reader and writer share: the Windows-1252 code page as tables.
#include <QChar>

namespace kerbo::rtf {
// The byte of a character in Windows-1252 from 0x80 up, or -1 when the code page lacks it.
int toCp1252(char16_t u);
// The character of a byte of Windows-1252 (bytes the code page leaves undefined keep their value).
char16_t fromCp1252(unsigned char b);
} // namespace kerbo::rtf
