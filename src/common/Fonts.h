#pragma once
// The fonts that printed layouts and pictures name (Arial, Times New Roman, Courier New) are
// drawn with their metric twins, the Liberation fonts, loaded from their files: what we draw
// then never depends on which face the system's font matching would pick.
#include <QFont>
#include <QString>

namespace kerbo {

// Family to use for a font named by a layout: "Liberation Sans" for "Arial", "Liberation Serif"
// for "Times New Roman", "Liberation Mono" for "Courier New" once their files are loaded; any
// other name, or a twin whose file cannot be found, is returned as given.
QString layoutFontFamily(const QString &layoutName);

// A font of that family, `pixelSize` pixels high (the em size), hinting off so that the text
// keeps the same width on every screen and printer.
QFont layoutFont(const QString &layoutName, int pixelSize, bool bold = false, bool italic = false);

} // namespace kerbo
