#include "QtSeams.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QSoundEffect>
#include <QUrl>

namespace kerbo {

void QtDialogs::message(const QString &title, const QString &text, Icon icon)
{
    QMessageBox box(icon == Icon::Error     ? QMessageBox::Critical
                    : icon == Icon::Warning ? QMessageBox::Warning
                                            : QMessageBox::Information,
                    title, text, QMessageBox::Ok, m_parent);
    box.setTextFormat(Qt::PlainText); // texts may carry product names typed or captured
    box.exec();
}

bool QtDialogs::question(const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, m_parent);
    box.setTextFormat(Qt::PlainText);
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

QString QtClipboard::text() const { return QGuiApplication::clipboard()->text(); }
void QtClipboard::setText(const QString &text) { QGuiApplication::clipboard()->setText(text); }
QImage QtClipboard::image() const { return QGuiApplication::clipboard()->image(); }
void QtClipboard::setImage(const QImage &image) { QGuiApplication::clipboard()->setImage(image); }
void QtClipboard::clear() { QGuiApplication::clipboard()->clear(); }

bool QtDesktop::openUrl(const QString &address) { return QDesktopServices::openUrl(QUrl::fromUserInput(address)); }
bool QtDesktop::openFile(const QString &path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }

bool QtDesktop::startProgram(const QString &program, const QStringList &arguments, const QString &workingFolder)
{
    if (!QFileInfo(program).isExecutable()) return false;
    return QProcess::startDetached(program, arguments, workingFolder);
}

bool QtPrinter::print(const QString &jobName, const Render &render)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(jobName);
    printer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    render(painter, printer);
    return painter.end();
}

void QtPrinter::preview(const QString &title, const Render &render)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title);
    printer.setPageSize(QPageSize(QPageSize::A4));
    QPrintPreviewDialog dialog(&printer, m_parent);
    dialog.setWindowTitle(title);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, [&](QPrinter *p) {
        QPainter painter(p);
        render(painter, *p);
    });
    dialog.exec();
}

QtSound::QtSound() = default;
QtSound::~QtSound() = default;

void QtSound::play(const QString &wavPath)
{
    if (!m_effect) m_effect = std::make_unique<QSoundEffect>();
    m_effect->setSource(QUrl::fromLocalFile(wavPath));
    m_effect->play();
}

void QtSound::beep() { QApplication::beep(); }

} // namespace kerbo
