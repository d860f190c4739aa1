/*
 * Builds the envelope group box: a grid of two feed pictures above their radio buttons, a second
 * grid of width and height boxes with captions and "mm", then the save button and a row holding
 * print and edit. values() reads the controls into an EnvelopePanel and setValues() writes one
 * back; the panel checks no value itself. Event filters on the two pictures turn a click on a
 * picture into a click on its radio button, so both ways of choosing a feed behave alike.
 */
#include "EnvelopeSettingsPanel.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kerbo {

namespace {

const QString kSizeHint = QStringLiteral("Valeur ente 90 et 210 mm");

// An envelope as it goes into the printer: tall for a vertical feed, wide for a horizontal one,
// with its flap drawn.
QPixmap envelopePicture(bool vertical)
{
    // A tall 26×38 pixmap for a vertical feed, a wide 38×26 one for a horizontal feed.
    const QSize size = vertical ? QSize(26, 38) : QSize(38, 26);
    QPixmap picture(size);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by 1.5 px on each side so the 1.2 px outline is not clipped at the pixmap edge: the
    // vertical body is 23×35 at (1.5, 1.5).
    const QRectF body(1.5, 1.5, size.width() - 3, size.height() - 3);
    p.setPen(QPen(QColor(60, 60, 60), 1.2));
    p.setBrush(QColor(250, 245, 225));
    p.drawRect(body);
    // The flap's tip: for the vertical body, x is 24.5 − 11.5 = 13 and y is 1.5 + 35/3 ≈ 13.2; for
    // the horizontal 35×23 body, it is the centre (19, 13) moved down to y 15.
    const QPointF flap = vertical ? QPointF(body.right() - body.width() / 2, body.top() + body.height() / 3)
                                  : QPointF(body.center().x(), body.center().y() + 2);
    p.drawLine(body.topLeft(), flap);
    p.drawLine(body.topRight(), flap);
    return picture;
}

} // namespace

EnvelopeSettingsPanel::EnvelopeSettingsPanel(QWidget *parent) : QGroupBox(QStringLiteral("Enveloppe"), parent)
{
    setObjectName(QStringLiteral("PanelEnveloppe"));
    auto *v = new QVBoxLayout(this);

    auto *feeds = new QGridLayout;
    // feed() must run before the pictures are placed, because it is what sets m_verticalPicture
    // and m_horizontalPicture.
    m_vertical = feed("RadioEnveloppeVerticale", QStringLiteral("Enveloppe verticale"), true);
    m_horizontal = feed("RadioEnveloppeHorizontale", QStringLiteral("Enveloppe horizontale"), false);
    feeds->addWidget(m_verticalPicture, 0, 0, Qt::AlignHCenter | Qt::AlignBottom);
    feeds->addWidget(m_horizontalPicture, 0, 1, Qt::AlignHCenter | Qt::AlignBottom);
    feeds->addWidget(m_vertical, 1, 0, Qt::AlignHCenter);
    feeds->addWidget(m_horizontal, 1, 1, Qt::AlignHCenter);
    v->addLayout(feeds);

    // m_grid has to exist before size() is called, since size() adds each row to it.
    m_grid = new QGridLayout;
    m_width = size("EditLargeur", QStringLiteral("Largeur enveloppe :"), QStringLiteral("210"), 0);
    m_height = size("EditHauteur", QStringLiteral("Hauteur enveloppe :"), QStringLiteral("110"), 1);
    // The stretch after the "mm" column keeps captions and boxes packed to the left.
    m_grid->setColumnStretch(3, 1);
    v->addLayout(m_grid);

    m_save = new QPushButton(QStringLiteral("Enregistrer"), this);
    m_save->setObjectName(QStringLiteral("RbButton6"));
    m_save->setToolTip(QStringLiteral("Enregistre paramètres enveloppe"));
    m_save->setAccessibleName(QStringLiteral("Enregistre paramètres enveloppe"));
    v->addWidget(m_save, 0, Qt::AlignLeft);

    auto *buttons = new QHBoxLayout;
    m_print = new QPushButton(QStringLiteral(" Imprimer enveloppe"), this);
    m_print->setObjectName(QStringLiteral("BitBtn23"));
    m_print->setToolTip(QStringLiteral("Imprime directement l'enveloppe"));
    m_edit = new QPushButton(QStringLiteral("Editer enveloppe"), this);
    m_edit->setObjectName(QStringLiteral("RbButton4"));
    m_edit->setToolTip(QStringLiteral("Ouvre l'éditeur d'enveloppe"));
    buttons->addWidget(m_print);
    buttons->addWidget(m_edit);
    v->addLayout(buttons);

    // Tab order runs through the feeds, the sizes, save, then the two envelope buttons.
    setTabOrder(m_vertical, m_horizontal);
    setTabOrder(m_horizontal, m_width);
    setTabOrder(m_width, m_height);
    setTabOrder(m_height, m_save);
    setTabOrder(m_save, m_print);
    setTabOrder(m_print, m_edit);
}

QRadioButton *EnvelopeSettingsPanel::feed(const char *name, const QString &hint, bool vertical)
{
    // The picture is a child of the panel, and the panel filters its events.
    auto *picture = new QLabel(this);
    picture->setObjectName(vertical ? QStringLiteral("ImageEnveloppeVerticale") : QStringLiteral("ImageEnveloppeHorizontale"));
    picture->setPixmap(envelopePicture(vertical));
    picture->setToolTip(hint);
    // A click on the picture chooses its feed, as a click on its button does.
    picture->installEventFilter(this);
    (vertical ? m_verticalPicture : m_horizontalPicture) = picture;
    // Both start unselected: the feed is known once the settings are loaded.
    auto *radio = new QRadioButton(this);
    // Both radio buttons share the panel as parent, and Qt makes sibling radio buttons exclusive,
    // so checking one unchecks the other.
    radio->setObjectName(QString::fromLatin1(name));
    radio->setToolTip(hint);
    radio->setAccessibleName(hint);
    return radio;
}

// Adds one row to m_grid: caption in column 0, box in column 1, "mm" in column 2; the caption is
// set as the box's buddy.
QLineEdit *EnvelopeSettingsPanel::size(const char *name, const QString &label, const QString &start, int row)
{
    auto *box = new QLineEdit(start, this);
    box->setObjectName(QString::fromLatin1(name));
    // Three characters at most, so values up to 999; the range in the hint is not checked here.
    box->setMaxLength(3);
    box->setToolTip(kSizeHint);
    // Wide enough for four digits plus 12 px for frame and padding.
    box->setMaximumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 12);
    auto *caption = new QLabel(label, this);
    caption->setBuddy(box);
    // "Largeur enveloppe :" becomes the accessible name "Largeur enveloppe".
    box->setAccessibleName(QString(label).remove(QLatin1Char(':')).trimmed());
    m_grid->addWidget(caption, row, 0);
    m_grid->addWidget(box, row, 1);
    m_grid->addWidget(new QLabel(QStringLiteral("mm"), this), row, 2);
    return box;
}

EnvelopePanel EnvelopeSettingsPanel::values() const
{
    EnvelopePanel p;
    // Both can be false until setValues has checked one, since neither starts checked.
    p.vertical = m_vertical->isChecked();
    p.horizontal = m_horizontal->isChecked();
    p.width = m_width->text();
    p.height = m_height->text();
    return p;
}

void EnvelopeSettingsPanel::setValues(const EnvelopePanel &panel)
{
    // The settings always choose one of the two; an exclusive pair cannot show neither again.
    if (panel.horizontal)
        m_horizontal->setChecked(true);
    else if (panel.vertical)
        m_vertical->setChecked(true);
    // Sizes are passed through as text and shown exactly as received.
    m_width->setText(panel.width);
    m_height->setText(panel.height);
}

bool EnvelopeSettingsPanel::eventFilter(QObject *watched, QEvent *event)
{
    // The click is made on release, as a button itself fires when the mouse button comes up.
    if (event->type() == QEvent::MouseButtonRelease) {
        // click() checks the radio button and emits its signals just as a user click on it would.
        if (watched == m_verticalPicture) m_vertical->click();
        if (watched == m_horizontalPicture) m_horizontal->click();
    }
    // The event is not consumed, so the label still gets it.
    return QGroupBox::eventFilter(watched, event);
}

} // namespace kerbo
