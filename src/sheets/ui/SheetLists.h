#pragma once
// The sheet list of the "Web" tab, beside the browser, and the sheet buttons of the "Courriers"
// tab. Both act on the selection the "Produits" tab shares.
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kerbo {

class SheetListPane;
class SheetSelection;
class SheetViewDialog;
class Workspace;

class WebSheetList : public QWidget {
    Q_OBJECT
public:
    WebSheetList(Workspace &ws, SheetSelection &selection, QWidget *parent = nullptr);

private:
    Workspace &m_ws;
    SheetSelection &m_selection;
    SheetListPane *m_pane = nullptr;
};

// "Supprimer fiche", "Récupérer fiche" and " Voir fiche" of the letters tab.
class LettersSheetButtons : public QWidget {
    Q_OBJECT
public:
    LettersSheetButtons(Workspace &ws, SheetSelection &selection, QWidget *parent = nullptr);
    SheetViewDialog *viewDialog() const { return m_view; }

private:
    void showUndo();
    Workspace &m_ws;
    SheetSelection &m_selection;
    QPushButton *m_delete = nullptr;
    QPushButton *m_recover = nullptr;
    QPushButton *m_show = nullptr;
    SheetViewDialog *m_view = nullptr;
};

} // namespace kerbo
