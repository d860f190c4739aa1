#pragma once
// Enter (or Return) in a box runs an action and the key goes no further, as the search boxes
// of the sheet lists want.
#include <QKeyEvent>
#include <QObject>
#include <functional>

namespace kerbo {

class EnterKey : public QObject {
public:
    static void on(QObject *box, std::function<void()> run) { box->installEventFilter(new EnterKey(box, std::move(run))); }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
        m_run();
        return true;
    }

private:
    EnterKey(QObject *parent, std::function<void()> run) : QObject(parent), m_run(std::move(run)) {}
    std::function<void()> m_run;
};

} // namespace kerbo
