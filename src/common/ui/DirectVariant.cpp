#include "DirectVariant.h"

#include <QAbstractButton>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace kerbo {

DirectVariant::DirectVariant(QAbstractButton *button, std::function<void(bool)> setDirect)
    : QObject(button), m_setDirect(std::move(setDirect))
{
    button->installEventFilter(this);
    // Connected at construction: made before the owner connects its own handler, this one runs first.
    connect(button, &QAbstractButton::clicked, this, [this] {
        // The owner's handlers run after this one; the choice is told now and forgotten after.
        m_setDirect(m_controlPressed || m_controlAtClick);
        m_controlPressed = false;
        m_controlAtClick = false;
    });
}

bool DirectVariant::eventFilter(QObject *watched, QEvent *event)
{
    Q_UNUSED(watched);
    switch (event->type()) {
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Control) m_controlPressed = true;
        break;
    case QEvent::FocusOut:
        // The button's own menu takes the focus for a moment; that does not leave the button.
        if (static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason && m_controlPressed) {
            m_controlPressed = false;
            m_setDirect(false);
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        m_controlAtClick = (static_cast<QMouseEvent *>(event)->modifiers() & Qt::ControlModifier) != 0;
        break;
    default:
        break;
    }
    return false;
}

} // namespace kerbo
