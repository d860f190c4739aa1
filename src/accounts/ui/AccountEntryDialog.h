#pragma once
// The account entry windows: TForm3 (simple, RIP or RIB) and TForm14 (international). The
// boxes forward what is typed to AccountEntry and show what it computes.
#include "accounts/AccountEntry.h"

#include <QDialog>
#include <QMap>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kerbo {

class Workspace;

class AccountEntryDialog : public QDialog {
    Q_OBJECT
public:
    AccountEntryDialog(Workspace &ws, bool international, QWidget *parent = nullptr);

    AccountEntry &entry() { return *m_entry; }
    // One of the four "Nouveau ..." buttons: prepares the window and shows it, modal. An engine
    // error while removing the sample account is shown and the window stays closed.
    void showFor(EntryVariant variant);

private:
    QLineEdit *lineEdit(AccountEntry::Box box, const QString &objectName);
    QComboBox *choice(AccountEntry::Box box, const QString &objectName, const QStringList &items);
    void showBox(AccountEntry::Box box, const QString &text);
    void buildHolderGroup(QWidget *group);
    void buildBankGroup(QWidget *group);
    QWidget *buildInternationalGroup();
    void save();
    void cancel();

    Workspace &m_ws;
    AccountEntry *m_entry;
    QMap<AccountEntry::Box, QLineEdit *> m_edits;
    QMap<AccountEntry::Box, QComboBox *> m_choices;
    QLabel *m_branchLabel = nullptr;
    QPushButton *m_save = nullptr;
};

} // namespace kerbo
