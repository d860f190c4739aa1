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
constexpr QSize kSmallFrameSize(182, 202);
const QRect kSmallPicture(1, 1, 180, 200);
const QRect kLargeFrame(0, 58, 542, 602);
const QRect kLargePicture(1, 1, 540, 600);
} // namespace

void showScaledPicture(QLabel *label, const QImage &image)
{
    if (image.isNull()) {
        label->setPixmap(QPixmap());
        return;
    }
    label->setPixmap(QPixmap::fromImage(image.scaled(label->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

VisualPreview::VisualPreview(Pictures &pictures, QWidget *page)
    : QObject(page), m_pictures(pictures)
{
    setObjectName(QStringLiteral("VisualPreview"));
    m_panel13 = new QFrame(page);
    m_panel13->setObjectName(QStringLiteral("Panel13"));
    m_panel13->setFrameShape(QFrame::Box);
    m_panel13->resize(kSmallFrameSize);
    m_image4 = new QLabel(m_panel13);
    m_image4->setObjectName(QStringLiteral("Image4"));
    m_image4->setGeometry(kSmallPicture);
    m_image4->setAlignment(Qt::AlignCenter);
    m_image4->setToolTip(QStringLiteral("Double-clic sur l'image pour changer la taille"));
    m_image4->setAccessibleName(QStringLiteral("Visuel du produit"));
    m_image4->installEventFilter(this);

    m_block = new QCheckBox(QStringLiteral("Bloquer les visuels"), page);
    m_block->setObjectName(QStringLiteral("CheckBoxVisuels"));
    m_block->resize(174, 20);
    m_block->setChecked(pictures.blocked());
    m_copy = new QPushButton(QStringLiteral("Copie visuel"), page);
    m_copy->setObjectName(QStringLiteral("RbButton27"));
    m_copy->setToolTip(QStringLiteral("Enregistre le visuel (après avoir ouvert l'image)  clic droit / copier"));
    m_copy->resize(174, 24);
    placeAt(kPreviewLeft, kPreviewTop);

    // Over the browser, above everything else of the page.
    m_panel64 = new QFrame(page);
    m_panel64->setObjectName(QStringLiteral("Panel64"));
    m_panel64->setFrameShape(QFrame::Box);
    m_panel64->setAutoFillBackground(true);
    m_panel64->setGeometry(kLargeFrame);
    m_image20 = new QLabel(m_panel64);
    m_image20->setObjectName(QStringLiteral("Image20"));
    m_image20->setGeometry(kLargePicture);
    m_image20->setAlignment(Qt::AlignCenter);
    m_image20->setAccessibleName(QStringLiteral("Visuel agrandi"));
    m_panel64->installEventFilter(this);
    m_image20->installEventFilter(this);
    m_panel64->hide();

    connect(m_block, &QCheckBox::toggled, &pictures, &Pictures::setBlocked);
    connect(m_copy, &QPushButton::clicked, this, &VisualPreview::RbButton27Click);
    connect(&pictures, &Pictures::previewChanged, this, &VisualPreview::showPreview);
    showPreview();
}

void VisualPreview::placeAt(int left, int top)
{
    m_panel13->move(left, top);
    m_block->move(left + 4, top + kSmallFrameSize.height() + 4);
    m_copy->move(left + 4, top + kSmallFrameSize.height() + 26);
}

void VisualPreview::showPreview()
{
    m_image4->setProperty("noPicture", m_pictures.noPicture());
    m_image4->setVisible(m_pictures.previewShown());
    showScaledPicture(m_image4, m_pictures.preview());
}

bool VisualPreview::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == m_image4) {
            TailleImage();
            return true;
        }
        if (watched == m_image20 || watched == m_panel64) {
            TailleImage2();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void VisualPreview::TailleImage()
{
    if (m_image4->height() == kSmallPicture.height()) {
        m_panel64->setGeometry(kLargeFrame);
        m_image20->setGeometry(kLargePicture);
        showScaledPicture(m_image20, m_pictures.preview());
        m_panel64->show();
        m_panel64->raise();
        return;
    }
    TailleImage2();
}

void VisualPreview::TailleImage2()
{
    m_panel13->resize(kSmallFrameSize);
    m_image4->setGeometry(kSmallPicture);
    m_panel64->hide();
    showScaledPicture(m_image4, m_pictures.preview());
}

void VisualPreview::RbButton27Click()
{
    // The user copied the picture with the browser's "copy image"; a copy command run here
    // would only put a text selection of the page over it.
    emit copyVisualStarting();
    emit copyVisualFinished(m_pictures.RbButton27Click());
}

} // namespace kerbo
