/*
 * Builds the Liste perso sub-tab in three columns: the load, uncheck and create buttons with a
 * product count; a group of column check boxes with a save button; and buttons that make a text
 * list, write a workbook and open it. The check boxes form the ColumnChoice given to the list
 * writers, and are loaded from and saved to the workspace settings. A ListEditor adapter gives the
 * text list a ListEditorPort over the LetterEditor. showState enables buttons according to whether
 * the lists are loaded and whether a list was made.
 */
#include "PersonalListPage.h"

#include "letters/ui/LetterEditor.h"
#include "lists/MiniSheets.h"
#include "store/ReportErrors.h"
#include "workspace/Workspace.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

namespace kerbo {

namespace {

// TForm5 as the text list sees it.
class ListEditor : public ListEditorPort {
public:
    // Keeps only a reference, so the LetterEditor must outlive this adapter.
    explicit ListEditor(LetterEditor &editor) : m_editor(editor) {}
    QTextDocument &listDocument() override { return *m_editor.document(); }
    void prepareDocument(const QString &folder, const QString &path) override { m_editor.prepareDocument(folder, path); }
    void setCaption(const QString &caption) override { m_editor.setCaption(caption); }
    void setSelectorFont(const QString &family, int size) override { m_editor.setSelectorFont(family, size); }
    EditorResult showModal() override
    {
        m_editor.textEdit()->moveCursor(QTextCursor::Start); // the caret at the list's start
        return m_editor.showModal();
    }

private:
    LetterEditor &m_editor;
};

// A tooltip is set only when a hint is given.
QPushButton *button(const QString &caption, const char *name, QWidget *parent, const QString &hint = QString())
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    if (!hint.isEmpty()) b->setToolTip(hint);
    return b;
}

} // namespace

// The page owns its adapter through m_editor, while the LetterEditor stays with its own owner.
PersonalListPage::PersonalListPage(Workspace &ws, MiniSheetLists &lists, LetterEditor &editor, QWidget *parent)
    : QWidget(parent), m_ws(ws), m_lists(lists), m_editor(std::make_unique<ListEditor>(editor))
{
    auto *layout = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    m_load = button(QStringLiteral("Charger les produits"), "BoutonChargerProduits2", this);
    m_uncheck = button(QStringLiteral("Tout décocher"), "BoutonToutDecocher2", this);
    m_create = button(QStringLiteral("Créer liste"), "BoutonCreerListe2", this);
    for (QPushButton *b : {m_load, m_uncheck, m_create}) left->addWidget(b);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("LabelNbProduits"));
    left->addWidget(m_count);
    left->addStretch();
    layout->addLayout(left);

    auto *group = new QGroupBox(QStringLiteral("Sélection des données"), this);
    group->setObjectName(QStringLiteral("GroupBoxSelection"));
    auto *grid = new QGridLayout(group);
    // Three columns of five, down each column in the order of the file.
    for (int i = 0; i < kListColumnCount; ++i) {
        // Box i goes to row i % 5, column i / 5; e.g. box 7 sits in row 2 of the second column.
        auto *box = new QCheckBox(listColumns()[i].caption, group);
        box->setObjectName(QStringLiteral("CheckSelection%1").arg(i + 1));
        grid->addWidget(box, i % 5, i / 5);
        // m_boxes keeps the order of listColumns(), so box i always maps to index i of a
        // ColumnChoice.
        m_boxes << box;
    }
    auto *groupColumn = new QVBoxLayout;
    groupColumn->addWidget(group);
    m_save = button(QStringLiteral(" Enregistrer ma sélection"), "BoutonEnregistrerSelection", this,
                    QStringLiteral("Enregistre la sélection des données"));
    groupColumn->addWidget(m_save, 0, Qt::AlignLeft);
    groupColumn->addStretch();
    layout->addLayout(groupColumn);

    auto *right = new QVBoxLayout;
    m_text = button(QStringLiteral("Générer ma liste texte"), "BoutonListeTexte", this,
                    QStringLiteral("Génère une liste mode texte"));
    m_workbook = button(QStringLiteral("Générer ma liste sur Excel"), "BoutonListeExcel", this,
                        QStringLiteral("Génère la liste sur Excel"));
    m_view = button(QStringLiteral("Voir Ma liste"), "BoutonVoirMaListe", this, QStringLiteral("Visualise la liste sur Excel"));
    for (QPushButton *b : {m_text, m_workbook, m_view}) right->addWidget(b);
    m_loading = new QLabel(QStringLiteral("Chargement en cours patientez ..."), this);
    m_loading->setObjectName(QStringLiteral("LabelChargement"));
    m_loading->hide();
    right->addWidget(m_loading);
    right->addStretch();
    layout->addLayout(right);
    layout->addStretch();

    connect(m_save, &QPushButton::clicked, this, &PersonalListPage::saveChoice);
    connect(m_text, &QPushButton::clicked, this, &PersonalListPage::generateText);
    connect(m_workbook, &QPushButton::clicked, this, &PersonalListPage::generateWorkbook);
    connect(m_view, &QPushButton::clicked, this, &PersonalListPage::viewWorkbook);
    // Sets the buttons and the count before any state change arrives.
    showState();
}

PersonalListPage::~PersonalListPage() = default;

ColumnChoice PersonalListPage::choice() const
{
    // Value-initialised so that every entry starts false before being filled from the boxes.
    ColumnChoice c{};
    for (int i = 0; i < kListColumnCount; ++i) c[i] = m_boxes[i]->isChecked();
    return c;
}

void PersonalListPage::showChoice(const ColumnChoice &choice)
{
    for (int i = 0; i < kListColumnCount; ++i) m_boxes[i]->setChecked(choice[i]);
}

void PersonalListPage::loadChoice()
{
    // Reads the saved choice from the workspace settings and ticks the boxes to match.
    showChoice(loadColumnChoice(m_ws.settings()));
}

void PersonalListPage::saveChoice()
{
    // Saves the boxes as they stand now, read through choice().
    saveColumnChoice(m_ws.settings(), choice());
}

void PersonalListPage::showState()
{
    // Uncheck and create need loaded candidates, and the text and workbook buttons need a made
    // list; the load and view buttons stay enabled.
    m_uncheck->setEnabled(m_lists.loaded());
    m_create->setEnabled(m_lists.loaded());
    m_text->setEnabled(m_lists.listMade());
    m_workbook->setEnabled(m_lists.listMade());
    m_count->setText(m_lists.personalCountLine());
}

void PersonalListPage::generateText()
{
    // The ticked columns are read when the button is pressed, and the result is kept in
    // m_lastTextList.
    runReportingErrors(m_ws.services().dialogs,
                       [&] { m_lastTextList = showTextList(m_ws, m_lists.workingList(), choice(), *m_editor); });
}

void PersonalListPage::generateWorkbook()
{
    m_loading->show();
    m_loading->repaint(); // shown while the list is written, without running the event loop
    runReportingErrors(m_ws.services().dialogs, [&] { writePersonalWorkbook(m_ws, m_lists.workingList(), choice()); });
    // Hidden again once runReportingErrors returns, after success or a reported error.
    m_loading->hide();
}

void PersonalListPage::viewWorkbook()
{
    openPersonalWorkbook(m_ws);
}

} // namespace kerbo
