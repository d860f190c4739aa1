/*
 * Builds the "Photocopies des courriers" group box with two stacked buttons: one opens the panel's
 * own scanning window, the other shows the letters already saved for the workspace. The window is
 * made once in the constructor, parented to the panel, and reused each time it is opened.
 */
#include "ScanPanel.h"

#include "ScanWindow.h"
#include "scanning/ScannedPicture.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace kerbo {

ScanPanel::ScanPanel(Workspace &ws, QWidget *parent)
    : QGroupBox(QStringLiteral("Photocopies des courriers"), parent), m_ws(ws), m_window(new ScanWindow(ws, this))
{
    setObjectName(QStringLiteral("PanelPhotocopies"));
    auto *scan = new QPushButton(QStringLiteral("Numérisation des courriers"), this);
    scan->setObjectName(QStringLiteral("BitBtn13"));
    auto *view = new QPushButton(QStringLiteral("Voir courriers scannés"), this);
    view->setObjectName(QStringLiteral("BitBtn40"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(scan);
    layout->addWidget(view);
    connect(scan, &QPushButton::clicked, this, &ScanPanel::openScanner);
    connect(view, &QPushButton::clicked, this, &ScanPanel::viewScans);
}

// showModal prepares the window afresh before each run, so every opening starts from the session's
// current state.
void ScanPanel::openScanner() { m_window->showModal(); }

void ScanPanel::viewScans() { viewScannedLetters(m_ws); }

} // namespace kerbo
