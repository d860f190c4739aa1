/*
 * Shows and stores the user's community identity and asks for it when it is missing. IdentityPanel
 * keeps three boxes (pseudo, department, e-mail) in step with the Workspace's community fields.
 * showIdentity fills the boxes from the Workspace, and takeTyped copies them back without storing
 * anything. storeAll, the save button and a box losing focus pass the boxes to storePseudo,
 * storeDepartment and storeEmail. IdentityPrompts builds two hidden panels over the window, one
 * for the pseudo and one for the department, each confirmed by its OK button or by Enter. A
 * confirmed value is stored and also written into the panel's matching box.
 */
#include "IdentityPanel.h"

#include "community/Identity.h"
#include "workspace/Workspace.h"

#include <QEvent>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kerbo {

IdentityPanel::IdentityPanel(Workspace &ws, QWidget *parent) : QGroupBox(QStringLiteral("Vos coordonnées"), parent), m_ws(ws)
{
    setObjectName(QStringLiteral("PanelCoordonnees"));
    auto *layout = new QFormLayout(this);
    // Builds one labelled row. The buddy lets the label's shortcut and screen readers reach the
    // box. Installing this panel as the event filter is what lets eventFilter see each box lose
    // focus.
    auto box = [this, layout](const QString &caption, const QString &objectName, const QString &hint) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(objectName);
        edit->setToolTip(hint);
        auto *label = new QLabel(caption, this);
        label->setBuddy(edit);
        layout->addRow(label, edit);
        edit->installEventFilter(this);
        return edit;
    };
    m_pseudo = box(QStringLiteral("Pseudo :"), QStringLiteral("EditPseudo"), QStringLiteral("Caractères valides : lettres et chiffres."));
    m_dept = box(QStringLiteral("N° de département :"), QStringLiteral("EditDept"),
                 QStringLiteral("Indiquez votre numéro de département sur deux chiffres"));
    // Two characters at most, as the two-digit hint asks. The department prompt's input has the
    // same limit.
    m_dept->setMaxLength(2);
    m_email = box(QStringLiteral("Email (facultatif):"), QStringLiteral("EditEmail"), QString());
    m_save = new QPushButton(QStringLiteral("Enregistrer"), this);
    m_save->setObjectName(QStringLiteral("BoutonEnregistreCoordonnees"));
    m_save->setToolTip(QStringLiteral("Enregistre vos coordonnées"));
    layout->addRow(m_save);
    // The save button writes all three boxes. Leaving a box writes only its own field or fields,
    // through eventFilter.
    connect(m_save, &QPushButton::clicked, this, &IdentityPanel::storeAll);
}

void IdentityPanel::showIdentity()
{
    m_pseudo->setText(m_ws.community.pseudo);
    m_dept->setText(m_ws.community.dept);
    m_email->setText(m_ws.community.email);
}

void IdentityPanel::takeTyped()
{
    m_ws.community.pseudo = m_pseudo->text();
    m_ws.community.dept = m_dept->text();
    m_ws.community.email = m_email->text();
}

// The department box is overwritten with the text storeDepartment returns, so the box shows the
// value as stored rather than as typed.
void IdentityPanel::storeAll()
{
    storePseudo(m_ws, m_pseudo->text());
    m_dept->setText(storeDepartment(m_ws, m_dept->text()));
    storeEmail(m_ws, m_email->text());
}

bool IdentityPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut) {
        // Leaving the pseudo or the e-mail box stores the pseudo; leaving the department box
        // stores the department.
        if (watched == m_pseudo || watched == m_email) storePseudo(m_ws, m_pseudo->text());
        else if (watched == m_dept) m_dept->setText(storeDepartment(m_ws, m_dept->text()));
    }
    // The event still goes on to the base class. This filter only reacts to a box losing focus and
    // does not stop the event itself.
    return QGroupBox::eventFilter(watched, event);
}

// Parented to the window, so the prompts are deleted with it. Both frames are children of the
// window too, which lets them lie over its other widgets.
IdentityPrompts::IdentityPrompts(Workspace &ws, IdentityPanel &panel, QWidget *window)
    : QObject(window), m_ws(ws), m_panel(panel), m_window(window)
{
    // prompt sets m_pseudoInput and m_pseudoOk through its reference parameters, so they can be
    // used only after this call. The refusal label is then added under the input row and stays
    // hidden until a pseudo is refused.
    m_pseudoPrompt = prompt(QStringLiteral("PanelPseudo"), QStringLiteral("Saisissez votre pseudo :"), m_pseudoInput, m_pseudoOk);
    m_pseudoInput->setObjectName(QStringLiteral("EditSaisiePseudo"));
    m_pseudoInput->setToolTip(QStringLiteral("Saisissez un pseudo de trois lettres minimum"));
    m_pseudoRefused = new QLabel(QStringLiteral("Pseudo non valide !"), m_pseudoPrompt);
    m_pseudoRefused->setObjectName(QStringLiteral("LabelPseudoNonValide"));
    m_pseudoRefused->hide();
    m_pseudoPrompt->layout()->addWidget(m_pseudoRefused);
    m_deptPrompt = prompt(QStringLiteral("PanelDept"), QStringLiteral("Saisissez votre numéro de département :"), m_deptInput, m_deptOk);
    m_deptInput->setObjectName(QStringLiteral("EditSaisieDept"));
    m_deptInput->setMaxLength(2);
    connect(m_pseudoOk, &QToolButton::clicked, this, &IdentityPrompts::validatePseudo);
    connect(m_pseudoInput, &QLineEdit::returnPressed, this, &IdentityPrompts::validatePseudo);
    connect(m_deptOk, &QToolButton::clicked, this, &IdentityPrompts::validateDepartment);
    connect(m_deptInput, &QLineEdit::returnPressed, this, &IdentityPrompts::validateDepartment);
}

// Returns a hidden raised panel holding a caption, a line edit and an OK button named objectName
// plus "Valider". The edit and the button are handed back through the two references.
QFrame *IdentityPrompts::prompt(const QString &objectName, const QString &caption, QLineEdit *&input, QToolButton *&ok)
{
    auto *frame = new QFrame(m_window);
    frame->setObjectName(objectName);
    frame->setFrameShape(QFrame::Panel);
    frame->setFrameShadow(QFrame::Raised);
    // Filling its background makes the panel opaque over the widgets beneath it.
    frame->setAutoFillBackground(true);
    auto *label = new QLabel(caption, frame);
    input = new QLineEdit(frame);
    label->setBuddy(input);
    ok = new QToolButton(frame);
    ok->setObjectName(objectName + QStringLiteral("Valider"));
    ok->setText(QStringLiteral("OK"));
    ok->setToolTip(QStringLiteral("Valider"));
    auto *row = new QHBoxLayout;
    row->addWidget(input);
    row->addWidget(ok);
    auto *layout = new QVBoxLayout(frame);
    layout->addWidget(label);
    layout->addLayout(row);
    frame->hide();
    return frame;
}

// Sizes the prompt to its contents, then centres it horizontally and raises it above its siblings
// before showing it.
void IdentityPrompts::place(QFrame *prompt)
{
    prompt->adjustSize();
    // Both prompts at once: the department's under the pseudo's.
    QFrame *other = prompt == m_pseudoPrompt ? m_deptPrompt : m_pseudoPrompt;
    // The department prompt goes 8 pixels under a visible pseudo prompt: a pseudo prompt whose
    // bottom is at 380 puts it at 388. In every other case a prompt's top is 306, including the
    // pseudo prompt while the department prompt is open.
    const int top = other->isVisible() && prompt == m_deptPrompt ? other->geometry().bottom() + 8 : 306;
    // For a window 800 wide and a prompt 300 wide, x is (800 − 300) / 2 = 250. A prompt wider than
    // the window is clamped to x = 0.
    prompt->move(qMax(0, (m_window->width() - prompt->width()) / 2), top);
    prompt->raise();
    prompt->show();
}

void IdentityPrompts::askPseudo()
{
    // Clears an earlier refusal. The input keeps its previous text, unlike the department input,
    // which askDepartment clears.
    m_pseudoRefused->hide();
    place(m_pseudoPrompt);
    m_pseudoInput->setFocus();
}

void IdentityPrompts::askDepartment()
{
    m_deptInput->clear();
    place(m_deptPrompt);
    m_deptInput->setFocus();
}

void IdentityPrompts::validatePseudo()
{
    const QString pseudo = m_pseudoInput->text();
    // The only check made here is length: "ab" shows "Pseudo non valide !" and leaves the prompt
    // open for another try.
    if (pseudo.size() < 3) {
        m_pseudoRefused->show();
        return;
    }
    storePseudo(m_ws, pseudo);
    // The panel's pseudo box mirrors what was just stored, so a later storeAll or focus-out writes
    // the same pseudo.
    m_panel.pseudoBox()->setText(pseudo);
    m_pseudoPrompt->hide();
}

void IdentityPrompts::validateDepartment()
{
    // Any text, even an empty one, is handed to storeDepartment and the prompt closes. The panel's
    // box shows what storeDepartment returns.
    m_panel.departmentBox()->setText(storeDepartment(m_ws, m_deptInput->text()));
    m_deptPrompt->hide();
}

} // namespace kerbo
