#pragma once
// Test doubles of the seams: scripted answers in, a log of what was shown out.
#include "Seams.h"

#include <QList>
#include <QQueue>
#include <QVariant>

namespace kerbo {

class FakeDialogs : public Dialogs {
public:
    struct Entry {
        QString kind; // "message", "question", "openFile", "saveFile", "chooseFolder", "chooseItem"
        QString title;
        QString text;
        Icon icon = Icon::Information;
        QStringList items; // what a chooser offered: its folder and filter, or the list of items
    };

    void message(const QString &title, const QString &text, Icon icon) override;
    bool question(const QString &title, const QString &text) override;
    QString openFile(const QString &title, const QString &folder, const QString &filter) override;
    QString saveFile(const QString &title, const QString &folder, const QString &filter) override;
    QString chooseFolder(const QString &title, const QString &folder) override;
    int chooseItem(const QString &title, const QString &label, const QStringList &items, int current) override;

    // Answers are taken in order; a question with no scripted answer gets No, a chooser "" (an
    // item chooser: cancelled).
    void answer(bool yes) { m_answers.enqueue(yes); }
    void answerPath(const QString &path) { m_answers.enqueue(path); }
    void answerItem(int position) { m_answers.enqueue(position); }

    const QList<Entry> &log() const { return m_log; }
    QStringList texts() const;
    bool shown(const QString &text) const { return texts().contains(text); }
    Entry last() const { return m_log.isEmpty() ? Entry{} : m_log.last(); }
    void clear() { m_log.clear(); m_answers.clear(); }

private:
    QVariant next();
    QList<Entry> m_log;
    QQueue<QVariant> m_answers;
};

class FakeClock : public Clock {
public:
    explicit FakeClock(QDateTime now = QDateTime(QDate(2026, 12, 13), QTime(10, 0))) : m_now(std::move(now)) {}
    QDate today() const override { return m_now.date(); }
    QDateTime now() const override { return m_now; }
    void set(const QDateTime &now) { m_now = now; }

private:
    QDateTime m_now;
};

class FakeClipboard : public Clipboard {
public:
    QString text() const override { return m_text; }
    void setText(const QString &text) override { m_text = text; }
    QImage image() const override { return m_image; }
    void setImage(const QImage &image) override { m_image = image; }
    void clear() override { m_text.clear(); m_image = QImage(); ++clears; }
    int clears = 0;

private:
    QString m_text;
    QImage m_image;
};

class FakeDesktop : public Desktop {
public:
    struct Start { QString program; QStringList arguments; QString folder; };
    bool openUrl(const QString &address) override { urls << address; return true; }
    bool openFile(const QString &path) override { files << path; return true; }
    // Records the start; succeeds only when the program file exists, like a real start.
    bool startProgram(const QString &program, const QStringList &arguments, const QString &workingFolder) override;
    QStringList urls, files;
    QList<Start> starts;
};

// Prints every job to a numbered PDF file in a folder.
class PdfPrinter : public Printer {
public:
    explicit PdfPrinter(QString folder) : m_folder(std::move(folder)) {}
    bool print(const QString &jobName, const Render &render, Orientation orientation = QPageLayout::Portrait) override;
    // Writes what the preview shows; the user prints from it unless a close was scripted.
    bool preview(const QString &title, const Render &render, Orientation orientation = QPageLayout::Portrait) override;
    // Prints like print(), unless a cancel was scripted: then nothing is written.
    bool printWithDialog(const QString &jobName, const Render &render,
                         Orientation orientation = QPageLayout::Portrait) override;
    void pageSetup() override { ++pageSetups; }
    QStringList outputs; // paths of the PDF files written, in order
    QStringList jobs;    // their job names or preview titles
    QList<bool> printed; // per job: true when printed directly, false when previewed
    QList<bool> throughDialog; // per job: true when the print dialog was shown first
    QList<Orientation> orientations; // per job: how its A4 pages were turned
    bool cancelNextDialog = false; // the next print dialog is cancelled (then cleared)
    bool failNextPrint = false;    // the next direct print produces nothing (then cleared)
    bool closeNextPreview = false; // the next preview is closed without printing (then cleared)
    int printDialogs = 0; // print dialogs shown, cancelled ones included
    int pageSetups = 0;

private:
    QString write(const QString &name, const Render &render, Orientation orientation);
    QString m_folder;
};

class FakeSound : public Sound {
public:
    void play(const QString &wavPath) override { played << wavPath; }
    void beep() override { ++beeps; }
    QStringList played;
    int beeps = 0;
};

// Bundles one double of each seam for a test.
struct FakeServices {
    explicit FakeServices(const QString &pdfFolder = QString()) : printer(pdfFolder) {}
    FakeDialogs dialogs;
    FakeClock clock;
    FakeClipboard clipboard;
    FakeDesktop desktop;
    PdfPrinter printer;
    FakeSound sound;
    Services services() { return Services{dialogs, clock, clipboard, desktop, printer, sound}; }
};

} // namespace kerbo
