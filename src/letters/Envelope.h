#pragma once
// The claim's envelope: its size and feed kept in params/Envel.txt, the checks made when the
// user saves them, the envelope text (sender, then recipient) and the page it prints on.
#include <QPageLayout>
#include <QSize>
#include <QString>

class QPainter;
class QPagedPaintDevice;
class QTextDocument;

namespace kerbo {

class Dialogs;
class Printer;
class SettingsFiles;
class Sound;

inline const QString kEnvelopeFile = QStringLiteral("params/Envel.txt");
inline const QString kEnvelopeVertical = QStringLiteral("verti");
inline const QString kEnvelopeHorizontal = QStringLiteral("hori");
inline const QString kEnvelopeFont = QStringLiteral("Arial");
inline constexpr int kEnvelopeSenderPt = 9;
inline constexpr int kEnvelopeRecipientPt = 14;
inline constexpr double kEnvelopeRecipientIndentPt = 20.0; // right indent of the recipient lines
inline constexpr double kEnvelopeMarginMm = 5.0;

// The "Enveloppe" panel of the letters tab as the user left it: neither radio button is
// selected until settings are loaded, the boxes start with "210" and "110".
struct EnvelopePanel {
    bool vertical = false;   // "Enveloppe verticale"
    bool horizontal = false; // "Enveloppe horizontale"
    QString width = QStringLiteral("210");  // "Largeur enveloppe :"
    QString height = QStringLiteral("110"); // "Hauteur enveloppe :"
    bool operator==(const EnvelopePanel &) const = default;
};

// The settings in force: the feed as stored ("verti" or "hori") and the size in millimetres.
struct EnvelopeSettings {
    QString orientation = kEnvelopeVertical;
    int width = 210;
    int height = 110;
    bool vertical() const { return orientation == kEnvelopeVertical; }
    bool operator==(const EnvelopeSettings &) const = default;
};

// Reads params/Envel.txt and shows it in the panel. A missing file, or a size line that is not
// a whole number, stores what the panel shows instead (saveEnvelopeSettings).
EnvelopeSettings loadEnvelopeSettings(const SettingsFiles &settings, EnvelopePanel &panel);
// Stores what the panel shows: "hori" when the horizontal button is selected, otherwise
// "verti"; a size that is not a whole number is stored, and shown, as 200 (width) or 100
// (height). A failed write is ignored.
EnvelopeSettings saveEnvelopeSettings(const SettingsFiles &settings, EnvelopePanel &panel);
// The save button: each size not a whole number is reset to 210 / 110 without a word; one out of
// 90 to 210 mm is brought to the nearer bound with a warning. Then stored, and a beep.
EnvelopeSettings saveCheckedEnvelopeSettings(const SettingsFiles &settings, EnvelopePanel &panel, Dialogs &dialogs,
                                             Sound &sound);

// The envelope editor's sizes and the printed page.
struct EnvelopeGeometry {
    QSize editorWindow;   // pixels
    QSize editorDocument; // pixels
    int offsetUnits = 0;  // the text area's top in report units (3.5 a millimetre), vertical feed
    int widthUnits = 0;   // the text area's width in report units
    bool landscape = false;
    double textTopMm = 0; // below the top margin
    double textWidthMm = 0;
    // A4, landscape for a vertical feed, 5 mm margins.
    QPageLayout pageLayout() const;
};
EnvelopeGeometry envelopeGeometry(const EnvelopeSettings &envelope);

// Empty lines between the sender and the recipient for an envelope `heightMm` high (none when
// the count is not positive).
int envelopeGapLines(int heightMm);

// The blocks of the letters tab that go on the envelope, as their boxes hold them.
struct EnvelopeBlocks {
    QString sender;      // MemoExpediteur: "Exp: " and four address lines
    bool withSender = false; // CheckBox1
    QString recipient;   // MemoAdresseOffre: a blank line, then up to five address lines
};
// Replaces the document's content with the envelope text: the sender's five lines in 9 pt Arial
// (when wanted), the gap, then seven recipient lines in 14 pt, right-aligned 20 pt from the
// area's right edge. Lines are taken as plain text; missing ones are empty.
void fillEnvelope(QTextDocument &document, const EnvelopeBlocks &blocks, int heightMm);

// Draws the envelope page on `device` (already begun by `painter`): the document in the text
// area of `geometry`, its point sizes kept on paper. The device's own orientation is used as it
// is; pageLayout() is what it should be set to.
void renderEnvelope(const QTextDocument &document, const EnvelopeGeometry &geometry, QPainter &painter,
                    QPagedPaintDevice &device);

// " Imprimer enveloppe" and the envelope editor's print: one page straight to the default
// printer, turned as the feed wants, with no dialog. A copy of the document is printed, so the
// editor may change while the printer draws. When nothing could be printed the user is told.
bool printEnvelope(const QTextDocument &document, const EnvelopeGeometry &geometry, Printer &printer,
                   Dialogs &dialogs);

} // namespace kerbo
