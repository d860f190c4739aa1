#pragma once
// "Photocopies des courriers" on the "Utilitaires" tab: the scanning window, and the pictures
// already saved.
#include <QGroupBox>

namespace kerbo {

class ScanWindow;
class Workspace;

class ScanPanel : public QGroupBox {
    Q_OBJECT
public:
    explicit ScanPanel(Workspace &ws, QWidget *parent = nullptr);

    ScanWindow &window() { return *m_window; }

    // "Numérisation des courriers"
    void openScanner();
    // "Voir courriers scannés"
    void viewScans();

private:
    Workspace &m_ws;
    ScanWindow *m_window;
};

} // namespace kerbo
