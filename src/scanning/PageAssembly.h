#pragma once
// Turns what a scanner sends into a picture: one grey or colour frame, or three single-colour
// frames of a three-pass scanner, at 1, 8 or 16 bits per sample, with lines that may be padded
// and a height that may be known only at the end. Pure bytes in, QImage out: the device code
// reads, this decides what the bytes mean (and is fuzzed, the bytes being a device's).
#include <QByteArray>
#include <QImage>
#include <QString>

namespace kerbo::scan {

enum class Band { Gray, Rgb, Red, Green, Blue };

// What the scanner announces before sending a frame.
struct FrameParameters {
    Band band = Band::Gray;
    bool lastFrame = true;
    int bytesPerLine = 0;   // padding included
    int pixelsPerLine = 0;
    int lines = -1;         // negative: unknown until the frame ends (hand-held scanners)
    int depth = 8;          // bits per sample: 1, 8 or 16 (16 in the machine's byte order)
};

// Why a frame cannot be used, in words the user reads after "Erreur du scanner : ".
namespace reason {
inline const QString Unsupported = QStringLiteral("format d'image non pris en charge");
inline const QString Inconsistent = QStringLiteral("image incohérente");
inline const QString Empty = QStringLiteral("aucune image reçue");
inline const QString TooBig = QStringLiteral("image trop grande");
} // namespace reason

// Pixels of one page beyond which a scan is refused (an A4 page at 1,000 dpi holds about 97
// million); device code uses it to stop reading a frame of unknown height.
inline constexpr qint64 kMaxPixels = 120'000'000;

// Empty when the parameters describe a frame this code reads, else the reason.
QString checkParameters(const FrameParameters &p);

// The bytes of a frame that make whole lines: `lines` of them when known, else as many as
// arrived; never more than kMaxPixels allow.
qint64 usableLines(const FrameParameters &p, qint64 receivedBytes);

class PageAssembler {
public:
    // Adds one frame's bytes (a short frame keeps the lines that arrived). False, with the
    // reason in error(), when the frame cannot be used; the page is then abandoned.
    bool addFrame(const FrameParameters &p, const QByteArray &data);
    // A grey or colour frame, the third colour band, or a frame marked last ends the page.
    bool complete() const { return m_complete; }
    // Grey pages as Format_Grayscale8, colour ones as Format_RGB32; null until complete.
    QImage image() const { return m_complete ? m_image : QImage(); }
    QString error() const { return m_error; }

private:
    bool fail(const QString &why);

    QImage m_image;
    QString m_error;
    bool m_complete = false;
    int m_bandsSeen = 0; // bit per colour band of a three-pass page
};

} // namespace kerbo::scan
