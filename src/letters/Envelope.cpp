/*
 * Turns the envelope size in millimetres into the stored settings, the editor's window and
 * document sizes, and a printed page. The panel's width and height boxes are text. Loading reads
 * orientation, width and height from three lines of the envelope file and saves the panel's values
 * instead when a size is not a whole number. The checked save clamps each box to 90–210 mm first.
 * envelopeGeometry derives the sizes and fillEnvelope writes the sender and recipient lines.
 * printEnvelope hands a copy to the printer, whose callback renderEnvelope places the text area
 * through margins and draws it with renderDocument.
 */
#include "Envelope.h"

#include "DocumentPrint.h"
#include "LetterComposition.h"
#include "Rtf.h"
#include "common/Seams.h"
#include "common/Titles.h"
#include "store/SettingsFiles.h"

#include <QMarginsF>
#include <QPagedPaintDevice>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <memory>
#include <optional>

namespace kerbo {

namespace {

// Bounds in millimetres, the same for width and height.
constexpr int kSmallest = 90;
constexpr int kLargest = 210;
constexpr double kPointsPerMm = 72.0 / 25.4;

std::optional<int> wholeNumber(const QString &text)
{
    bool ok = false;
    // Trimmed so " 220 " is read; "220,5" or an empty box gives nothing.
    const int v = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

// num / den rounded to the nearest integer, halves to the even one (den > 0), in integers so
// that 777 − 3.7 × 95 is exactly a half.
int roundHalfEven(int num, int den)
{
    // C++ division truncates toward zero. A negative remainder is moved to floor division: -7/2
    // gives q -3, r -1, then q -4, r 1.
    int q = num / den;
    int r = num % den;
    if (r < 0) {
        --q;
        r += den;
    }
    // 7770 − 37 × 95 = 4255; 4255/10 gives q 425, r 5, an exact half with odd q, so 426.
    if (2 * r > den || (2 * r == den && q % 2 != 0)) ++q;
    return q;
}

// A size box as the save button leaves it, with its warning when it was out of range.
void checkSize(QString &box, const QString &resetTo, const QString &tooSmall, const QString &tooLarge,
               Dialogs &dialogs)
{
    const std::optional<int> v = wholeNumber(box);
    // A box that is not a whole number is reset without a warning (210 for the width, 110 for the
    // height).
    if (!v) {
        box = resetTo;
        return;
    }
    // Out of range: the warning, then the nearest bound. A value in range keeps its box text as
    // typed.
    if (*v < kSmallest) {
        dialogs.message(title::Warning, tooSmall, Dialogs::Icon::Warning);
        box = QString::number(kSmallest);
    } else if (*v > kLargest) {
        dialogs.message(title::Warning, tooLarge, Dialogs::Icon::Warning);
        box = QString::number(kLargest);
    }
}

void showInPanel(const EnvelopeSettings &envelope, EnvelopePanel &panel)
{
    panel.width = QString::number(envelope.width);
    panel.height = QString::number(envelope.height);
    // Both flags come from vertical(), so exactly one of the two is set.
    panel.horizontal = !envelope.vertical();
    panel.vertical = envelope.vertical();
}

} // namespace

EnvelopeSettings loadEnvelopeSettings(const SettingsFiles &settings, EnvelopePanel &panel)
{
    EnvelopeSettings envelope;
    const std::optional<QStringList> lines = settings.read(kEnvelopeFile);
    const std::optional<int> width = lines ? wholeNumber(SettingsFiles::line(*lines, 1)) : std::nullopt;
    const std::optional<int> height = lines ? wholeNumber(SettingsFiles::line(*lines, 2)) : std::nullopt;
    if (width && height) {
        envelope.orientation = SettingsFiles::line(*lines, 0);
        envelope.width = *width;
        envelope.height = *height;
    } else {
        // A missing file or a size that is not a number: the panel's values are written, so the
        // file exists afterwards.
        envelope = saveEnvelopeSettings(settings, panel);
    }
    // The panel then shows the values in use, also after the fallback.
    showInPanel(envelope, panel);
    return envelope;
}

EnvelopeSettings saveEnvelopeSettings(const SettingsFiles &settings, EnvelopePanel &panel)
{
    EnvelopeSettings envelope;
    // Anything but the horizontal flag gives the vertical orientation.
    envelope.orientation = panel.horizontal ? kEnvelopeHorizontal : kEnvelopeVertical;
    const std::optional<int> width = wholeNumber(panel.width);
    const std::optional<int> height = wholeNumber(panel.height);
    // Boxes that are not whole numbers get 200 × 100, written back into them. No range check is
    // made here: 300 is saved as 300.
    envelope.width = width.value_or(200);
    envelope.height = height.value_or(100);
    if (!width) panel.width = QString::number(envelope.width);
    if (!height) panel.height = QString::number(envelope.height);
    settings.write(kEnvelopeFile, {envelope.orientation, QString::number(envelope.width), QString::number(envelope.height)});
    return envelope;
}

EnvelopeSettings saveCheckedEnvelopeSettings(const SettingsFiles &settings, EnvelopePanel &panel, Dialogs &dialogs,
                                             Sound &sound)
{
    // Both boxes are whole numbers within 90–210 once checked, so the file only gets sizes in that
    // range.
    checkSize(panel.width, QStringLiteral("210"),
              QStringLiteral("La largeur de l'enveloppe ne peut pas être inférieure à 90 mm."),
              QStringLiteral("La largeur de l'enveloppe ne peut pas être supérieure à 210 mm."), dialogs);
    checkSize(panel.height, QStringLiteral("110"),
              QStringLiteral("La hauteur de l'enveloppe ne peut pas être inférieure à 90 mm."),
              QStringLiteral("La hauteur de l'enveloppe ne peut pas être supérieure à 210 mm."), dialogs);
    const EnvelopeSettings envelope = saveEnvelopeSettings(settings, panel);
    // The beep follows the write, after any warnings.
    sound.beep();
    return envelope;
}

QPageLayout EnvelopeGeometry::pageLayout() const
{
    // A4, landscape for a vertical envelope, with the same margin on every side.
    return QPageLayout(QPageSize(QPageSize::A4), landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(kEnvelopeMarginMm, kEnvelopeMarginMm, kEnvelopeMarginMm, kEnvelopeMarginMm),
                       QPageLayout::Millimeter);
}

EnvelopeGeometry envelopeGeometry(const EnvelopeSettings &envelope)
{
    EnvelopeGeometry g;
    // trunc((10 × size − 100) / 2.9) pixels of document for a size in millimetres.
    const int a = (100 * envelope.width - 1000) / 29;
    const int b = (100 * envelope.height - 1000) / 29;
    g.editorWindow = QSize(a + 80, b + 154);
    g.editorDocument = QSize(a + 30, b + 30);
    // The envelope is fed against the page's top edge: the lower it is, the further down its
    // text starts on the landscape page (777 − 3.7 × height units).
    g.offsetUnits = roundHalfEven(7770 - 37 * envelope.height, 10);
    // 3.5 units per millimetre: width 200 gives 700; width 95 gives 332.5, rounded to the even
    // 332.
    g.widthUnits = roundHalfEven(7 * envelope.width, 2);
    g.landscape = envelope.vertical();
    // Only a landscape page moves the text down: 407 units / 3.5 ≈ 116.3 mm.
    g.textTopMm = g.landscape ? g.offsetUnits / 3.5 : 0.0;
    g.textWidthMm = envelope.width;
    return g;
}

// Height 100 gives 40/4 − 2 = 8 gap lines and 110 gives 10. Heights below 68 give none; the max
// catches the negative counts.
int envelopeGapLines(int heightMm) { return std::max(0, (heightMm - 60) / 4 - 2); }

void fillEnvelope(QTextDocument &document, const EnvelopeBlocks &blocks, int heightMm)
{
    // Cleared so that refilling replaces the text instead of adding to it.
    document.clear();
    QFont font(kEnvelopeFont);
    font.setPointSize(kEnvelopeSenderPt);
    document.setDefaultFont(font);

    QTextBlockFormat left;
    left.setAlignment(Qt::AlignLeft);
    left.setRightMargin(0);
    QTextCharFormat small;
    small.setFontFamilies({kEnvelopeFont});
    small.setFontPointSize(kEnvelopeSenderPt);
    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight);
    // Block margins are in points; renderDocument scales them to the device.
    right.setRightMargin(kEnvelopeRecipientIndentPt);
    QTextCharFormat large = small;
    large.setFontPointSize(kEnvelopeRecipientPt);

    QTextCursor cursor(&document);
    bool first = true;
    // Text only: whatever a line holds stays as typed. An empty paragraph keeps its size through
    // its block's character format.
    auto add = [&](const QString &line, const QTextBlockFormat &paragraph, const QTextCharFormat &chars) {
        // The cleared document already has one block, which takes the formats; inserting there
        // would leave an empty paragraph on top.
        if (first) {
            cursor.setBlockFormat(paragraph);
            cursor.setBlockCharFormat(chars);
            first = false;
        } else {
            cursor.insertBlock(paragraph, chars);
        }
        cursor.insertText(line, chars);
    };
    if (blocks.withSender) {
        const QStringList sender = blockLines(blocks.sender);
        // A fixed count of paragraphs (five for the sender, seven for the recipient) whatever the
        // blocks hold, so the recipient's place depends only on the envelope height.
        for (int i = 0; i < 5; ++i) add(SettingsFiles::line(sender, i), left, small);
    }
    // Blank lines in the small size push the recipient lower on a taller envelope.
    for (int i = envelopeGapLines(heightMm); i > 0; --i) add(QString(), left, small);
    const QStringList recipient = blockLines(blocks.recipient);
    for (int i = 0; i < 7; ++i) add(SettingsFiles::line(recipient, i), right, large);
}

void renderEnvelope(const QTextDocument &document, const EnvelopeGeometry &geometry, QPainter &painter,
                    QPagedPaintDevice &device)
{
    // The text area, from the paper's corner, in points; the device may already keep margins of
    // its own (a printer's unprintable edges), which count towards ours.
    const QPageLayout layout = device.pageLayout();
    const QRectF full = layout.fullRectPoints();
    // The gap between the full and the paint rectangles is what the device already keeps at each
    // edge.
    const QRectF paint = layout.paintRectPoints();
    const double margin = kEnvelopeMarginMm * kPointsPerMm;
    const double areaLeft = margin;
    const double areaTop = margin + geometry.textTopMm * kPointsPerMm;
    const double areaWidth = geometry.textWidthMm * kPointsPerMm;
    QMarginsF margins;
    // The device draws from its paint rectangle, so its own left and top edges are taken off ours.
    // An area 40 pt in with the paint area 12 pt in gives 28 pt. A device edge larger than ours
    // gives 0.
    margins.setLeft(std::max(0.0, areaLeft - paint.left()));
    margins.setTop(std::max(0.0, areaTop - paint.top()));
    // What is left of the paint width after the left margin and the text width, so the laid-out
    // page is `areaWidth` wide when nothing is clamped.
    margins.setRight(std::max(0.0, paint.width() - margins.left() - areaWidth));
    // Only the part of our margin that the device's own bottom edge does not already cover.
    margins.setBottom(std::max(0.0, margin - (full.bottom() - paint.bottom())));

    std::unique_ptr<QTextDocument> copy(document.clone());
    copy->setProperty(rtf::MarginsProperty, QVariant::fromValue(margins));
    // The recipient's empty last lines print nothing; low on a landscape page they would only
    // push a blank second page out of the printer.
    QTextBlock last = copy->lastBlock();
    while (last.previous().isValid() && last.text().trimmed().isEmpty()) last = last.previous();
    QTextCursor tail(copy.get());
    // length() counts the block separator, hence − 1: the selection runs from the end of the last
    // non-blank text to the document's end.
    tail.setPosition(last.position() + last.length() - 1);
    tail.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    tail.removeSelectedText();
    renderDocument(*copy, painter, device);
}

bool printEnvelope(const QTextDocument &document, const EnvelopeGeometry &geometry, Printer &printer,
                   Dialogs &dialogs)
{
    // The callback holds its own copy, so it does not depend on the caller's document; shared_ptr
    // keeps the lambda copyable.
    const std::shared_ptr<const QTextDocument> copy(document.clone());
    const bool printed = printer.print(
        QStringLiteral("Enveloppe"),
        [copy, geometry](QPainter &painter, QPagedPaintDevice &device) { renderEnvelope(*copy, geometry, painter, device); },
        geometry.pageLayout().orientation());
    // When the printer reports false, the kNoPrinterMessage warning is shown.
    if (!printed) dialogs.message(title::Warning, kNoPrinterMessage, Dialogs::Icon::Warning);
    return printed;
}

} // namespace kerbo
