#pragma once
// The "Liste perso" sub-tab: the list's buttons and count, the fifteen boxes of "Sélection des
// données", saving the choice, and the two outputs (text in the editor window, workbook).
#include "lists/PersonalList.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;

namespace kerbo {

class LetterEditor;
class MiniSheetLists;
class Workspace;

class PersonalListPage : public QWidget {
    Q_OBJECT
public:
    PersonalListPage(Workspace &ws, MiniSheetLists &lists, LetterEditor &editor, QWidget *parent = nullptr);
    ~PersonalListPage() override;

    QPushButton *loadButton() const { return m_load; }
    QPushButton *uncheckButton() const { return m_uncheck; }
    QPushButton *createButton() const { return m_create; }
    QCheckBox *columnBox(int box) const { return m_boxes.value(box); }

    ColumnChoice choice() const;
    void showChoice(const ColumnChoice &choice);
    void loadChoice(); // from params/Select.txt
    void showState();
    // What the last text list's editor told (for the caller's checks).
    const EditorResult &lastTextList() const { return m_lastTextList; }

private:
    void saveChoice();
    void generateText();
    void generateWorkbook();
    void viewWorkbook();

    Workspace &m_ws;
    MiniSheetLists &m_lists;
    std::unique_ptr<ListEditorPort> m_editor;
    QList<QCheckBox *> m_boxes;
    QPushButton *m_load = nullptr, *m_uncheck = nullptr, *m_create = nullptr;
    QPushButton *m_save = nullptr, *m_text = nullptr, *m_workbook = nullptr, *m_view = nullptr;
    QLabel *m_count = nullptr;
    QLabel *m_loading = nullptr;
    EditorResult m_lastTextList;
};

} // namespace kerbo
