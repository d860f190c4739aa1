#pragma once
// The thirteen digits under a barcode's bars. Drawn by Qt's text engine (Arial, 16 pixels);
// the same pixels are stamped from glyphs drawn once per place and digit when that is proved
// to give them, which costs a small part of the text engine's drawing on every sheet.
#include <QImage>
#include <QString>

namespace kerbo::barcode {

// Draws `digits` (thirteen of '0'..'9') on a grey picture whose rows from 82 down hold only
// black and white.
void drawDigits(QImage &image, const QString &digits);
// The text engine's drawing, which the stamps are checked against.
void drawDigitsWithText(QImage &image, const QString &digits);
// Whether the stamps are in use (the proof held at their making).
bool stampsInUse();

} // namespace kerbo::barcode
