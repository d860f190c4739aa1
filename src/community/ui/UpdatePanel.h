#pragma once
// "Gestion des mises à jour" on the Utilitaires tab: this program's version, the latest one the
// server gave, and "Installer mise à jour".
#include <QGroupBox>

class QLineEdit;
class QPushButton;

namespace kerbo {

class Updates;

class UpdatePanel : public QGroupBox {
    Q_OBJECT
public:
    explicit UpdatePanel(Updates &updates, QWidget *parent = nullptr);
    QPushButton *installButton() const { return m_install; }

private:
    QLineEdit *m_program = nullptr;
    QLineEdit *m_server = nullptr;
    QPushButton *m_install = nullptr;
};

} // namespace kerbo
