#include "PanelDrag.h"

#include <QMouseEvent>
#include <QWidget>

namespace kerbo {

PanelDrag::PanelDrag(QWidget *panel) : QObject(panel), m_panel(panel)
{
    panel->installEventFilter(this);
}

bool PanelDrag::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_panel) return false;
    // Only mouse events are mouse events: the cast comes after the type is known.
    const auto at = [event] { return static_cast<QMouseEvent *>(event)->position().toPoint(); };
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        m_dragging = true;
        m_dragFrom = at();
        return true;
    case QEvent::MouseMove:
        if (m_dragging) m_panel->move(m_panel->pos() + at() - m_dragFrom);
        return m_dragging;
    case QEvent::MouseButtonRelease:
        m_dragging = false;
        return true;
    default:
        return false;
    }
}

} // namespace kerbo
