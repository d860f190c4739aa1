/*
 * Three group boxes for the letters' utilities, each holding the workspace by reference and
 * reaching its settings, dialogs and sites through it. The stamp price box is refilled from the
 * settings each time the panel is shown. Its validate button stays disabled until the user presses
 * the mouse in the box or edits its text; a refused value keeps the button enabled and puts the
 * focus back in the box. Viewing hands the chosen file to the letter editor passed in before
 * showing it modally, and tracking writes back into the number box whatever the tracking helper
 * returns.
 */
#include "LetterUtilityPanels.h"

#include "common/Titles.h"
#include "letters/LetterComposition.h"
#include "letters/ui/LetterEditor.h"
#include "workspace/Workspace.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace kerbo {

StampPricePanel::StampPricePanel(Workspace &ws, QWidget *parent)
    : QGroupBox(QStringLiteral("Valeur timbre"), parent), m_ws(ws), m_box(new QLineEdit(this)),
      m_validate(new QPushButton(QStringLiteral("  Valider"), this))
{
    setObjectName(QStringLiteral("PanelTimbre"));
    m_box->setObjectName(QStringLiteral("MaskEditTimbre"));
    m_box->setAccessibleName(title());
    // kStampMask limits what can be typed; the text is still checked by storeStampPrice when
    // validated.
    m_box->setInputMask(kStampMask);
    // The filter watches the box's mouse presses, which enable the validate button (see
    // eventFilter).
    m_box->installEventFilter(this);
    m_validate->setObjectName(QStringLiteral("BitBtnTimbre"));
    // Starts disabled: only a mouse press in the box or a typed edit turns it on.
    m_validate->setEnabled(false);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_box);
    layout->addWidget(m_validate);
    layout->addStretch();
    // Typing counts as clicking in the box: the price can be changed without a mouse.
    connect(m_box, &QLineEdit::textEdited, m_validate, [this] { m_validate->setEnabled(true); });
    connect(m_validate, &QPushButton::clicked, this, &StampPricePanel::writeStampPrice);
}

void StampPricePanel::stampPrice() { m_box->setText(kerbo::stampPrice(m_ws.settings())); }

void StampPricePanel::showEvent(QShowEvent *event)
{
    QGroupBox::showEvent(event);
    // Reloaded after the base handler on every show, so a price typed but never validated is
    // replaced by the stored one when the panel comes back.
    stampPrice();
}

bool StampPricePanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_box && event->type() == QEvent::MouseButtonPress) m_validate->setEnabled(true);
    // The press is only observed; the result is left to the base class, so the box still receives
    // the click.
    return QGroupBox::eventFilter(watched, event);
}

void StampPricePanel::writeStampPrice()
{
    // storeStampPrice returns an empty string when it accepted the text, otherwise the message to
    // show.
    const QString refused = storeStampPrice(m_ws.settings(), m_box->text());
    if (!refused.isEmpty()) {
        m_ws.services().dialogs.message(title::Warning, refused, Dialogs::Icon::Warning);
        m_box->setFocus();
        return;
    }
    // Disabled again only on success; after a refusal it stays enabled so the corrected value can
    // be validated at once.
    m_validate->setEnabled(false);
}

LetterViewPanel::LetterViewPanel(Workspace &ws, LetterEditor &editor, QWidget *parent)
    : QGroupBox(QStringLiteral("Courriers"), parent), m_ws(ws), m_editor(editor), m_viewing(ws.workDir())
{
    setObjectName(QStringLiteral("PanelCourriers"));
    auto *view = new QPushButton(QStringLiteral("Voir courriers"), this);
    view->setObjectName(QStringLiteral("BitBtn24"));
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(view);
    layout->addStretch();
    connect(view, &QPushButton::clicked, this, &LetterViewPanel::viewLetter);
}

void LetterViewPanel::viewLetter()
{
    // An empty path means no file was chosen, and nothing is opened.
    const QString path = m_viewing.choose(m_ws.services().dialogs);
    if (path.isEmpty()) return;
    // The chosen file becomes the save name: a viewed letter is only ever saved onto itself.
    if (!m_editor.prepareFile(m_viewing.lettersFolder(), path)) return; // the editor has said why
    m_editor.showModal(); // what happened in it records nothing: the letter was already sent
    // Reached only after the editor has closed, and never when the file could not be loaded.
    m_viewing.viewed();
}

PostalTrackingPanel::PostalTrackingPanel(Workspace &ws, QWidget *parent)
    : QGroupBox(QStringLiteral("Suivi du courrier"), parent), m_ws(ws), m_number(new QLineEdit(kTrackingStart, this))
{
    setObjectName(QStringLiteral("PanelSuivi"));
    m_number->setObjectName(QStringLiteral("EditSuivi"));
    m_number->setAccessibleName(title());
    m_number->setMaxLength(kTrackingLength);
    m_number->setToolTip(kTrackingHelp);
    auto *show = new QPushButton(QStringLiteral("Voir suivi"), this);
    show->setObjectName(QStringLiteral("BitBtn14"));
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_number);
    layout->addWidget(show);
    layout->addStretch();
    connect(show, &QPushButton::clicked, this, &PostalTrackingPanel::openTracking);
}

void PostalTrackingPanel::openTracking()
{
    // The box takes whatever showTracking returns, which replaces the typed number.
    m_number->setText(showTracking(m_ws.services(), m_ws.sites.postalTracking, m_number->text()));
}

} // namespace kerbo
