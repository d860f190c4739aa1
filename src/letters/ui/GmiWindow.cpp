/*
 * Builds two widgets for the GMI. GmiWindow is a modal dialog of six line edits, product name and
 * type plus four length boxes grouped under one caption; ask() copies parameters into the boxes,
 * runs the dialog and, only when it is accepted, copies the boxes back. GmiHelpPanel is a framed,
 * read-only help text sized to show every help line, hidden at first; the button from makeButton
 * shows it at a fixed spot on its tab, and its event filter hides it on a click on "[X]" or the
 * text, or on Escape.
 */
#include "GmiWindow.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kerbo {

namespace {
const QString kHelpHint = QStringLiteral("Aide sur le GMI");
const QString kLengthGroup = QStringLiteral("Longueur des conditions :");
} // namespace

// ---- the window -------------------------------------------------------------------------------

GmiWindow::GmiWindow(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFormGMI"));
    setWindowTitle(gmi::WindowCaption);
    // Every box starts as a child of the dialog with an object name; the four length boxes move
    // into their group further down.
    auto box = [this](const char *name) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        return edit;
    };
    m_name = box("Editnomproduit");
    m_type = box("Edittypeproduit");
    m_number = box("EditConditions3");
    // Three characters at most, and the box is only as wide as four digits plus 12 px.
    m_number->setMaxLength(3);
    m_number->setMaximumWidth(m_number->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 12);
    m_unit = box("EditConditions4");
    m_bound = box("EditConditions5");
    m_few = box("EditConditions6");

    auto *g = new QGridLayout;
    int row = 0;
    for (const auto &[edit, text] : {std::pair{m_name, QStringLiteral("Nom du produit:")},
                                     std::pair{m_type, QStringLiteral("Type de produit:")}}) {
        auto *label = new QLabel(text, this);
        label->setBuddy(edit);
        // The accessible name is the label without its colon, e.g. "Nom du produit".
        edit->setAccessibleName(QString(text).remove(QLatin1Char(':')).trimmed());
        edit->setMinimumWidth(320);
        g->addWidget(label, row, 0);
        g->addWidget(edit, row++, 1);
    }

    // The four boxes share the group's caption: each is named by it and by what it holds.
    auto *length = new QGroupBox(kLengthGroup, this);
    length->setObjectName(QStringLiteral("GroupBoxLongueur"));
    auto *lh = new QHBoxLayout(length);
    const QString group = QStringLiteral("Longueur des conditions, ");
    m_number->setAccessibleName(group + QStringLiteral("nombre"));
    m_unit->setAccessibleName(group + QStringLiteral("mots ou lignes"));
    m_bound->setAccessibleName(group + QStringLiteral("minimum ou maximum"));
    m_few->setAccessibleName(group + QStringLiteral("quelques lignes"));
    for (QLineEdit *e : {m_number, m_unit, m_bound, m_few}) {
        // Reparents the four boxes from the dialog to the group box so they sit inside its frame.
        e->setParent(length);
        lh->addWidget(e);
    }

    m_generate = new QPushButton(QStringLiteral("Générer"), this);
    m_generate->setObjectName(QStringLiteral("BoutonGenerer"));
    // The default button takes Enter, so Enter in any box generates.
    m_generate->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Annuler"), this);
    m_cancel->setObjectName(QStringLiteral("BoutonAnnuler"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_generate);
    buttons->addWidget(m_cancel);

    auto *v = new QVBoxLayout(this);
    v->addLayout(g);
    v->addWidget(length);
    v->addLayout(buttons);

    // Générer accepts and Annuler rejects; exec() in ask() returns which one happened.
    connect(m_generate, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    setTabOrder(m_name, m_type);
    setTabOrder(m_type, m_number);
    setTabOrder(m_number, m_unit);
    setTabOrder(m_unit, m_bound);
    setTabOrder(m_bound, m_few);
    setTabOrder(m_few, m_generate);
    setTabOrder(m_generate, m_cancel);
}

void GmiWindow::showParameters(const gmi::Parameters &p)
{
    // Box by box in the same order as shownParameters() reads them, so showing and reading back
    // give the same Parameters.
    m_name->setText(p.productName);
    m_type->setText(p.productType);
    m_number->setText(p.length.number);
    m_unit->setText(p.length.unit);
    m_bound->setText(p.length.bound);
    m_few->setText(p.length.few);
}

gmi::Parameters GmiWindow::shownParameters() const
{
    // The aggregate follows gmi::Parameters' member order: name, type, then the length's number,
    // unit, bound and few.
    return {m_name->text(), m_type->text(), {m_number->text(), m_unit->text(), m_bound->text(), m_few->text()}};
}

bool GmiWindow::ask(gmi::Parameters &parameters)
{
    showParameters(parameters);
    // Focus on "Générer" so pressing Enter straight away keeps the shown values.
    m_generate->setFocus();
    // On cancel or close, parameters is left untouched.
    if (exec() != QDialog::Accepted) return false;
    parameters = shownParameters();
    return true;
}

// ---- the help panel ---------------------------------------------------------------------------

GmiHelpPanel::GmiHelpPanel(QWidget *tab) : QFrame(tab)
{
    setObjectName(QStringLiteral("PanelAideGMI"));
    setFrameShape(QFrame::Box);
    // Fills its background so the raised panel covers the tab's controls beneath it.
    setAutoFillBackground(true);
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("Memo2"));
    m_text->setReadOnly(true);
    // No wrapping: each help line stays one line, as the fixed size computed below assumes.
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setPlainText(gmi::helpLines().join(QLatin1Char('\n')));
    m_text->setAccessibleName(kHelpHint);
    // Mouse events go to the viewport and key events to the edit itself, so both are filtered.
    m_text->viewport()->installEventFilter(this);
    m_text->installEventFilter(this);
    // A label rather than a button; it closes the panel through the event filter on mouse release.
    m_close = new QLabel(QStringLiteral("[X]"), this);
    m_close->setObjectName(QStringLiteral("Label49"));
    m_close->setToolTip(QStringLiteral("Fermer"));
    m_close->setCursor(Qt::PointingHandCursor);
    m_close->installEventFilter(this);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_text);
    layout->addWidget(m_close, 0, Qt::AlignTop);
    // Wide and high enough for every line: the text is read whole, without scrolling.
    const QFontMetrics fm = m_text->fontMetrics();
    int widest = 0;
    for (const QString &line : gmi::helpLines()) widest = std::max(widest, fm.horizontalAdvance(line));
    // Frame on both sides, document margin on both sides, and 8 px of slack: with frameWidth 1 and
    // documentMargin 4 that is 2 + 8 + 8 = 18.
    const int margins = 2 * m_text->frameWidth() + int(2 * m_text->document()->documentMargin()) + 8;
    // Height is one line spacing per help line plus the same margins: ten lines at 16 px give 160
    // + 18 = 178.
    m_text->setFixedSize(widest + margins, fm.lineSpacing() * int(gmi::helpLines().size()) + margins);
    // Shrinks the frame around the fixed-size text and the close label before hiding it.
    adjustSize();
    hide();
}

QAbstractButton *GmiHelpPanel::makeButton(QWidget *parent)
{
    // The button may live in any parent; it only calls showHelp on this panel.
    auto *button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("Image11"));
    button->setText(QStringLiteral("?"));
    button->setToolTip(kHelpHint);
    button->setAccessibleName(kHelpHint);
    connect(button, &QToolButton::clicked, this, &GmiHelpPanel::showHelp);
    return button;
}

void GmiHelpPanel::showHelp()
{
    // Coordinates are in the tab, the panel's parent; raise() puts the panel above its siblings.
    move(240, 128);
    raise();
    show();
}

bool GmiHelpPanel::eventFilter(QObject *watched, QEvent *event)
{
    const bool click = event->type() == QEvent::MouseButtonRelease;
    // Escape on the text does what a click does, for those who do not use a mouse.
    const bool escape = event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape;
    // Returning true consumes the event, so the closing click or Escape reaches neither the text
    // nor the label.
    if ((click && (watched == m_close || watched == m_text->viewport())) || (escape && watched == m_text)) {
        hide();
        return true;
    }
    // Every other event gets the frame's default handling.
    return QFrame::eventFilter(watched, event);
}

} // namespace kerbo
