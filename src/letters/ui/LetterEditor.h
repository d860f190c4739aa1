#pragma once
// The rich-text editor window: shows a letter (or any saved document), lets it be retouched,
// printed and saved as RTF, and tells its caller on closing whether it was saved and printed.
#include "common/Seams.h"
#include "letters/EditorSession.h"
#include "letters/LettersFlow.h"

#include <QDialog>
#include <QHash>
#include <QKeySequence>
#include <QList>

class QAction;
class QComboBox;
class QMenu;
class QSpinBox;
class QStatusBar;
class QTextCharFormat;
class QTextDocument;
class QTextEdit;
class QToolBar;

namespace kerbo {

class LetterEditor : public QDialog, public LetterEditorPort, public EnvelopeEditorPort {
    Q_OBJECT
public:
    // Text: TForm5, for letters and any other document. Envelope: TForm17, the envelope editor,
    // whose print buttons print the envelope page and which is left without a question.
    enum class Mode { Text, Envelope };
    explicit LetterEditor(Services services, QWidget *parent = nullptr, Mode mode = Mode::Text);
    ~LetterEditor() override;

    Mode mode() const { return m_mode; }

    QTextEdit *textEdit() const { return m_edit; }
    QTextDocument *document() const;
    QTextDocument &letterDocument() override { return *document(); }
    void setCaption(const QString &caption) override { setWindowTitle(caption); }

    // The font name and size the selectors show when the window opens (what the document was
    // built with); without them "Arial" and 12.
    void setSelectorFont(const QString &family, int pointSize) override;

    // The document in the window is a letter to be saved under `savePath` (absolute; its folder
    // is where the save dialog starts from `saveFolder`).
    void prepareLetter(const QString &saveFolder, const QString &savePath) override;
    // Loads a saved file to view it; it is saved back under its own name. False, after a
    // message, when it cannot be read (the document is then untouched).
    bool prepareFile(const QString &saveFolder, const QString &path);
    // The document already in the window is saved under `savePath` (absolute), as "Editeur de
    // texte": an archive document built by its caller.
    void prepareDocument(const QString &saveFolder, const QString &savePath);

    // Shows the window modally and returns what happened in it.
    EditorResult showModal() override;
    // What showModal() does before its event loop (for a window shown without one).
    void beginShowing();
    const EditorResult &result() const { return m_session.result(); }
    const EditorSession &session() const { return m_session; }

    // Prints straight to the printer, without any dialog; false when nothing was printed.
    bool printDirect(const QString &jobName) override;

    // EnvelopeEditorPort (Envelope mode)
    QTextDocument &envelopeDocument() override { return *document(); }
    void prepareEnvelope(const EnvelopeGeometry &geometry) override;
    void showEnvelope() override;
    const EnvelopeGeometry &envelopePage() const { return m_envelope; }

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAction *menuItem(QMenu *menu, const char *name, const QString &text, void (LetterEditor::*slot)(),
                      const QKeySequence &key = {});
    QAction *tool(QToolBar *bar, const char *name, const QString &hint, const QString &shortText,
                  const QString &icon, const QString &status);
    void buildMenus();
    void buildToolBar();
    QWidget *buildSelectors();
    void showStatus(const QString &text);
    void mergeFormat(const QTextCharFormat &format);
    void followCursor();
    void selectFont(const QString &family);
    bool load(const QString &path);
    bool saveTo(const QString &path, QString *error);

    void newDocument();
    void openDocument();
    void openDocumentFromMenu();
    void saveDocument();
    void saveDocumentAs();
    void pageSetup();
    void printFromToolbar();
    void printFromMenu();
    void printEnvelopePage();
    bool mayLeave();
    void undo();
    void clearDocument();
    void copy();
    void cut();
    void paste();
    void selectAll();
    void chooseFont();
    void setBold(bool on);
    void setItalic(bool on);
    void setUnderline(bool on);
    void setBullets(bool on);
    void setUpperCase(bool on);
    void alignLeft();
    void alignCenter();
    void alignRight();
    void alignJustify();

    Services m_services;
    Mode m_mode;
    EnvelopeGeometry m_envelope; // the page the envelope prints on (Envelope mode)
    EditorSession m_session;
    QTextEdit *m_edit = nullptr;
    QStatusBar *m_status = nullptr;
    QComboBox *m_fonts = nullptr;
    QSpinBox *m_size = nullptr;
    QComboBox *m_colours = nullptr;
    QHash<QString, QAction *> m_tool; // toolbar actions by hint
    QList<QKeySequence> m_ownKeys;    // the menus' shortcuts, which the text box must not take
    QString m_selectorFamily = QStringLiteral("Arial");
    int m_selectorSize = 12;
    bool m_following = false;
};

} // namespace kerbo
