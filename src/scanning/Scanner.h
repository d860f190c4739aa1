#pragma once
// The scanner, through SANE: the devices it finds, and one page acquired from one of them. The
// page is scanned in colour at 150 dpi when the device offers it (the nearest resolution it
// offers otherwise), then with whatever further settings the caller gives. SANE serves one
// caller at a time: these functions may run in any thread and wait for one another.
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QVariant>
#include <atomic>
#include <functional>

namespace kerbo::scan {

struct Device {
    QString name;  // what SANE opens it by ("test:0", "genesys:libusb:001:004" ...)
    QString label; // maker, model and name, for the user
};

struct DeviceList {
    QList<Device> devices;
    QString error; // the user's message when SANE could not be asked; empty otherwise
};

// A SANE option by name, set after the colour mode and resolution: a bool, a whole number, a
// decimal (fixed-point options) or a text, as the option's type says.
struct Setting {
    QByteArray option;
    QVariant value;
};

struct ScanRequest {
    QString device;          // empty: the first device found
    QList<Setting> settings; // in this order
};

struct ScanOutcome {
    QImage image;           // null unless the page arrived whole
    QString error;          // the user's message: "Erreur du scanner : " and why
    bool cancelled = false; // stopped by the caller: no picture, nothing to say
};

inline constexpr int kPreferredDpi = 150;

// The message of every scanner failure.
QString scannerError(const QString &why);
// A SANE status in words (SANE's own texts are English): "bourrage du chargeur de documents" …
QString statusText(int saneStatus);

DeviceList listDevices();

// Progress in percent, or -1 while the page's height is unknown; called from the scanning thread.
using Progress = std::function<void(int percent)>;

// Acquires one page. `cancel` is read between reads: once set, the device is told to stop and the
// outcome says cancelled.
ScanOutcome scanPage(const ScanRequest &request, const std::atomic<bool> &cancel, const Progress &progress = {});

} // namespace kerbo::scan
