#pragma once
// "Vos coordonnées" (pseudo, department, e-mail, with their save button) and the two prompts
// shown at start when the pseudo or the department is missing.
#include <QGroupBox>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace kerbo {

class Workspace;

class IdentityPanel : public QGroupBox {
    Q_OBJECT
public:
    explicit IdentityPanel(Workspace &ws, QWidget *parent = nullptr);

    QLineEdit *pseudoBox() const { return m_pseudo; }
    QLineEdit *departmentBox() const { return m_dept; }
    QLineEdit *emailBox() const { return m_email; }
    QPushButton *saveButton() const { return m_save; }

    // Shows what the Workspace holds.
    void showIdentity();
    // What the boxes show becomes the identity of the run (files untouched): a connection
    // uses what the user sees.
    void takeTyped();
    // The save button: pseudo, department and e-mail to their files.
    void storeAll();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Workspace &m_ws;
    QLineEdit *m_pseudo = nullptr;
    QLineEdit *m_dept = nullptr;
    QLineEdit *m_email = nullptr;
    QPushButton *m_save = nullptr;
};

// The two prompts of the start, small panels over the main window.
class IdentityPrompts : public QObject {
    Q_OBJECT
public:
    IdentityPrompts(Workspace &ws, IdentityPanel &panel, QWidget *window);

    QFrame *pseudoPrompt() const { return m_pseudoPrompt; }
    QFrame *departmentPrompt() const { return m_deptPrompt; }
    QLineEdit *pseudoInput() const { return m_pseudoInput; }
    QLineEdit *departmentInput() const { return m_deptInput; }
    QToolButton *pseudoValidate() const { return m_pseudoOk; }
    QToolButton *departmentValidate() const { return m_deptOk; }

    void askPseudo();
    void askDepartment();
    // The validate picture or Enter.
    void validatePseudo();
    void validateDepartment();

private:
    QFrame *prompt(const QString &objectName, const QString &caption, QLineEdit *&input, QToolButton *&ok);
    void place(QFrame *prompt);

    Workspace &m_ws;
    IdentityPanel &m_panel;
    QWidget *m_window;
    QFrame *m_pseudoPrompt = nullptr;
    QFrame *m_deptPrompt = nullptr;
    QLineEdit *m_pseudoInput = nullptr;
    QLineEdit *m_deptInput = nullptr;
    QToolButton *m_pseudoOk = nullptr;
    QToolButton *m_deptOk = nullptr;
    QLabel *m_pseudoRefused = nullptr;
};

} // namespace kerbo
