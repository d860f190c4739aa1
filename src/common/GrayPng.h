#pragma once
// A grey picture written as PNG by a short path of our own: the barcodes stored with every
// captured sheet. Qt's PNG writer spends most of its time choosing a filter for every row and
// converting the picture; here every row but the first is stored as its difference from the
// row above ("Up"), which turns the barcode's upright bars into zeros that compress at once.
// Those zeros are written as runs in deflate's fixed codes, in one pass.
#include <QByteArray>

class QImage;

namespace kerbo {

// The PNG file of an 8-bit grey picture (QImage::Format_Grayscale8) of fewer than 16 million
// pixels; empty for another picture, which Qt's writer takes.
QByteArray grayPng(const QImage &image);

} // namespace kerbo
