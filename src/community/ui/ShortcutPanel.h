#pragma once
// The community shortcuts: the forum and the partners' offer forms, opened in the user's
// browser. The same panel sits on the "Raccourcis" sub-tab of the Connect tab and on the
// "Connect" sub-tab of the Produits tab, each with its own objectNames.
#include <QWidget>

class QPushButton;

namespace kerbo {

class Workspace;

class ShortcutPanel : public QWidget {
    Q_OBJECT
public:
    struct Names {
        QString forum, principal, secondary;
    };
    static Names connectTabNames();
    static Names productsTabNames();

    ShortcutPanel(Workspace &ws, const Names &names, QWidget *parent = nullptr);

    QPushButton *forumButton() const { return m_forum; }
    QPushButton *principalButton() const { return m_principal; }
    QPushButton *secondaryButton() const { return m_secondary; }

private:
    QPushButton *button(const QString &caption, const QString &hint, const QString &objectName);
    Workspace &m_ws;
    QPushButton *m_forum = nullptr;
    QPushButton *m_principal = nullptr;
    QPushButton *m_secondary = nullptr;
};

} // namespace kerbo
