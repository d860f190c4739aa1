/*
 * A modal dialog wrapped around a ScanSession: each button calls into the session, and the
 * session's signals redraw the picture, feed the progress dialog and end the scan. The progress
 * dialog exists only between scanPage and the session's scanFinished, and its Cancel reaches
 * cancelScan. While a scan runs, every button is disabled; Print and Save also need a picture.
 */
#include "ScanWindow.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QVBoxLayout>

namespace kerbo {

ScanWindow::ScanWindow(Workspace &ws, QWidget *parent) : QDialog(parent), m_session(ws)
{
    setObjectName(QStringLiteral("TForm20"));
    setWindowTitle(QStringLiteral("Numériser les courriers"));
    auto *buttons = new QVBoxLayout;
    auto button = [&](const char *caption, const char *name) {
        auto *b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QLatin1String(name));
        // Push buttons in a dialog are auto-default, so Enter would otherwise press one of them.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    m_source = button("Sélectionner source", "BoutonSource");
    m_scan = button("Numériser en A4", "BoutonNumeriser");
    m_print = button("Imprimer", "BoutonImprimer");
    m_save = button("Enregistrer", "BoutonEnregistrer");
    m_quit = button("Quitter", "BoutonQuitter");
    buttons->addStretch();

    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("ImageScan"));
    m_picture->setAccessibleName(QStringLiteral("Document scanné"));
    m_picture->setScaledContents(true); // the page fills the area, as it came
    m_picture->setMinimumSize(420, 525);
    m_picture->setFrameShape(QFrame::StyledPanel);

    auto *layout = new QHBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_picture, 1);

    connect(m_source, &QPushButton::clicked, this, &ScanWindow::selectSource);
    connect(m_scan, &QPushButton::clicked, this, &ScanWindow::scanPage);
    connect(m_print, &QPushButton::clicked, this, &ScanWindow::printPage);
    connect(m_save, &QPushButton::clicked, this, &ScanWindow::savePage);
    connect(m_quit, &QPushButton::clicked, this, &ScanWindow::reject);
    connect(&m_session, &ScanSession::pictureChanged, this, &ScanWindow::showPicture);
    connect(&m_session, &ScanSession::scanFinished, this, &ScanWindow::scanEnded);
    connect(&m_session, &ScanSession::progress, this, [this](int percent) {
        // Progress that arrives while no dialog is open, before scanPage or after scanEnded
        // deleted it, is dropped.
        if (!m_progress) return;
        if (percent < 0) m_progress->setRange(0, 0); // a hand-held scanner: the height comes last
        else m_progress->setValue(percent);
    });
}

void ScanWindow::prepare()
{
    m_session.begin();
    // If the session still reports a scan running when the window is shown again, the buttons stay
    // disabled until it ends.
    setButtonsEnabled(!m_session.scanning());
}

void ScanWindow::showModal()
{
    prepare();
    exec();
}

void ScanWindow::selectSource()
{
    // listDevices blocks this thread while SANE is asked, so a wait cursor shows that the window
    // is busy.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const scan::DeviceList found = scan::listDevices();
    QApplication::restoreOverrideCursor();
    m_session.chooseSource(found);
}

void ScanWindow::scanPage()
{
    // A second click cannot start a second scan on top of the first.
    if (m_session.scanning()) return;
    setButtonsEnabled(false);
    // The range 0 to 100 matches the percentages the session reports.
    m_progress = new QProgressDialog(QStringLiteral("Numérisation en cours..."), QStringLiteral("Annuler"), 0, 100, this);
    m_progress->setObjectName(QStringLiteral("ProgressNumerisation"));
    m_progress->setWindowTitle(windowTitle());
    m_progress->setWindowModality(Qt::WindowModal);
    // With these two off, reaching 100 neither hides nor resets the dialog: only scanEnded removes
    // it.
    m_progress->setAutoClose(false);
    m_progress->setAutoReset(false);
    // A minimum duration of 0 together with setValue(0) below shows the dialog at once.
    m_progress->setMinimumDuration(0);
    connect(m_progress, &QProgressDialog::canceled, &m_session, &ScanSession::cancelScan);
    m_progress->setValue(0);
    m_session.startScan();
}

void ScanWindow::scanEnded()
{
    // Setting the pointer back to null makes the progress handler ignore any late report.
    delete m_progress;
    m_progress = nullptr;
    setButtonsEnabled(true);
}

void ScanWindow::showPicture()
{
    // With no picture, an empty pixmap clears the last page shown.
    m_picture->setPixmap(m_session.hasPicture() ? QPixmap::fromImage(m_session.picture()) : QPixmap());
    setButtonsEnabled(!m_session.scanning());
}

void ScanWindow::setButtonsEnabled(bool enabled)
{
    m_source->setEnabled(enabled);
    m_scan->setEnabled(enabled);
    m_quit->setEnabled(enabled);
    m_print->setEnabled(enabled && m_session.hasPicture());
    m_save->setEnabled(enabled && m_session.hasPicture());
}

void ScanWindow::printPage()
{
    m_session.printPicture();
    accept(); // printed or not, the window has done its work
}

void ScanWindow::savePage()
{
    // When saving fails or is declined, the window stays open so the page is not lost.
    if (m_session.savePicture()) accept();
}

void ScanWindow::reject()
{
    // Closed while scanning (the program is ending): the device is told to stop.
    m_session.cancelScan();
    QDialog::reject();
}

} // namespace kerbo
