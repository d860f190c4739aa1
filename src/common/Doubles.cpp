/*
 * Test doubles of the dialog, desktop and printer seams. FakeDialogs logs each call as an Entry
 * and takes answers from one queue in call order through next(); message takes none. FakeDesktop
 * records program starts. PdfPrinter writes each job to a numbered PDF in its folder and records,
 * per job, its name, orientation and how it was printed; one-shot flags make the next print,
 * dialog or preview fail.
 */
#include "Doubles.h"

#include <QDir>
#include <QFileInfo>

namespace kerbo {

QVariant FakeDialogs::next()
{
    // An empty queue gives an invalid QVariant, which the callers turn into No, an empty path or
    // -1.
    return m_answers.isEmpty() ? QVariant() : m_answers.dequeue();
}

void FakeDialogs::message(const QString &title, const QString &text, Icon icon)
{
    m_log.append({QStringLiteral("message"), title, text, icon, {}});
}

bool FakeDialogs::question(const QString &title, const QString &text)
{
    m_log.append({QStringLiteral("question"), title, text, Icon::Information, {}});
    const QVariant a = next();
    // Only a scripted bool answers yes: a path or item queued in its place is still consumed and
    // gives No.
    return a.typeId() == QMetaType::Bool && a.toBool();
}

QString FakeDialogs::openFile(const QString &title, const QString &folder, const QString &filter)
{
    m_log.append({QStringLiteral("openFile"), title, QString(), Icon::Information, {folder, filter}});
    return next().toString();
}

QString FakeDialogs::saveFile(const QString &title, const QString &folder, const QString &filter)
{
    m_log.append({QStringLiteral("saveFile"), title, QString(), Icon::Information, {folder, filter}});
    return next().toString();
}

QString FakeDialogs::chooseFolder(const QString &title, const QString &folder)
{
    m_log.append({QStringLiteral("chooseFolder"), title, QString(), Icon::Information, {folder}});
    return next().toString();
}

int FakeDialogs::chooseItem(const QString &title, const QString &label, const QStringList &items, int)
{
    m_log.append({QStringLiteral("chooseItem"), title, label, Icon::Information, items});
    const QVariant a = next();
    // A non-int answer, or one outside 0..size-1, reads as cancelled; for example answerItem(3)
    // with three items gives -1. The current position is ignored.
    return a.typeId() == QMetaType::Int && a.toInt() >= 0 && a.toInt() < items.size() ? a.toInt() : -1;
}

QStringList FakeDialogs::texts() const
{
    QStringList out;
    for (const Entry &e : m_log) out << e.text;
    return out;
}

bool FakeDesktop::startProgram(const QString &program, const QStringList &arguments, const QString &workingFolder)
{
    starts.append({program, arguments, workingFolder});
    return QFileInfo(program).isFile();
}

QString PdfPrinter::write(const QString &name, const Render &render, Orientation orientation)
{
    QDir().mkpath(m_folder);
    // The number comes from the count of files already written, so the first job is job1.pdf and
    // the second is job2.pdf.
    const QString path = QDir(m_folder).filePath(QStringLiteral("job%1.pdf").arg(outputs.size() + 1));
    writePdfFile(path, name, render, orientation);
    outputs << path;
    jobs << name;
    orientations << orientation;
    return path;
}

bool PdfPrinter::print(const QString &jobName, const Render &render, Orientation orientation)
{
    // A scripted failure writes and records nothing, so outputs, jobs, printed and throughDialog
    // keep the same length.
    if (failNextPrint) {
        failNextPrint = false;
        return false;
    }
    write(jobName, render, orientation);
    printed << true;
    throughDialog << false;
    return true;
}

bool PdfPrinter::preview(const QString &title, const Render &render, Orientation orientation)
{
    write(title, render, orientation);
    printed << false;
    throughDialog << false;
    const bool closed = closeNextPreview;
    closeNextPreview = false;
    return !closed;
}

bool PdfPrinter::printWithDialog(const QString &jobName, const Render &render, Orientation orientation)
{
    ++printDialogs;
    if (cancelNextDialog) {
        cancelNextDialog = false;
        return false;
    }
    write(jobName, render, orientation);
    printed << true;
    throughDialog << true;
    return true;
}

} // namespace kerbo
