/*
 * Shows two read-only fields, this program's version and the server's latest version, and an
 * install button. Updates provides the values and does the install. serverVersionChanged keeps the
 * second field current after it is built.
 */
#include "UpdatePanel.h"

#include "community/Updates.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kerbo {

UpdatePanel::UpdatePanel(Updates &updates, QWidget *parent) : QGroupBox(QStringLiteral("Gestion des mises à jour"), parent)
{
    setObjectName(QStringLiteral("PanelMisesAJour"));
    auto box = [this](const QString &objectName, const QString &text) {
        auto *edit = new QLineEdit(text, this);
        edit->setObjectName(objectName);
        // Read-only: the user can select and copy a version but not change it.
        edit->setReadOnly(true);
        return edit;
    };
    m_program = box(QStringLiteral("EditVersionKerbo"), Updates::kProgramVersion);
    // This is the server version known at construction time; the connection to
    // serverVersionChanged replaces it whenever it changes.
    m_server = box(QStringLiteral("EditVersionServeur"), updates.serverVersion());
    m_install = new QPushButton(QStringLiteral("Installer mise à jour"), this);
    m_install->setObjectName(QStringLiteral("BoutonMiseAJour"));
    m_install->setToolTip(QStringLiteral("Télécharge et installe la dernière mise à jour de Kerbo"));
    auto *layout = new QFormLayout(this);
    auto row = [this, layout](const QString &caption, QLineEdit *edit) {
        auto *label = new QLabel(caption, this);
        label->setBuddy(edit);
        layout->addRow(label, edit);
    };
    row(QStringLiteral("Version de Kerbo :"), m_program);
    row(QStringLiteral("Dernière version :"), m_server);
    layout->addRow(m_install);
    connect(&updates, &Updates::serverVersionChanged, m_server, &QLineEdit::setText);
    // The button only triggers Updates::install; this panel does no downloading itself.
    connect(m_install, &QPushButton::clicked, &updates, &Updates::install);
}

} // namespace kerbo
