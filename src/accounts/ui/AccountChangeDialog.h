#pragma once
// TForm15, "Formulaire modification de compte": the boxes of one account of Comptes or
// ComptesOcas, changed in place, with previous/next and "Valider" (which renumbers).
#include <QDialog>
#include <QMap>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace kerbo {

class AccountChange;
class Table;
class Workspace;

class AccountChangeDialog : public QDialog {
    Q_OBJECT
public:
    explicit AccountChangeDialog(Workspace &ws, QWidget *parent = nullptr);

    AccountChange &change() { return *m_change; }
    // Shows the window, modal, on the current row of `accounts`.
    void showOn(Table &accounts);

private:
    QWidget *box(const QString &name);
    void readRow();

    AccountChange *m_change;
    QMap<QString, QLineEdit *> m_edits;
    QComboBox *m_civility = nullptr;
};

} // namespace kerbo
