#pragma once
// What a test cannot do for real: each seam has one production class (ui layer) and one double
// (Doubles.h). Logic objects receive them by reference through Services.
#include "PdfFile.h"

#include <QDate>
#include <QDateTime>
#include <QImage>
#include <QPageLayout>
#include <QString>
#include <QStringList>
#include <functional>

class QPainter;
class QPagedPaintDevice;

namespace kerbo {

class Dialogs {
public:
    enum class Icon { Information, Warning, Error };
    virtual ~Dialogs() = default;
    // A modal box with an OK button; the text is always shown as plain text.
    virtual void message(const QString &title, const QString &text, Icon icon = Icon::Information) = 0;
    // Yes/No question; true for Yes.
    virtual bool question(const QString &title, const QString &text) = 0;
    // Choosers return an empty text when cancelled.
    virtual QString openFile(const QString &title, const QString &folder, const QString &filter) = 0;
    virtual QString saveFile(const QString &title, const QString &folder, const QString &filter) = 0;
    virtual QString chooseFolder(const QString &title, const QString &folder) = 0;
    // One item of a list (`current` preselected); its position, or -1 when cancelled.
    virtual int chooseItem(const QString &title, const QString &label, const QStringList &items, int current = 0) = 0;
    // The error that ends an action (the table engine's message, a failed creation...).
    void error(const QString &text) { message(QStringLiteral("Kerbo"), text, Icon::Error); }
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDate today() const = 0;
    virtual QDateTime now() const = 0;
};

class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual QString text() const = 0;
    virtual void setText(const QString &text) = 0;
    virtual QImage image() const = 0;
    virtual void setImage(const QImage &image) = 0;
    virtual void clear() = 0;
};

class Desktop {
public:
    virtual ~Desktop() = default;
    // Opens an address in the default browser or a file with its program; false on failure.
    virtual bool openUrl(const QString &address) = 0;
    virtual bool openFile(const QString &path) = 0;
    // Starts a program detached, in the given working folder; false when it cannot start.
    virtual bool startProgram(const QString &program, const QStringList &arguments, const QString &workingFolder) = 0;
};

// What the user is told when a direct print found no printer to print on.
inline const QString kNoPrinterMessage = QStringLiteral("Aucune imprimante n'est disponible : rien n'a été imprimé.");

class Printer {
public:
    // Draws every page; call device.newPage() between pages.
    using Render = std::function<void(QPainter &painter, QPagedPaintDevice &device)>;
    using Orientation = QPageLayout::Orientation;
    virtual ~Printer() = default;
    // Each job's pages are turned as `orientation` says (the vertical envelope prints landscape);
    // the paper and margins stay those of the page set-up. An overriding printer repeats the
    // portrait default so that callers through either type get the same page.
    // Straight to the default printer, no dialog; false when nothing was printed (no printer).
    virtual bool print(const QString &jobName, const Render &render, Orientation orientation = QPageLayout::Portrait) = 0;
    // Print preview from which the user may print; true when the user printed from it, false
    // when it was closed without printing. It draws the pages again on every zoom and print:
    // `render` works on values read before the call.
    virtual bool preview(const QString &title, const Render &render, Orientation orientation = QPageLayout::Portrait) = 0;
    // The print dialog first (printer, copies, pages); false when it was cancelled or nothing
    // was printed. A printer that has no dialogs prints as print() does.
    virtual bool printWithDialog(const QString &jobName, const Render &render,
                                 Orientation orientation = QPageLayout::Portrait)
    {
        return print(jobName, render, orientation);
    }
    // The page set-up dialog; what it sets is kept for the following prints.
    virtual void pageSetup() {}
    // The PDF writer: the pages drawn into a file of portrait A4 pages rather than on paper,
    // replaced atomically; false, with the reason in `error`, when it cannot be written.
    virtual bool writePdf(const QString &path, const QString &title, const Render &render, QString *error = nullptr)
    {
        return writePdfFile(path, title, render, QPageLayout::Portrait, error);
    }
};

class Sound {
public:
    virtual ~Sound() = default;
    virtual void play(const QString &wavPath) = 0;
    virtual void beep() = 0;
};

struct Services {
    Dialogs &dialogs;
    Clock &clock;
    Clipboard &clipboard;
    Desktop &desktop;
    Printer &printer;
    Sound &sound;
};

} // namespace kerbo
