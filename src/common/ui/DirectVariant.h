#pragma once
// Buttons with a direct variant (print without the editor or the preview, generate without the
// window): the variant is chosen by Control held while the button is clicked, whether or not the
// button had the focus, or by Control pressed while the button has the focus, kept until the next
// click or until the focus leaves the button.
#include <QObject>
#include <functional>

class QAbstractButton;

namespace kerbo {

class DirectVariant : public QObject {
    Q_OBJECT
public:
    // Watches `button` (and is owned by it); make it before connecting the button's clicked
    // handlers, so that it runs first. `setDirect` is told before each click whether that
    // click is the direct variant, and whenever a pressed Control is dropped by a focus change.
    DirectVariant(QAbstractButton *button, std::function<void(bool)> setDirect);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void(bool)> m_setDirect;
    bool m_controlPressed = false; // Control pressed while focused, kept until the click
    bool m_controlAtClick = false; // Control held at the mouse press or release of this click
};

} // namespace kerbo
