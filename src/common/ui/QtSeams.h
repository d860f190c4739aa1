/*
 * Declares the Qt-backed implementations of the Dialogs, Clipboard, Desktop, Printer and Sound
 * interfaces, each overriding that interface's virtual methods so that code written against the
 * interfaces runs on real widgets, printing and sound. The dialog and printer classes keep their
 * parent widget in a QPointer, which turns null instead of dangling when that widget is deleted.
 * Each of the printer and sound classes owns one forward-declared Qt object through a unique_ptr.
 */
#pragma once
// Production classes of the seams, over Qt's widgets, printing and sound.
#include "common/Seams.h"

#include <QPointer>
#include <memory>

class QWidget;
class QSoundEffect;
class QPageLayout;

namespace kerbo {

class QtDialogs : public Dialogs {
public:
    // The parent may be null, and it may be given later through setParent.
    explicit QtDialogs(QWidget *parent = nullptr) : m_parent(parent) {}
    // Lets the parent be given or replaced after construction, for example once the window that
    // should own the boxes exists.
    void setParent(QWidget *parent) { m_parent = parent; }
    void message(const QString &title, const QString &text, Icon icon) override;
    bool question(const QString &title, const QString &text) override;
    QString openFile(const QString &title, const QString &folder, const QString &filter) override;
    QString saveFile(const QString &title, const QString &folder, const QString &filter) override;
    QString chooseFolder(const QString &title, const QString &folder) override;
    int chooseItem(const QString &title, const QString &label, const QStringList &items, int current) override;

private:
    QPointer<QWidget> m_parent;
};

class QtClipboard : public Clipboard {
public:
    QString text() const override;
    void setText(const QString &text) override;
    QImage image() const override;
    void setImage(const QImage &image) override;
    void clear() override;
};

class QtDesktop : public Desktop {
public:
    bool openUrl(const QString &address) override;
    // False when no program is set to open the file's type (xdg-mime is asked first).
    bool openFile(const QString &path) override;
    bool startProgram(const QString &program, const QStringList &arguments, const QString &workingFolder) override;
};

class QtPrinter : public Printer {
public:
    explicit QtPrinter(QWidget *parent = nullptr);
    // Declared here and not defaulted inline, because destroying the unique_ptr of the
    // forward-declared QPageLayout needs the complete type.
    ~QtPrinter() override;
    bool print(const QString &jobName, const Render &render, Orientation orientation = QPageLayout::Portrait) override;
    bool preview(const QString &title, const Render &render, Orientation orientation = QPageLayout::Portrait) override;
    bool printWithDialog(const QString &jobName, const Render &render,
                         Orientation orientation = QPageLayout::Portrait) override;
    void pageSetup() override;

private:
    QPointer<QWidget> m_parent;
    // The page layout chosen in the set-up dialog, used by every later print.
    std::unique_ptr<QPageLayout> m_layout;
};

class QtSound : public Sound {
public:
    QtSound();
    // Declared out of line for the same reason as the printer's destructor: QSoundEffect is only
    // forward-declared here.
    ~QtSound() override;
    void play(const QString &wavPath) override;
    void beep() override;

private:
    std::unique_ptr<QSoundEffect> m_effect;
};

} // namespace kerbo
