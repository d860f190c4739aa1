#pragma once
// What the rich-text editor window decides apart from its widgets: the colour and font lists it
// offers, the names it saves under, and the one question asked however the window is left, with
// what the caller learns afterwards (saved where, printed, letter done).
#include "common/Titles.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace kerbo {

class Dialogs;

struct NamedColour {
    QString name;
    QColor colour;
};
// The colour list in its order, with the values of the classic Windows palette ("Vert" is
// 0,128,0, not a bright green).
const QList<NamedColour> &editorColours();

// The font name letters are written with; no installed font has to carry it (the system's font
// matching draws a metric twin), the file keeps the name.
inline const QString kLetterFontName = QStringLiteral("Times new roman");

// Installed families sorted without regard to case, with the letter font name added when no
// family has it.
QStringList editorFontList(const QStringList &installed);

// The path with ".rtf" added when it has no extension.
QString withRtfExtension(const QString &path);

// What the window's caller learns once it has closed.
struct EditorResult {
    bool saved = false;      // the document was written on leaving
    QString savedPath;       // where, when saved
    bool printed = false;    // printed through the toolbar's print button
    bool letterDone = false; // the prepared letter went out: saved on leaving or printed
    QStringList written;     // every file written while shown, by any of the ways to save
};

class EditorSession {
public:
    using SaveFn = std::function<bool(const QString &path, QString *error)>;

    static QString messageTitle() { return title::Message; }
    static QString saveQuestion() { return QStringLiteral("Voulez-vous enregistrer ?"); }
    // The file filters of the open and the save dialogs.
    static QString openFilter() { return QStringLiteral("Fichiers .RTF (*.rtf)"); }
    static QString saveFilter() { return QStringLiteral("Fichiers RTF (*.rtf)"); }
    // Messages of a file that cannot be read or written; `error` is the reader's or writer's own.
    static QString openFailure(const QString &path, const QString &error);
    static QString saveFailure(const QString &path, const QString &error);

    // Where a new letter is written: `path`, unless a file is already there and the user would
    // rather keep it ("Attention !", Yes/No), in which case the save dialog chooses; empty when
    // cancelled. Offers alike in their first 25 characters share a file name.
    static QString letterTarget(Dialogs &dialogs, const QString &folder, const QString &path);

    // A letter prepared by the letters tab: saved on leaving under `savePath` (absolute).
    void startLetter(const QString &saveFolder, const QString &savePath);
    // Any other document: a file shown for viewing (its own name is the save name), or nothing.
    void startDocument(const QString &saveFolder, const QString &savePath = QString());
    // Before each showing: nothing asked, saved nor printed yet.
    void startShowing();

    // The user opened another file into the window: it becomes the save name, and what is in the
    // window is no longer the prepared letter.
    void opened(const QString &path);
    // The toolbar's print button printed the document (the window then closes).
    void printedFromToolbar();

    bool isLetter() const { return m_letter; }
    QString saveFolder() const { return m_folder; }
    QString savePath() const { return m_savePath; }
    QString rememberedPath() const { return m_remembered; }
    const EditorResult &result() const { return m_result; }

    // "Enregistrer sous": the save dialog; when confirmed, the name is remembered and saved.
    bool saveAs(Dialogs &dialogs, const SaveFn &save);
    // "Enregistrer": the remembered name, or as "Enregistrer sous" without one.
    bool save(Dialogs &dialogs, const SaveFn &save);

    // Every way out calls this; true when the window may close. The question is asked once per
    // showing: a second call after the answer lets the window go without asking.
    bool mayLeave(Dialogs &dialogs, const SaveFn &save);

private:
    bool write(Dialogs &dialogs, const SaveFn &save, const QString &path);
    QString askName(Dialogs &dialogs);

    QString m_folder;
    QString m_savePath;
    QString m_remembered;
    bool m_letter = false;
    bool m_answered = false;
    EditorResult m_result;
};

} // namespace kerbo
