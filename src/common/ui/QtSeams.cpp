/*
 * Qt-backed versions of the dialog, clipboard, desktop, printer and sound seams, each showing its
 * windows over the stored parent widget. The printer builds a fresh QPrinter for every job through
 * prepare, which applies the layout kept from the last accepted page set-up (A4 until then) and
 * then the job's orientation; run then draws on it. Opening a file first asks the desktop for a
 * default program, and sound reuses one effect made on first use.
 */
#include "QtSeams.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPainter>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QSoundEffect>
#include <QStandardPaths>
#include <QUrl>

namespace kerbo {

void QtDialogs::message(const QString &title, const QString &text, Icon icon)
{
    // Error maps to Critical, Warning to Warning, and anything else to Information.
    QMessageBox box(icon == Icon::Error     ? QMessageBox::Critical
                    : icon == Icon::Warning ? QMessageBox::Warning
                                            : QMessageBox::Information,
                    title, text, QMessageBox::Ok, m_parent);
    box.setObjectName(QStringLiteral("MessageBox"));
    box.setTextFormat(Qt::PlainText); // texts may carry product names typed or captured
    box.exec();
}

bool QtDialogs::question(const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, m_parent);
    box.setObjectName(QStringLiteral("QuestionBox"));
    box.setTextFormat(Qt::PlainText);
    // Yes is the default button, so Enter answers yes.
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

QString QtDialogs::openFile(const QString &title, const QString &folder, const QString &filter)
{
    return QFileDialog::getOpenFileName(m_parent, title, folder, filter);
}

QString QtDialogs::saveFile(const QString &title, const QString &folder, const QString &filter)
{
    return QFileDialog::getSaveFileName(m_parent, title, folder, filter);
}

QString QtDialogs::chooseFolder(const QString &title, const QString &folder)
{
    return QFileDialog::getExistingDirectory(m_parent, title, folder);
}

int QtDialogs::chooseItem(const QString &title, const QString &label, const QStringList &items, int current)
{
    bool ok = false;
    const QString chosen = QInputDialog::getItem(m_parent, title, label, items, current, false, &ok);
    // The position is that of the first item with the chosen text, so repeated texts always give
    // the earliest one; cancel gives -1.
    return ok ? int(items.indexOf(chosen)) : -1;
}

QString QtClipboard::text() const { return QGuiApplication::clipboard()->text(); }
void QtClipboard::setText(const QString &text) { QGuiApplication::clipboard()->setText(text); }
QImage QtClipboard::image() const { return QGuiApplication::clipboard()->image(); }
void QtClipboard::setImage(const QImage &image) { QGuiApplication::clipboard()->setImage(image); }
void QtClipboard::clear() { QGuiApplication::clipboard()->clear(); }

bool QtDesktop::openUrl(const QString &address) { return QDesktopServices::openUrl(QUrl::fromUserInput(address)); }

namespace {
// On a free desktop, QDesktopServices answers yes as soon as xdg-open starts, even when no
// program handles the file's type: ask xdg-mime for one first.
bool hasDefaultProgram(const QString &path)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty()) return true; // nothing to ask: let the desktop try
    const QString type = QMimeDatabase().mimeTypeForFile(path).name();
    QProcess query;
    query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), type});
    // A query that does not finish within 10 seconds, crashes, or exits with an error counts as no
    // program.
    if (!query.waitForFinished(10000) || query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0) return false;
    // xdg-mime prints the handler's desktop file name, and nothing when the type has none.
    return !query.readAllStandardOutput().trimmed().isEmpty();
#else
    Q_UNUSED(path);
    return true;
#endif
}
} // namespace

bool QtDesktop::openFile(const QString &path)
{
    // Without a default program the desktop is never asked, and the answer is false.
    return hasDefaultProgram(path) && QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool QtDesktop::startProgram(const QString &program, const QStringList &arguments, const QString &workingFolder)
{
    // The program is checked as a file path, relative to the process's current folder rather than
    // to workingFolder or the search path.
    if (!QFileInfo(program).isExecutable()) return false;
    return QProcess::startDetached(program, arguments, workingFolder);
}

QtPrinter::QtPrinter(QWidget *parent) : m_parent(parent) {}
QtPrinter::~QtPrinter() = default;

namespace {
void prepare(QPrinter &printer, const QString &jobName, const QPageLayout *layout,
             Printer::Orientation orientation = QPageLayout::Portrait)
{
    printer.setDocName(jobName);
    // With no kept page set-up, the paper is A4.
    if (layout) printer.setPageLayout(*layout);
    else printer.setPageSize(QPageSize(QPageSize::A4));
    // Each document knows which way its page turns; the set-up keeps the paper and margins.
    printer.setPageOrientation(orientation);
}

bool run(QPrinter &printer, const Printer::Render &render)
{
    QPainter painter;
    // begin fails when the printer cannot be opened, as when there is no printer, and then nothing
    // is drawn.
    if (!painter.begin(&printer)) return false;
    render(painter, printer);
    // end returns false when the job could not be completed.
    return painter.end();
}
} // namespace

bool QtPrinter::print(const QString &jobName, const Render &render, Orientation orientation)
{
    QPrinter printer(QPrinter::HighResolution);
    prepare(printer, jobName, m_layout.get(), orientation);
    return run(printer, render);
}

bool QtPrinter::preview(const QString &title, const Render &render, Orientation orientation)
{
    QPrinter printer(QPrinter::HighResolution);
    prepare(printer, title, m_layout.get(), orientation);
    // The preview draws through paintRequested each time it needs pages; the lambda holds render
    // by reference, which is valid only while exec runs here.
    QPrintPreviewDialog dialog(&printer, m_parent);
    dialog.setWindowTitle(title);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, [&](QPrinter *p) {
        QPainter painter(p);
        // The painter ends when it leaves the lambda, closing that drawing pass.
        render(painter, *p);
    });
    // The preview is accepted only once its print dialog was accepted and the pages printed.
    return dialog.exec() == QDialog::Accepted;
}

bool QtPrinter::printWithDialog(const QString &jobName, const Render &render, Orientation orientation)
{
    QPrinter printer(QPrinter::HighResolution);
    prepare(printer, jobName, m_layout.get(), orientation);
    QPrintDialog dialog(&printer, m_parent);
    // A cancelled dialog prints nothing.
    if (dialog.exec() != QDialog::Accepted) return false;
    return run(printer, render);
}

void QtPrinter::pageSetup()
{
    QPrinter printer(QPrinter::HighResolution);
    // The dialog starts from the kept layout in portrait; only an accepted dialog replaces it, and
    // every later job starts from the new one.
    prepare(printer, QString(), m_layout.get());
    QPageSetupDialog dialog(&printer, m_parent);
    if (dialog.exec() == QDialog::Accepted) m_layout = std::make_unique<QPageLayout>(printer.pageLayout());
}

QtSound::QtSound() = default;
QtSound::~QtSound() = default;

void QtSound::play(const QString &wavPath)
{
    // One effect is made on the first call and reused, with its source set again on each call.
    if (!m_effect) m_effect = std::make_unique<QSoundEffect>();
    m_effect->setSource(QUrl::fromLocalFile(wavPath));
    m_effect->play();
}

void QtSound::beep() { QApplication::beep(); }

} // namespace kerbo
