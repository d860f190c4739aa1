/*
 * Builds the capture button, the sheet-text and product-name panels and the step arrows on the Web
 * tab, and keeps them in step with CaptureFlow. Each click, edit, Return key and focus entry is
 * handed to the flow as a call. The flow's changed signal runs show(), which copies its
 * CaptureView back into the widgets, so the widgets keep no state of their own beyond geometry.
 * Two timers make the name panel's label blink; the flow's blinking signal starts them, and focus
 * leaving that panel stops them.
 */
#include "CapturePanels.h"

#include "common/ui/PanelDrag.h"
#include "capture/CaptureFlow.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kerbo {

namespace {
// Both the tooltip and the accessible name take the hint, since these buttons carry only a symbol
// as their text.
QToolButton *imageButton(QWidget *parent, const char *name, const QString &text, const QString &hint)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(hint);
    b->setAccessibleName(hint);
    return b;
}
} // namespace

CapturePanels::CapturePanels(CaptureFlow &flow, QWidget *page) : QObject(page), m_flow(flow)
{
    m_capture = new QPushButton(QStringLiteral("   Saisie fiche"), page);
    m_capture->setObjectName(QStringLiteral("BoutonFiche"));
    m_capture->setToolTip(QStringLiteral("Enregistre la fiche sur l'ordinateur"));
    m_capture->setGeometry(184, 4, 120, 26);
    // A right click on the capture button lists its actions, which here are the two shutter-sound
    // choices.
    m_capture->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_soundOn = new QAction(QStringLiteral("bruitage appareil photo"), m_capture);
    m_soundOn->setObjectName(QStringLiteral("Bruitageappareilphoto1"));
    m_soundOff = new QAction(QStringLiteral("sans bruitage"), m_capture);
    m_soundOff->setObjectName(QStringLiteral("sansbruitage1"));
    // The two actions are checkable but not grouped; show() sets both of their checks from the
    // view.
    for (QAction *a : {m_soundOn, m_soundOff}) {
        a->setCheckable(true);
        m_capture->addAction(a);
    }
    connect(m_soundOn, &QAction::triggered, this, [this] { m_flow.setShutterSound(true); });
    connect(m_soundOff, &QAction::triggered, this, [this] { m_flow.setShutterSound(false); });
    connect(m_capture, &QPushButton::clicked, this, [this] { m_flow.captureOffer(); });

    m_sheetButton = new QPushButton(QStringLiteral("Edition fiche"), page);
    m_sheetButton->setObjectName(QStringLiteral("RbButton31"));
    m_sheetButton->setToolTip(QStringLiteral("Edite la fiche contenue dans le presse-papier"));
    m_sheetButton->setGeometry(308, 4, 100, 26);
    connect(m_sheetButton, &QPushButton::clicked, this, [this] { m_flow.toggleSheetPanel(); });

    m_nameButton = new QPushButton(QStringLiteral("Modif. nom produit"), page);
    m_nameButton->setObjectName(QStringLiteral("BoutonNomProduit"));
    m_nameButton->setToolTip(QStringLiteral("Modification du nom produit avant enregistrement"));
    m_nameButton->setGeometry(412, 4, 130, 26);
    connect(m_nameButton, &QPushButton::clicked, this, [this] { m_flow.toggleNamePanel(); });

    m_nextToName = imageButton(page, "RbButton42", QStringLiteral("➜"), QStringLiteral("Valide l'opération suivante"));
    m_nextToCheck = imageButton(page, "RbButton43", QStringLiteral("➜"), QStringLiteral("Valide l'opération suivante"));
    // Both arrows share one spot at the right of the row; the view's nextToName and nextToCheck
    // flags decide whether each one is shown.
    for (QToolButton *b : {m_nextToName, m_nextToCheck}) b->setGeometry(976, 4, 36, 26);
    // The first arrow opens the name panel with a proposed name. The second arrow saves, as the
    // name panel's validate button does.
    connect(m_nextToName, &QToolButton::clicked, this, [this] { m_flow.openNamePanelWithProposal(); });
    connect(m_nextToCheck, &QToolButton::clicked, this, [this] { m_flow.saveSheet(); });

    buildSheetPanel(page);
    buildNamePanel(page);

    // The label is shown a second, hidden a second, and so on: each timer stops itself and
    // starts the other, so that they never tick together. The show timer runs from the start,
    // its first tick hiding the label of a closed panel.
    m_hideTimer = new QTimer(this);
    m_hideTimer->setObjectName(QStringLiteral("Timer4"));
    m_hideTimer->setInterval(1000);
    m_showTimer = new QTimer(this);
    m_showTimer->setObjectName(QStringLiteral("Timer5"));
    m_showTimer->setInterval(1000);
    m_showTimer->setSingleShot(true);
    m_showTimer->start();
    connect(m_hideTimer, &QTimer::timeout, this, [this] {
        m_hideTimer->stop();
        m_blinking->setVisible(false);
        m_showTimer->start();
    });
    // A closed name panel ends the cycle here: the label stays hidden, and the hide timer is not
    // restarted until the flow signals blinking again.
    connect(m_showTimer, &QTimer::timeout, this, [this] {
        m_showTimer->stop();
        const bool open = !m_namePanel->isHidden();
        m_blinking->setVisible(open);
        if (open) m_hideTimer->start();
    });
    // Both timers are stopped first, so a restart never leaves two cycles running. When on is
    // true, the label shows at once and the hide timer hides it a second later.
    connect(&flow, &CaptureFlow::blinking, this, [this](bool on) {
        stopBlinking();
        if (on) m_hideTimer->start();
        m_blinking->setVisible(on);
    });
    connect(&flow, &CaptureFlow::nameBoxFocus, this, [this] { m_name->setFocus(); });
    connect(&flow, &CaptureFlow::changed, this, &CapturePanels::show);
    // Every focus move in the application arrives here; focusMoved keeps only the moves that cross
    // a panel's edge.
    connect(qApp, &QApplication::focusChanged, this, &CapturePanels::focusMoved);
    show();
}

void CapturePanels::buildSheetPanel(QWidget *page)
{
    m_sheetPanel = new QFrame(page);
    m_sheetPanel->setObjectName(QStringLiteral("Panel66"));
    m_sheetPanel->setFrameShape(QFrame::Panel);
    m_sheetPanel->setAutoFillBackground(true);
    m_sheetPanel->setToolTip(QStringLiteral("Déplacer la fiche"));
    m_sheetPanel->setGeometry(1, 1, 560, 420);
    auto *v = new QVBoxLayout(m_sheetPanel);
    auto *top = new QHBoxLayout;
    auto *caption = new QLabel(QStringLiteral("Edition de la fiche contenue dans le presse-papier :"), m_sheetPanel);
    caption->setObjectName(QStringLiteral("Label66"));
    auto *close = imageButton(m_sheetPanel, "Image28", QStringLiteral("×"), QStringLiteral("Fermer"));
    top->addWidget(caption, 1);
    top->addWidget(close);
    v->addLayout(top);
    m_sheetText = new QPlainTextEdit(m_sheetPanel);
    m_sheetText->setObjectName(QStringLiteral("Memo1"));
    m_sheetText->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_sheetText->setAccessibleName(caption->text());
    caption->setBuddy(m_sheetText);
    v->addWidget(m_sheetText, 1);
    auto *save = new QPushButton(QStringLiteral("Saisie fiche"), m_sheetPanel);
    save->setObjectName(QStringLiteral("RbButton34"));
    v->addWidget(save, 0, Qt::AlignRight);
    // PanelDrag lets the user move the panel; show() puts it back at 1,1 the next time it opens.
    new PanelDrag(m_sheetPanel);
    // Each edit reaches the flow as the whole text; show() blocks this signal when it writes the
    // flow's text back.
    connect(m_sheetText, &QPlainTextEdit::textChanged, this, [this] { m_flow.setSheetText(m_sheetText->toPlainText()); });
    connect(close, &QToolButton::clicked, this, [this] { m_flow.closeSheetPanel(); });
    // Saving from this panel does not store the sheet: like the first arrow, it opens the name
    // panel with a proposal.
    connect(save, &QPushButton::clicked, this, [this] { m_flow.openNamePanelWithProposal(); });
}

void CapturePanels::buildNamePanel(QWidget *page)
{
    m_namePanel = new QFrame(page);
    m_namePanel->setObjectName(QStringLiteral("PanelNomProduit"));
    m_namePanel->setFrameShape(QFrame::Panel);
    m_namePanel->setAutoFillBackground(true);
    m_namePanel->setGeometry(10, 0, 560, 86);
    auto *v = new QVBoxLayout(m_namePanel);
    auto *caption = new QLabel(QStringLiteral("Edition/modification nom du produit"), m_namePanel);
    caption->setObjectName(QStringLiteral("LabelNomProduit"));
    v->addWidget(caption);
    auto *row = new QHBoxLayout;
    m_name = new QLineEdit(m_namePanel);
    m_name->setObjectName(QStringLiteral("Edit15"));
    m_name->setAccessibleName(caption->text());
    caption->setBuddy(m_name);
    auto *validate = imageButton(m_namePanel, "Image2", QStringLiteral("✓"), QStringLiteral("Valider le nom du produit"));
    auto *cancel = imageButton(m_namePanel, "Image22", QStringLiteral("✗"), QStringLiteral("Fermeture sans modification"));
    row->addWidget(m_name, 1);
    row->addWidget(validate);
    row->addWidget(cancel);
    v->addLayout(row);
    m_blinking = new QLabel(QStringLiteral("Modification nom du produit"), m_namePanel);
    m_blinking->setObjectName(QStringLiteral("Label70"));
    v->addWidget(m_blinking);
    m_name->installEventFilter(this);
    // textEdited fires only for the user's typing and not for show()'s setText, so the flow's name
    // is never echoed back into setName.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString &t) { m_flow.setName(t); });
    connect(validate, &QToolButton::clicked, this, [this] { m_flow.saveSheet(); });
    connect(cancel, &QToolButton::clicked, this, [this] { m_flow.cancelName(); });
}

void CapturePanels::show()
{
    const CaptureView &v = m_flow.view();
    // The text is written only when it differs, and with signals blocked, so textChanged does not
    // send the same text back to setSheetText.
    if (m_sheetText->toPlainText() != v.sheetText) {
        const QSignalBlocker block(m_sheetText);
        m_sheetText->setPlainText(v.sheetText);
    }
    // Compared first, so the box is only rewritten when the flow's name differs from what it
    // already holds.
    if (m_name->text() != v.name) m_name->setText(v.name);
    // The panel opens at the corner of the tab, wherever it was dragged while open before.
    if (v.sheetPanelShown && m_sheetPanel->isHidden()) m_sheetPanel->move(1, 1);
    m_sheetPanel->setVisible(v.sheetPanelShown);
    if (v.sheetPanelShown) m_sheetPanel->raise();
    m_namePanel->setVisible(v.namePanelShown);
    if (v.namePanelShown) m_namePanel->raise();
    m_sheetButton->setText(v.sheetButtonCaption);
    m_nameButton->setText(v.nameButtonCaption);
    m_nextToName->setVisible(v.nextToName);
    m_nextToCheck->setVisible(v.nextToCheck);
    m_soundOn->setChecked(v.soundKnown && v.soundOn);
    m_soundOff->setChecked(v.soundKnown && !v.soundOn);
}

void CapturePanels::stopBlinking()
{
    m_hideTimer->stop();
    m_showTimer->stop();
}

void CapturePanels::hidePanels()
{
    // The sheet panel is closed unconditionally, but cancelName runs only while the name panel is
    // open, so a closed name panel is never cancelled.
    m_flow.closeSheetPanel();
    if (m_flow.view().namePanelShown) m_flow.cancelName();
}

CapturePanels::~CapturePanels()
{
    // The page's boxes go after this object: their focus changes must not reach it.
    QObject::disconnect(qApp, nullptr, this, nullptr);
}

bool CapturePanels::eventFilter(QObject *watched, QEvent *event)
{
    // Return and Enter in the name box save the sheet, as the validate button does; all other keys
    // and objects pass through.
    if (watched == m_name && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            m_flow.saveSheet();
            return true; // the key goes no further
        }
    }
    return QObject::eventFilter(watched, event);
}

void CapturePanels::focusMoved(QWidget *old, QWidget *now)
{
    // A widget is inside a panel when it is the panel itself or one of its descendants; null, as
    // when focus leaves the application, is inside nothing.
    const auto inside = [](QWidget *w, QWidget *panel) { return w && (w == panel || panel->isAncestorOf(w)); };
    // The enter calls fire only when focus crosses into a panel, not on moves between boxes of the
    // same panel.
    if (inside(now, m_sheetPanel) && !inside(old, m_sheetPanel)) m_flow.enterSheetPanel();
    if (inside(now, m_namePanel) && !inside(old, m_namePanel)) m_flow.enterNamePanel();
    // Leaving the name panel stops the blinking; the label then stays shown, without blinking,
    // while the panel is still visible.
    if (inside(old, m_namePanel) && !inside(now, m_namePanel)) {
        stopBlinking();
        m_blinking->setVisible(m_namePanel->isVisible());
    }
}

} // namespace kerbo
