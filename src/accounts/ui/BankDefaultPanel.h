#pragma once
// The "Banque " panel of the "Utilitaires" tab: the default bank document ("RIB" or "RIP")
// that capture asks to enclose, stored only by its save button.
#include <QGroupBox>

class QRadioButton;

namespace kerbo {

class Workspace;

class BankDefaultPanel : public QGroupBox {
    Q_OBJECT
public:
    explicit BankDefaultPanel(Workspace &ws, QWidget *parent = nullptr);

    // Selects the button of the value loaded at start (Workspace::ribParDefaut): "RIB" when it
    // is exactly "RIB", otherwise "RIP". Call it once the start-up has read params/ribsav.txt.
    void showLoadedChoice();

private:
    void storeChoice();

    Workspace &m_ws;
    QRadioButton *m_rib;
    QRadioButton *m_rip;
};

} // namespace kerbo
