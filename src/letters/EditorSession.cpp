/*
 * Keeps the editor window's save state between the calls its widgets make. startLetter or
 * startDocument sets the folder, the save name and whether the prepared letter is shown, and
 * startShowing clears the answer and the result. opened, saveAs and save move the remembered name.
 * mayLeave asks the save question once per showing, sends a letter's first save through
 * letterTarget, and falls back to the save dialog when the write fails or no name is known. Every
 * write goes through write, which adds the path to the result's written list or shows the writer's
 * error or a default message.
 */
#include "EditorSession.h"

#include "common/Seams.h"
#include "common/Titles.h"

#include <QFileInfo>
#include <algorithm>

namespace kerbo {

const QList<NamedColour> &editorColours()
{
    static const QList<NamedColour> colours = {
        {QStringLiteral("Noir"), QColor(0, 0, 0)},
        {QStringLiteral("Gris"), QColor(128, 128, 128)},
        {QStringLiteral("Marron"), QColor(128, 0, 0)},
        {QStringLiteral("Rouge"), QColor(255, 0, 0)},
        {QStringLiteral("Vert"), QColor(0, 128, 0)},
        {QStringLiteral("Argent"), QColor(192, 192, 192)},
        {QStringLiteral("Vert olive"), QColor(128, 128, 0)},
        {QStringLiteral("Aqua"), QColor(0, 255, 255)},
        {QStringLiteral("Bleu"), QColor(0, 0, 255)},
        {QStringLiteral("Fuchsia"), QColor(255, 0, 255)},
    };
    return colours;
}

QStringList editorFontList(const QStringList &installed)
{
    QStringList out = installed;
    out.removeDuplicates();
    // The name is looked for ignoring case, so an installed "Times New Roman" is not doubled by
    // the added name.
    if (!out.contains(kLetterFontName, Qt::CaseInsensitive)) out << kLetterFontName;
    // removeDuplicates drops only exact repeats, so "Arial" and "ARIAL" both remain; the stable
    // sort keeps them in the order they came in.
    std::stable_sort(out.begin(), out.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    return out;
}

QString withRtfExtension(const QString &path)
{
    // An empty path (a cancelled dialog) stays empty so callers can test for it. A name with any
    // suffix is kept: "lettre.txt" stays, "lettre" becomes "lettre.rtf".
    if (path.isEmpty() || !QFileInfo(path).suffix().isEmpty()) return path;
    return path + QStringLiteral(".rtf");
}

QString EditorSession::openFailure(const QString &path, const QString &error)
{
    return error.isEmpty() ? QStringLiteral("Impossible d'ouvrir le fichier %1.").arg(path) : error;
}

QString EditorSession::saveFailure(const QString &path, const QString &error)
{
    return error.isEmpty() ? QStringLiteral("Impossible d'enregistrer le fichier %1.").arg(path) : error;
}

QString EditorSession::letterTarget(Dialogs &dialogs, const QString &folder, const QString &path)
{
    const QFileInfo file(path);
    // No file at the path: it is written without asking.
    if (!file.exists()) return path;
    // Yes keeps the path and overwrites it; No opens the save dialog in `folder`, whose answer may
    // be empty.
    if (dialogs.question(title::Warning, QStringLiteral("Le fichier ") + file.fileName() +
                                                           QStringLiteral(" existe déjà. Voulez-vous le remplacer ?")))
        return path;
    return withRtfExtension(
        dialogs.saveFile(QStringLiteral("Enregistrer sous"), folder, saveFilter()));
}

void EditorSession::startLetter(const QString &saveFolder, const QString &savePath)
{
    m_folder = saveFolder;
    m_savePath = savePath;
    m_remembered.clear(); // "Enregistrer" never writes a new letter over the previous one's file
    m_letter = true;
    startShowing();
}

void EditorSession::startDocument(const QString &saveFolder, const QString &savePath)
{
    m_folder = saveFolder;
    m_savePath = savePath;
    // A viewed document's own name is remembered, so "Enregistrer" writes back to it without the
    // dialog.
    m_remembered = savePath;
    m_letter = false;
    startShowing();
}

void EditorSession::startShowing()
{
    // Cleared on each showing, so the question is asked again and the caller never sees the
    // previous showing's result.
    m_answered = false;
    m_result = EditorResult{};
}

void EditorSession::opened(const QString &path)
{
    // The opened file's name becomes both names. Clearing m_letter stops letterDone and the
    // replace question for it.
    m_savePath = path;
    m_remembered = path;
    m_letter = false;
}

void EditorSession::printedFromToolbar()
{
    m_result.printed = true;
    // Only a print of the prepared letter counts as the letter having gone out.
    if (m_letter) m_result.letterDone = true;
}

QString EditorSession::askName(Dialogs &dialogs)
{
    // The dialog starts on the current save name when there is one, otherwise in the folder.
    const QString start = m_savePath.isEmpty() ? m_folder : m_savePath;
    return withRtfExtension(dialogs.saveFile(QStringLiteral("Enregistrer sous"), start,
                                             saveFilter()));
}

bool EditorSession::write(Dialogs &dialogs, const SaveFn &save, const QString &path)
{
    QString error;
    if (save(path, &error)) {
        m_result.written << path;
        return true;
    }
    dialogs.message(title::Warning, saveFailure(path, error), Dialogs::Icon::Warning);
    return false;
}

bool EditorSession::saveAs(Dialogs &dialogs, const SaveFn &save)
{
    const QString path = askName(dialogs);
    // A cancelled dialog leaves both names as they were.
    if (path.isEmpty()) return false;
    // The name is kept before writing, so after a failed write "Enregistrer" still aims at it.
    m_savePath = path;
    m_remembered = path;
    return write(dialogs, save, path);
}

bool EditorSession::save(Dialogs &dialogs, const SaveFn &save)
{
    // A letter starts with no remembered name, so its first "Enregistrer" goes through the dialog.
    if (m_remembered.isEmpty()) return saveAs(dialogs, save);
    return write(dialogs, save, m_remembered);
}

bool EditorSession::mayLeave(Dialogs &dialogs, const SaveFn &save)
{
    if (m_answered) return true;
    // No: the window may close and nothing is written.
    if (!dialogs.question(messageTitle(), saveQuestion())) {
        m_answered = true;
        return true;
    }
    QString path = m_savePath;
    // A new letter never replaces another letter's file unasked.
    if (m_letter && !m_result.saved && !path.isEmpty()) {
        // letterTarget asks only when a file already exists at the path.
        path = letterTarget(dialogs, m_folder, path);
        if (path.isEmpty()) return false; // cancelled: the window stays open
    }
    // An empty save name (a document shown without a file) skips the write and goes straight to
    // the dialog.
    bool ok = !path.isEmpty() && write(dialogs, save, path);
    if (!ok) {
        // A failed or nameless save offers the save dialog; what is chosen there is saved.
        path = askName(dialogs);
        if (path.isEmpty()) return false; // cancelled: the window stays open, nothing lost
        m_savePath = path;
        m_remembered = path;
        // The write has already shown its error; the window stays open.
        if (!write(dialogs, save, path)) return false;
    }
    // Set only after a successful write, so a later call closes the window without asking again.
    m_answered = true;
    m_result.saved = true;
    m_result.savedPath = path;
    if (m_letter) m_result.letterDone = true;
    return true;
}

} // namespace kerbo
