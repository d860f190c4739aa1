#pragma once
// The accounts windows open in the middle of the screen, not over whichever part of the main
// window holds the button that opened them.
#include <QScreen>
#include <QWidget>

namespace kerbo {

inline void centreOnScreen(QWidget *window)
{
    window->adjustSize();
    if (QScreen *screen = window->screen())
        window->move(screen->availableGeometry().center() - window->rect().center());
}

} // namespace kerbo
