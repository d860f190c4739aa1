#pragma once
// The capture controls of the Web tab: the capture button and its sound menu, the sheet-text
// panel, the product-name panel with its blinking label, and the next-step arrows. They show the
// capture flow's state and hand back what the user types; the flow does the work.
#include <QObject>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QToolButton;
class QWidget;

namespace kerbo {

class CaptureFlow;

class CapturePanels : public QObject {
    Q_OBJECT
public:
    // The controls are made children of `page` (the Web tab).
    CapturePanels(CaptureFlow &flow, QWidget *page);
    ~CapturePanels() override;

    QPushButton *captureButton() const { return m_capture; }
    QPushButton *nameButton() const { return m_nameButton; }
    QFrame *sheetPanel() const { return m_sheetPanel; }
    QFrame *namePanel() const { return m_namePanel; }
    // Leaving the Web tab: both panels close.
    void hidePanels();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildSheetPanel(QWidget *page);
    void buildNamePanel(QWidget *page);
    void show();
    void focusMoved(QWidget *old, QWidget *now);
    void stopBlinking();

    CaptureFlow &m_flow;
    // The name panel's label blinks: hidden by "Timer4", shown again by "Timer5".
    QTimer *m_hideTimer = nullptr;
    QTimer *m_showTimer = nullptr;
    QPushButton *m_capture = nullptr;
    QAction *m_soundOn = nullptr;
    QAction *m_soundOff = nullptr;
    QPushButton *m_sheetButton = nullptr; // RbButton31
    QToolButton *m_nextToName = nullptr;  // RbButton42
    QToolButton *m_nextToCheck = nullptr; // RbButton43
    QFrame *m_sheetPanel = nullptr;       // Panel66
    QPlainTextEdit *m_sheetText = nullptr;
    QFrame *m_namePanel = nullptr; // PanelNomProduit
    QLineEdit *m_name = nullptr;
    QLabel *m_blinking = nullptr;
    QPushButton *m_nameButton = nullptr;
};

} // namespace kerbo
