/*
 * Shows the product picture from Pictures in a small framed label, with a blocking check box and a
 * copy button beneath it, and an enlarged copy over the page. Pictures is the source: its
 * previewChanged signal redraws the small label, the check box writes the blocked state back, and
 * the copy button asks it to copy. A double-click on the small picture opens the enlarged frame,
 * and a double-click on the enlarged frame or its picture closes it.
 */
#include "VisualPreview.h"

#include "capture/Pictures.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

namespace kerbo {

namespace {
// Left of the browser (which starts at 182), until the page places it.
constexpr int kPreviewLeft = 0, kPreviewTop = 420;
// Each picture sits 1 pixel inside its frame: 180×200 inside 182×202, and 540×600 inside 542×602.
constexpr QSize kSmallFrameSize(182, 202);
const QRect kSmallPicture(1, 1, 180, 200);
const QRect kLargeFrame(0, 58, 542, 602);
const QRect kLargePicture(1, 1, 540, 600);
} // namespace

void showScaledPicture(QLabel *label, const QImage &image)
{
    // A null image clears the label instead of scaling an empty picture.
    if (image.isNull()) {
        label->setPixmap(QPixmap());
        return;
    }
    // The image is scaled to the label's current size with its ratio kept: a 400×200 image in the
    // 180×200 label becomes 180×90, centred.
    label->setPixmap(QPixmap::fromImage(image.scaled(label->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

VisualPreview::VisualPreview(Pictures &pictures, QWidget *page)
    : QObject(page), m_pictures(pictures)
{
    setObjectName(QStringLiteral("VisualPreview"));
    m_previewFrame = new QFrame(page);
    m_previewFrame->setObjectName(QStringLiteral("Panel13"));
    m_previewFrame->setFrameShape(QFrame::Box);
    m_previewFrame->resize(kSmallFrameSize);
    m_previewPicture = new QLabel(m_previewFrame);
    m_previewPicture->setObjectName(QStringLiteral("Image4"));
    m_previewPicture->setGeometry(kSmallPicture);
    m_previewPicture->setAlignment(Qt::AlignCenter);
    m_previewPicture->setToolTip(QStringLiteral("Double-clic sur l'image pour changer la taille"));
    m_previewPicture->setAccessibleName(QStringLiteral("Visuel du produit"));
    m_previewPicture->installEventFilter(this);

    m_block = new QCheckBox(QStringLiteral("Bloquer les visuels"), page);
    m_block->setObjectName(QStringLiteral("CheckBoxVisuels"));
    m_block->resize(174, 20);
    // The box starts from the blocked state in Pictures; later toggles go to setBlocked.
    m_block->setChecked(pictures.blocked());
    m_copy = new QPushButton(QStringLiteral("Copie visuel"), page);
    m_copy->setObjectName(QStringLiteral("RbButton27"));
    m_copy->setToolTip(QStringLiteral("Enregistre le visuel (après avoir ouvert l'image)  clic droit / copier"));
    m_copy->resize(174, 24);
    placeAt(kPreviewLeft, kPreviewTop);

    // Over the browser, above everything else of the page.
    m_enlargedFrame = new QFrame(page);
    m_enlargedFrame->setObjectName(QStringLiteral("Panel64"));
    m_enlargedFrame->setFrameShape(QFrame::Box);
    m_enlargedFrame->setAutoFillBackground(true);
    m_enlargedFrame->setGeometry(kLargeFrame);
    m_enlargedPicture = new QLabel(m_enlargedFrame);
    m_enlargedPicture->setObjectName(QStringLiteral("Image20"));
    m_enlargedPicture->setGeometry(kLargePicture);
    m_enlargedPicture->setAlignment(Qt::AlignCenter);
    m_enlargedPicture->setAccessibleName(QStringLiteral("Visuel agrandi"));
    // Both the enlarged frame and its picture are filtered, so a double-click on either the
    // picture or the frame's border closes it.
    m_enlargedFrame->installEventFilter(this);
    m_enlargedPicture->installEventFilter(this);
    m_enlargedFrame->hide();

    connect(m_block, &QCheckBox::toggled, &pictures, &Pictures::setBlocked);
    connect(m_copy, &QPushButton::clicked, this, &VisualPreview::copyVisual);
    connect(&pictures, &Pictures::previewChanged, this, &VisualPreview::showPreview);
    // Drawn once here, because previewChanged only covers later changes.
    showPreview();
}

void VisualPreview::placeAt(int left, int top)
{
    m_previewFrame->move(left, top);
    // The controls stay below the frame, 4 pixels in from its left: with top 420 the box is at 626
    // and the button at 648.
    m_block->move(left + 4, top + kSmallFrameSize.height() + 4);
    m_copy->move(left + 4, top + kSmallFrameSize.height() + 26);
}

void VisualPreview::showPreview()
{
    m_previewPicture->setProperty("noPicture", m_pictures.noPicture());
    // The label is hidden when Pictures says no preview is shown, but its pixmap is updated either
    // way.
    m_previewPicture->setVisible(m_pictures.previewShown());
    showScaledPicture(m_previewPicture, m_pictures.preview());
}

bool VisualPreview::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == m_previewPicture) {
            togglePreviewSize();
            // The event is consumed, so the double-click does not also reach the label or the
            // frame.
            return true;
        }
        if (watched == m_enlargedPicture || watched == m_enlargedFrame) {
            shrinkPreview();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void VisualPreview::togglePreviewSize()
{
    // A picture height of 200 is the small state: the enlarged frame is reset to its place and
    // size, filled, shown and raised. At any other height, the preview goes back to small.
    if (m_previewPicture->height() == kSmallPicture.height()) {
        m_enlargedFrame->setGeometry(kLargeFrame);
        m_enlargedPicture->setGeometry(kLargePicture);
        showScaledPicture(m_enlargedPicture, m_pictures.preview());
        m_enlargedFrame->show();
        m_enlargedFrame->raise();
        return;
    }
    shrinkPreview();
}

void VisualPreview::shrinkPreview()
{
    m_previewFrame->resize(kSmallFrameSize);
    m_previewPicture->setGeometry(kSmallPicture);
    // Hiding the enlarged frame and redrawing the small picture at 180×200 leaves the preview as
    // it was when built.
    m_enlargedFrame->hide();
    showScaledPicture(m_previewPicture, m_pictures.preview());
}

void VisualPreview::copyVisual()
{
    // The user copied the picture with the browser's "copy image"; a copy command run here
    // would only put a text selection of the page over it.
    emit copyVisualStarting();
    emit copyVisualFinished(m_pictures.copyVisual());
}

} // namespace kerbo
