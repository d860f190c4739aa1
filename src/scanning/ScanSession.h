#pragma once
// The scanning window's work ("Numériser les courriers"): the chosen source, one page scanned
// in a thread of its own while the window stays alive, the picture held until it is printed or
// saved under scans/.
#include "Scanner.h"

#include <QImage>
#include <QObject>
#include <memory>

class QThread;

namespace kerbo {

class Workspace;

class ScanSession : public QObject {
    Q_OBJECT
public:
    explicit ScanSession(Workspace &ws, QObject *parent = nullptr);
    ~ScanSession() override; // a scan under way is stopped and waited for

    // The window opens: the save dialog will propose the current claim's name.
    void begin();
    QString proposedName() const { return m_proposedName; }

    // "Sélectionner source": the user picks among the devices found; the choice is kept for the
    // following scans. With none chosen, scans use the first device found. The window looks for
    // the devices itself (under a busy cursor) and hands them to chooseSource().
    void selectSource() { chooseSource(scan::listDevices()); }
    void chooseSource(const scan::DeviceList &found);
    QString source() const { return m_source; }
    void setSource(const QString &device) { m_source = device; }

    // Given to the device after colour and resolution, for every scan.
    void setExtraSettings(const QList<scan::Setting> &settings) { m_extra = settings; }

    // "Numériser en A4": starts a scan unless one is under way; scanFinished() follows. A failure
    // is shown ("Erreur du scanner : …") and leaves the picture as it was.
    void startScan();
    void cancelScan();
    bool scanning() const { return m_thread != nullptr; }

    bool hasPicture() const { return !m_picture.isNull(); }
    QImage picture() const { return m_picture; }

    // "Imprimer": the picture on one page, or the warning that there is none.
    void printPicture();
    // "Enregistrer": true when the window may close (saved, or the save dialog cancelled); a
    // failed write is shown and keeps the picture for another try.
    bool savePicture();

signals:
    void progress(int percent); // -1 while the page's height is unknown
    void scanFinished();
    void pictureChanged();

private:
    struct Job;
    void finishScan();

    Workspace &m_ws;
    QString m_proposedName;
    QString m_source;
    QList<scan::Setting> m_extra;
    QImage m_picture;
    QThread *m_thread = nullptr;
    std::shared_ptr<Job> m_job;
};

} // namespace kerbo
