#pragma once
// "Numériser les courriers": choose a scanner, scan a page, look at it, print it or save it.
#include "scanning/ScanSession.h"

#include <QDialog>

class QLabel;
class QProgressDialog;
class QPushButton;

namespace kerbo {

class ScanWindow : public QDialog {
    Q_OBJECT
public:
    explicit ScanWindow(Workspace &ws, QWidget *parent = nullptr);

    ScanSession &session() { return m_session; }

    // Shown empty, its save dialog proposing the current claim's name.
    void prepare();
    void showModal();

    void selectSource();
    void scanPage();
    void printPage();
    void savePage();

protected:
    void reject() override;

private:
    void showPicture();
    void scanEnded();
    void setButtonsEnabled(bool enabled);

    ScanSession m_session;
    QLabel *m_picture;
    QPushButton *m_source, *m_scan, *m_print, *m_save, *m_quit;
    QProgressDialog *m_progress = nullptr;
};

} // namespace kerbo
