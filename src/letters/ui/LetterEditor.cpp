/*
 * Implements the rich-text editor dialog for letters, documents and envelopes: a QTextEdit under a
 * menu bar, toolbar and font, size and colour selectors, with a status bar. Menu and tool actions
 * apply character and paragraph formats through mergeFormat or the cursor, while followCursor sets
 * the tools back from the format under the cursor, using m_following so those updates are not
 * applied to the text again. Saving, leaving and printing state lives in m_session, with dialogs
 * and printer reached through m_services. A caller prepares with a prepare method or
 * prepareEnvelope, then shows with showModal or showEnvelope, both of which go through
 * beginShowing.
 */
#include "LetterEditor.h"

#include "common/Titles.h"
#include "letters/DocumentPrint.h"
#include "letters/Envelope.h"
#include "letters/Rtf.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>
#include <QToolBar>
#include <QVBoxLayout>

namespace kerbo {

namespace {
const QString kCaption = QStringLiteral("Editeur de texte");
const QString kLetterCaption = QStringLiteral("Editeur de courrier");
const QString kEnvelopeCaption = QStringLiteral("Editeur d'enveloppe");
} // namespace

LetterEditor::LetterEditor(Services services, QWidget *parent, Mode mode)
    : QDialog(parent), m_services(services), m_mode(mode)
{
    // The mode sets the object name and caption here, and later decides whether leaving asks to
    // save and what the print actions print.
    const bool envelope = mode == Mode::Envelope;
    setObjectName(envelope ? QStringLiteral("TForm17") : QStringLiteral("TForm5"));
    setWindowTitle(envelope ? kEnvelopeCaption : kCaption);
    resize(820, 640);

    m_edit = new QTextEdit(this);
    m_edit->setObjectName(QStringLiteral("RichEdit1"));
    m_edit->setAccessibleName(QStringLiteral("Texte du document"));
    m_edit->setAcceptRichText(true);
    // The filter lets the window's own shortcuts win over the text box's; see eventFilter.
    m_edit->installEventFilter(this);
    m_status = new QStatusBar(this);
    m_status->setObjectName(QStringLiteral("StatusBar1"));
    m_status->setSizeGripEnabled(false);

    // The layout must exist before buildMenus and buildToolBar, which both reach it through
    // layout(); the toolbar is therefore the first widget in it, above the selectors.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    buildMenus();
    buildToolBar();
    QWidget *selectors = buildSelectors();
    layout->addWidget(selectors);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_status);
    setTabOrder(m_fonts, m_size);
    setTabOrder(m_size, m_colours);
    setTabOrder(m_colours, m_edit);

    // Both signals are needed: the format can change without the cursor moving, and the cursor can
    // move into a block whose list or alignment differ while the character format stays the same.
    connect(m_edit, &QTextEdit::currentCharFormatChanged, this, &LetterEditor::followCursor);
    connect(m_edit, &QTextEdit::cursorPositionChanged, this, &LetterEditor::followCursor);
}

LetterEditor::~LetterEditor() = default;

// The edit owns the document; loading, saving and printing all work on this one.
QTextDocument *LetterEditor::document() const { return m_edit->document(); }

// Adds a menu action bound to slot; a non-empty key is also recorded in m_ownKeys and added to the
// dialog, so it fires with the menu closed.
QAction *LetterEditor::menuItem(QMenu *menu, const char *name, const QString &text, void (LetterEditor::*slot)(),
                                const QKeySequence &key)
{
    QAction *a = menu->addAction(text);
    a->setObjectName(QLatin1String(name));
    if (!key.isEmpty()) {
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        m_ownKeys << key;
        addAction(a); // the shortcut works while the menu bar is closed
    }
    connect(a, &QAction::triggered, this, slot);
    return a;
}

void LetterEditor::buildMenus()
{
    auto *bar = new QMenuBar(this);
    bar->setObjectName(QStringLiteral("MainMenu1"));
    static_cast<QVBoxLayout *>(layout())->setMenuBar(bar);

    QMenu *file = bar->addMenu(QStringLiteral("&Fichier"));
    file->setObjectName(QStringLiteral("Fichier1"));
    menuItem(file, "Nouveau1", QStringLiteral("&Nouveau"), &LetterEditor::newDocument);
    menuItem(file, "Ouvrir1", QStringLiteral("&Ouvrir"), &LetterEditor::openDocumentFromMenu);
    menuItem(file, "Enregistrer1", QStringLiteral("&Enregistrer"), &LetterEditor::saveDocument);
    menuItem(file, "Enregistrersous1", QStringLiteral("&Enregistrer sous"), &LetterEditor::saveDocumentAs);
    menuItem(file, "Configurationdelimpression1", QStringLiteral("&Configuration de l'impression "),
             &LetterEditor::pageSetup);
    menuItem(file, "Imprimer1", QStringLiteral("&Imprimer"), &LetterEditor::printFromMenu);
    file->addSeparator();
    // Quitter goes through close(), so closeEvent asks mayLeave like the other ways out.
    QAction *quit = file->addAction(QStringLiteral("&Quitter"));
    quit->setObjectName(QStringLiteral("Quitter1"));
    connect(quit, &QAction::triggered, this, &QWidget::close);

    QMenu *edit = bar->addMenu(QStringLiteral("&Edition"));
    edit->setObjectName(QStringLiteral("Edition1"));
    // Ctrl+A here is undo and Ctrl+S is select all; both are in m_ownKeys, so eventFilter keeps
    // the text box from taking them.
    menuItem(edit, "Annuler1", QStringLiteral("&Annuler"), &LetterEditor::undo, QKeySequence(QStringLiteral("Ctrl+A")));
    menuItem(edit, "Toutannuler1", QStringLiteral("&Tout annuler"), &LetterEditor::clearDocument,
             QKeySequence(QStringLiteral("Ctrl+T")));
    edit->addSeparator();
    menuItem(edit, "Couper1", QStringLiteral("&Couper"), &LetterEditor::cut, QKeySequence(QStringLiteral("Ctrl+X")));
    menuItem(edit, "Copier1", QStringLiteral("&Copier"), &LetterEditor::copy, QKeySequence(QStringLiteral("Ctrl+C")));
    menuItem(edit, "Coller1", QStringLiteral("Coller"), &LetterEditor::paste, QKeySequence(QStringLiteral("Ctrl+V")));
    edit->addSeparator();
    menuItem(edit, "Toutslectionner1", QStringLiteral("Tout &sélectionner"), &LetterEditor::selectAll,
             QKeySequence(QStringLiteral("Ctrl+S")));
    menuItem(edit, "Font1", QStringLiteral("Font..."), &LetterEditor::chooseFont, QKeySequence(QStringLiteral("Ctrl+F")));
}

// Makes a toolbar action and files it in m_tool under its hint; followCursor finds the bold,
// italic, underline, list and alignment actions by those hint strings, so a hint cannot change
// alone.
QAction *LetterEditor::tool(QToolBar *bar, const char *name, const QString &hint, const QString &shortText,
                            const QString &icon, const QString &status)
{
    QAction *a = bar->addAction(QIcon::fromTheme(icon), shortText);
    a->setObjectName(QLatin1String(name));
    a->setToolTip(hint);
    a->setStatusTip(QString()); // the status line is written by the action itself
    // The status text travels as a property, read by the lambdas in buildToolBar after the slot
    // has run.
    a->setProperty("statusText", status);
    m_tool.insert(hint, a);
    return a;
}

void LetterEditor::buildToolBar()
{
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setFocusPolicy(Qt::NoFocus);
    static_cast<QVBoxLayout *>(layout())->addWidget(bar);

    // For actions without state: runs the slot, then shows the action's status text.
    auto plain = [this](QAction *a, void (LetterEditor::*slot)()) {
        connect(a, &QAction::triggered, this, [this, a, slot] {
            (this->*slot)();
            showStatus(a->property("statusText").toString());
        });
    };
    // For checkable actions: the slot gets the new state; with statusWhenOn the text shows only
    // when switched on, otherwise on both changes.
    auto toggle = [this](QAction *a, void (LetterEditor::*slot)(bool), bool statusWhenOn) {
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, a, slot, statusWhenOn](bool on) {
            (this->*slot)(on);
            if (on || !statusWhenOn) showStatus(a->property("statusText").toString());
        });
    };

    plain(tool(bar, "ToolNouveau", QStringLiteral("Nouveau"), QStringLiteral("N"), QStringLiteral("document-new"),
               QStringLiteral("Nouveau")), &LetterEditor::newDocument);
    plain(tool(bar, "ToolOuvrir", QStringLiteral("Ouvrir"), QStringLiteral("O"), QStringLiteral("document-open"),
               QStringLiteral("Ouvrir")), &LetterEditor::openDocument);
    bar->addSeparator();
    plain(tool(bar, "ToolCopier", QStringLiteral("Copier"), QStringLiteral("Cop"), QStringLiteral("edit-copy"),
               QStringLiteral("Copier")), &LetterEditor::copy);
    plain(tool(bar, "ToolCouper", QStringLiteral("Couper"), QStringLiteral("Cou"), QStringLiteral("edit-cut"),
               QStringLiteral("Couper")), &LetterEditor::cut);
    plain(tool(bar, "ToolColler", QStringLiteral("Coller"), QStringLiteral("Col"), QStringLiteral("edit-paste"),
               QStringLiteral("Coller")), &LetterEditor::paste);
    toggle(tool(bar, "ToolRonds", QStringLiteral("Afficher des ronds"), QStringLiteral("•"),
                QStringLiteral("format-list-unordered"), QStringLiteral("Afficher des ronds")),
           &LetterEditor::setBullets, false);
    bar->addSeparator();
    // Print and undo are connected directly and write no status line.
    connect(tool(bar, "ToolImprimer", QStringLiteral("Imprimer"), QStringLiteral("Imp"),
                 QStringLiteral("document-print"), QString()),
            &QAction::triggered, this, &LetterEditor::printFromToolbar);
    plain(tool(bar, "ToolEnregistrerSous", QStringLiteral("Enregistrer sous"), QStringLiteral("Enr"),
               QStringLiteral("document-save-as"), QStringLiteral("Enregistrer sous")),
          &LetterEditor::saveDocumentAs);
    connect(tool(bar, "ToolAnnuler", QStringLiteral("Annuler"), QStringLiteral("Ann"), QStringLiteral("edit-undo"),
                 QString()),
            &QAction::triggered, this, &LetterEditor::undo);
    bar->addSeparator();
    toggle(tool(bar, "ToolGras", QStringLiteral("Gras"), QStringLiteral("G"), QStringLiteral("format-text-bold"),
                QStringLiteral("Gras")),
           &LetterEditor::setBold, true);
    toggle(tool(bar, "ToolItalique", QStringLiteral("Italique"), QStringLiteral("I"),
                QStringLiteral("format-text-italic"), QStringLiteral("Italic")),
           &LetterEditor::setItalic, true);
    toggle(tool(bar, "ToolSouligner", QStringLiteral("Souligner"), QStringLiteral("S"),
                QStringLiteral("format-text-underline"), QStringLiteral("Souligner")),
           &LetterEditor::setUnderline, true);
    bar->addSeparator();
    // An action group is exclusive by default, so checking one alignment unchecks the other three.
    auto *alignments = new QActionGroup(this);
    const struct {
        const char *name;
        const char *hint;
        const char *shortText;
        const char *icon;
        void (LetterEditor::*slot)();
    } aligns[] = {
        {"ToolGauche", "Aligner à gauche", "<", "format-justify-left", &LetterEditor::alignLeft},
        {"ToolCentrer", "Centrer", "=", "format-justify-center", &LetterEditor::alignCenter},
        {"ToolDroite", "Aligner à droite", ">", "format-justify-right", &LetterEditor::alignRight},
        {"ToolJustifier", "Justifier", "<>", "format-justify-fill", &LetterEditor::alignJustify},
    };
    for (const auto &a : aligns) {
        const QString hint = QString::fromUtf8(a.hint);
        QAction *action = tool(bar, a.name, hint, QString::fromUtf8(a.shortText), QString::fromUtf8(a.icon), hint);
        action->setCheckable(true);
        alignments->addAction(action);
        // The alignment slots ignore the checked state; the group handles the checks.
        plain(action, a.slot);
    }
    bar->addSeparator();
    // Works only on a selection; see setUpperCase.
    toggle(tool(bar, "ToolMajuscules", QStringLiteral("Mise en majuscules"), QStringLiteral("Aa"),
                QStringLiteral("format-text-uppercase"), QStringLiteral("Min/Maj")),
           &LetterEditor::setUpperCase, true);
}

QWidget *LetterEditor::buildSelectors()
{
    auto *row = new QWidget(this);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(6, 0, 6, 0);

    m_fonts = new QComboBox(row);
    m_fonts->setObjectName(QStringLiteral("ComboBoxPolice"));
    // The list comes from editorFontList over the installed families; families met later in text
    // are appended by followCursor or beginShowing.
    m_fonts->addItems(editorFontList(QFontDatabase::families()));
    m_fonts->setMinimumContentsLength(20);
    m_size = new QSpinBox(row);
    m_size->setObjectName(QStringLiteral("SpinEditTaille"));
    // 1 to 200 points; 12 until beginShowing sets the selector size.
    m_size->setRange(1, 200);
    m_size->setValue(12);
    m_colours = new QComboBox(row);
    m_colours->setObjectName(QStringLiteral("ComboBoxCouleur"));
    // Each item carries its QColor as item data, read back when picked.
    for (const NamedColour &c : editorColours()) m_colours->addItem(c.name, c.colour);

    const std::pair<QString, QWidget *> labelled[] = {
        {QStringLiteral("&Police"), m_fonts}, {QStringLiteral("&Taille"), m_size}, {QStringLiteral("Co&uleur"), m_colours}};
    for (const auto &[text, control] : labelled) {
        auto *label = new QLabel(text, row);
        label->setBuddy(control);
        h->addWidget(label);
        h->addWidget(control);
        // The accessible name is the label without its mnemonic mark, e.g. "Couleur".
        control->setAccessibleName(QString(text).remove(QLatin1Char('&')));
    }
    h->addStretch(1);

    // activated fires only on a user choice, so it needs no m_following guard; valueChanged below
    // also fires on setValue and needs one.
    connect(m_fonts, &QComboBox::activated, this, [this](int i) { selectFont(m_fonts->itemText(i)); });
    connect(m_size, &QSpinBox::valueChanged, this, [this](int size) {
        // While followCursor or beginShowing sets the value, the size must not be merged back into
        // the text.
        if (m_following) return;
        QTextCharFormat f;
        f.setFontPointSize(size);
        mergeFormat(f);
    });
    connect(m_colours, &QComboBox::activated, this, [this](int i) {
        QTextCharFormat f;
        f.setForeground(m_colours->itemData(i).value<QColor>());
        mergeFormat(f);
    });
    return row;
}

void LetterEditor::selectFont(const QString &family)
{
    QTextCharFormat f;
    f.setFontFamilies({family});
    mergeFormat(f);
}

void LetterEditor::mergeFormat(const QTextCharFormat &format)
{
    // Applies the format through the edit's own merge, then returns focus to the text so typing
    // goes on.
    m_edit->mergeCurrentCharFormat(format);
    m_edit->setFocus();
}

void LetterEditor::showStatus(const QString &text)
{
    // An empty text leaves the last message in place.
    if (!text.isEmpty()) m_status->showMessage(text);
}

void LetterEditor::followCursor()
{
    // Set for the whole update so signals raised by the selectors apply nothing back to the text.
    m_following = true;
    const QTextCharFormat f = m_edit->currentCharFormat();
    // Bold shows checked from QFont::Bold up; lighter weights, DemiBold included, show unchecked.
    m_tool.value(QStringLiteral("Gras"))->setChecked(f.fontWeight() >= QFont::Bold);
    m_tool.value(QStringLiteral("Italique"))->setChecked(f.fontItalic());
    m_tool.value(QStringLiteral("Souligner"))->setChecked(f.fontUnderline());
    // A format without its own size leaves the spin box as it was.
    if (f.fontPointSize() > 0) m_size->setValue(qRound(f.fontPointSize()));
    const QStringList families = f.fontFamilies().toStringList();
    if (!families.isEmpty()) {
        int i = m_fonts->findText(families.first(), Qt::MatchFixedString);
        // A family missing from the list is appended so the combo can still show it.
        if (i < 0) {
            m_fonts->addItem(families.first());
            i = m_fonts->count() - 1;
        }
        m_fonts->setCurrentIndex(i);
    }
    const QTextCursor c = m_edit->textCursor();
    m_tool.value(QStringLiteral("Afficher des ronds"))->setChecked(c.currentList() != nullptr);
    const Qt::Alignment a = c.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
    // Centre is tested first, then right, then justify; anything else, left included, shows as
    // left.
    const char *hint = a & Qt::AlignHCenter ? "Centrer"
                       : a & Qt::AlignRight ? "Aligner à droite"
                       : a & Qt::AlignJustify ? "Justifier"
                                              : "Aligner à gauche";
    // Checking the found action unchecks the others through the exclusive group.
    m_tool.value(QString::fromUtf8(hint))->setChecked(true);
    m_following = false;
}

void LetterEditor::setSelectorFont(const QString &family, int pointSize)
{
    // An empty family falls back to Arial and a size of zero or less to 12; the values wait in the
    // members until beginShowing applies them.
    m_selectorFamily = family.isEmpty() ? QStringLiteral("Arial") : family;
    m_selectorSize = pointSize > 0 ? pointSize : 12;
}

void LetterEditor::prepareLetter(const QString &saveFolder, const QString &savePath)
{
    setWindowTitle(kLetterCaption);
    // Only the session is told the folder and path; the text in the editor is not touched.
    m_session.startLetter(saveFolder, savePath);
}

bool LetterEditor::prepareFile(const QString &saveFolder, const QString &path)
{
    // On a failed load the warning has already been shown, and neither the caption nor the session
    // changes.
    if (!load(path)) return false;
    setWindowTitle(kLetterCaption);
    m_session.startDocument(saveFolder, path);
    return true;
}

void LetterEditor::prepareDocument(const QString &saveFolder, const QString &savePath)
{
    setWindowTitle(kCaption);
    m_session.startDocument(saveFolder, savePath);
}

void LetterEditor::beginShowing()
{
    m_session.startShowing();
    // Setting the selectors must not format the text, hence the guard around them.
    m_following = true;
    int i = m_fonts->findText(m_selectorFamily, Qt::MatchFixedString);
    if (i < 0) {
        m_fonts->addItem(m_selectorFamily);
        i = m_fonts->count() - 1;
    }
    m_fonts->setCurrentIndex(i);
    m_size->setValue(m_selectorSize);
    m_following = false;
    // Messages from an earlier showing are cleared.
    m_status->clearMessage();
    // What the window opens with is where undoing stops: the letter is not taken apart.
    document()->clearUndoRedoStacks();
    m_edit->setFocus();
}

EditorResult LetterEditor::showModal()
{
    beginShowing();
    exec();
    // The result is read after exec() returns, once the dialog has closed.
    return m_session.result();
}

bool LetterEditor::load(const QString &path)
{
    QString error;
    // The error text from rtf::load goes into the warning built by openFailure.
    if (rtf::load(path, *document(), &error)) return true;
    m_services.dialogs.message(title::Warning, EditorSession::openFailure(path, error),
                               Dialogs::Icon::Warning);
    return false;
}

// Writes the edit's document as RTF to path.
bool LetterEditor::saveTo(const QString &path, QString *error) { return rtf::save(path, *document(), error); }

bool LetterEditor::mayLeave()
{
    // An envelope is no letter: nothing to save on leaving, no claim to record.
    if (m_mode == Mode::Envelope) return true;
    // The session decides whether to ask and calls back through saveTo to write the file.
    const auto save = [this](const QString &path, QString *error) { return saveTo(path, error); };
    return m_session.mayLeave(m_services.dialogs, save);
}

void LetterEditor::reject()
{
    // Escape ends here without a close event: it asks the same question as the other ways out.
    if (!mayLeave()) return;
    QDialog::reject();
}

void LetterEditor::closeEvent(QCloseEvent *event)
{
    if (!mayLeave()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event); // runs reject(), which no longer asks
}

bool LetterEditor::eventFilter(QObject *watched, QEvent *event)
{
    // The text box claims Ctrl+A and others for itself; the window's own shortcuts come first.
    if (watched == m_edit && event->type() == QEvent::ShortcutOverride) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const QKeySequence pressed(key->keyCombination());
        if (m_ownKeys.contains(pressed)) {
            // Ignoring the override leaves the key unclaimed by the text box, so the dialog's
            // shortcut for the same sequence fires; returning true ends filtering of this event.
            event->ignore();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool LetterEditor::printDirect(const QString &jobName)
{
    const QTextDocument *doc = document();
    // The lambda keeps only the document pointer; the printer service calls it to draw onto its
    // device.
    return m_services.printer.print(jobName, [doc](QPainter &p, QPagedPaintDevice &d) { renderDocument(*doc, p, d); });
}

void LetterEditor::newDocument()
{
    // QTextEdit::clear also empties the undo history; the session is not told.
    m_edit->clear();
    m_edit->setFocus();
}

void LetterEditor::openDocument()
{
    const QString path = m_services.dialogs.openFile(QStringLiteral("Ouvrir"), m_session.saveFolder(),
                                                     EditorSession::openFilter());
    // An empty path ends here without loading.
    if (path.isEmpty()) return;
    if (!load(path)) return;
    // Only a successful load is reported to the session.
    m_session.opened(path);
}

// The menu's entry point, routed to the same open as the toolbar.
void LetterEditor::openDocumentFromMenu() { openDocument(); }

void LetterEditor::saveDocument()
{
    // The session drives saving and calls back through saveTo to write the file.
    m_session.save(m_services.dialogs, [this](const QString &path, QString *error) { return saveTo(path, error); });
}

void LetterEditor::saveDocumentAs()
{
    m_session.saveAs(m_services.dialogs, [this](const QString &path, QString *error) { return saveTo(path, error); });
}

void LetterEditor::pageSetup() { m_services.printer.pageSetup(); }

void LetterEditor::prepareEnvelope(const EnvelopeGeometry &geometry)
{
    m_envelope = geometry;
    // The edit takes the envelope's fixed size and the window its given size; m_envelope is kept
    // for printing, so prepareEnvelope must come before any envelope print.
    m_edit->setFixedSize(geometry.editorDocument);
    resize(geometry.editorWindow);
}

void LetterEditor::showEnvelope()
{
    // Starts the session with no save folder.
    m_session.startDocument(QString());
    // The envelope font and sender size become the selector values applied by beginShowing.
    setSelectorFont(kEnvelopeFont, kEnvelopeSenderPt);
    beginShowing();
    // The envelope is read from its top; the sender comes first.
    m_edit->moveCursor(QTextCursor::Start);
    exec();
}

void LetterEditor::printEnvelopePage()
{
    // The page as the envelope wants it, straight to the printer: the window stays open for
    // another envelope or a retouch.
    printEnvelope(*document(), m_envelope, m_services.printer, m_services.dialogs);
}

void LetterEditor::printFromToolbar()
{
    // In envelope mode this prints the envelope page, as the menu does; otherwise a print through
    // the dialog is recorded in the session and closes the window.
    if (m_mode == Mode::Envelope) {
        printEnvelopePage();
        return;
    }
    const QTextDocument *doc = document();
    if (!m_services.printer.printWithDialog(windowTitle(), [doc](QPainter &p, QPagedPaintDevice &d) {
            renderDocument(*doc, p, d);
        }))
        return; // cancelled: the window stays open
    m_session.printedFromToolbar();
    close();
}

void LetterEditor::printFromMenu()
{
    if (m_mode == Mode::Envelope) {
        printEnvelopePage();
        return;
    }
    const QTextDocument *doc = document();
    // From the menu the result is not checked: nothing is recorded and the window stays open.
    m_services.printer.printWithDialog(windowTitle(),
                                       [doc](QPainter &p, QPagedPaintDevice &d) { renderDocument(*doc, p, d); });
}

void LetterEditor::undo() { m_edit->undo(); }
// As with newDocument, clear also empties the undo history.
void LetterEditor::clearDocument() { m_edit->clear(); }
void LetterEditor::copy() { m_edit->copy(); }
void LetterEditor::cut() { m_edit->cut(); }
void LetterEditor::paste() { m_edit->paste(); }
void LetterEditor::selectAll() { m_edit->selectAll(); }

void LetterEditor::chooseFont()
{
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, m_edit->currentFont(), this);
    if (!ok) return;
    QTextCharFormat f;
    // FontPropertiesSpecifiedOnly keeps only what the chosen font sets, so properties it leaves
    // unset stay as the text has them.
    f.setFont(font, QTextCharFormat::FontPropertiesSpecifiedOnly);
    mergeFormat(f);
}

void LetterEditor::setBold(bool on)
{
    QTextCharFormat f;
    // Switching off means Normal weight, not whatever weight the text had before.
    f.setFontWeight(on ? QFont::Bold : QFont::Normal);
    mergeFormat(f);
}

void LetterEditor::setItalic(bool on)
{
    QTextCharFormat f;
    f.setFontItalic(on);
    mergeFormat(f);
}

void LetterEditor::setUnderline(bool on)
{
    QTextCharFormat f;
    f.setFontUnderline(on);
    mergeFormat(f);
}

void LetterEditor::setBullets(bool on)
{
    QTextCursor c = m_edit->textCursor();
    // One edit block makes the change a single undo step.
    c.beginEditBlock();
    // A list is made only when the paragraph is in none and removed only when it is in one, so
    // repeating a state changes nothing.
    if (on && !c.currentList()) {
        c.createList(QTextListFormat::ListDisc);
    } else if (!on && c.currentList()) {
        c.currentList()->remove(c.block());
        QTextBlockFormat b = c.blockFormat();
        // After leaving the list the indent is reset to zero, bringing the paragraph back to the
        // margin.
        b.setIndent(0);
        c.setBlockFormat(b);
    }
    c.endEditBlock();
    m_edit->setFocus();
}

void LetterEditor::setUpperCase(bool on)
{
    QTextCursor sel = m_edit->textCursor();
    // Without a selection nothing changes.
    if (!sel.hasSelection()) return;
    int pos = sel.selectionStart();
    int end = sel.selectionEnd();
    // A separate cursor walks the document so the user's selection cursor is not moved by the
    // edits.
    QTextCursor c(document());
    c.beginEditBlock();
    // Character by character, so that each keeps its own font, size and colour.
    while (pos < end) {
        c.setPosition(pos);
        c.setPosition(pos + 1, QTextCursor::KeepAnchor);
        const QString ch = c.selectedText();
        const QString changed = on ? ch.toUpper() : ch.toLower();
        // A character that does not change, or a paragraph separator as selectedText returns it,
        // is stepped over.
        if (changed != ch && ch != QChar(QChar::ParagraphSeparator)) {
            const QTextCharFormat f = c.charFormat();
            c.insertText(changed, f);
            // A case change can alter length: 'ß' upper-cased gives "SS", so end grows by 1 and
            // pos moves past both letters.
            end += changed.size() - ch.size();
            pos += changed.size();
        } else {
            ++pos;
        }
    }
    c.endEditBlock();
    m_edit->setFocus();
}

// Each alignment applies to the paragraphs under the cursor or selection.
void LetterEditor::alignLeft() { m_edit->setAlignment(Qt::AlignLeft); }
void LetterEditor::alignCenter() { m_edit->setAlignment(Qt::AlignHCenter); }
void LetterEditor::alignRight() { m_edit->setAlignment(Qt::AlignRight); }
void LetterEditor::alignJustify() { m_edit->setAlignment(Qt::AlignJustify); }

} // namespace kerbo
