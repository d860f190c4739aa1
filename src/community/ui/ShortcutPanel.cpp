/*
 * Shows three buttons that open the forum and the two partner forms in the user's browser through
 * the workspace's desktop service. The two Names sets give each copy of the panel its own
 * objectNames.
 */
#include "ShortcutPanel.h"

#include "community/ServerLink.h"
#include "workspace/Workspace.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace kerbo {

ShortcutPanel::Names ShortcutPanel::connectTabNames()
{
    // The products-tab names are these names with a trailing "2", so the two copies of the panel
    // never share an objectName.
    return {QStringLiteral("BoutonForumKerbo"), QStringLiteral("BoutonFormulaireVintolia"),
            QStringLiteral("BoutonFormulaireQuarmel")};
}

ShortcutPanel::Names ShortcutPanel::productsTabNames()
{
    return {QStringLiteral("BoutonForumKerbo2"), QStringLiteral("BoutonFormulaireVintolia2"),
            QStringLiteral("BoutonFormulaireQuarmel2")};
}

ShortcutPanel::ShortcutPanel(Workspace &ws, const Names &names, QWidget *parent) : QWidget(parent), m_ws(ws)
{
    // The panel is named after its forum button, for example "BoutonForumKerboPanel".
    setObjectName(names.forum + QStringLiteral("Panel"));
    m_forum = button(QStringLiteral("Forum Kerbo"), QStringLiteral("Ouvre le forum Kerbo"), names.forum);
    m_principal = button(QStringLiteral("Envoyer offre  à Vintolia"), QStringLiteral("Ouvre formulaire Vintolia"), names.principal);
    m_secondary = button(QStringLiteral("Envoyer offre à Quarmel"), QStringLiteral("Ouvre formulaire Quarmel"), names.secondary);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_forum);
    layout->addWidget(m_principal);
    layout->addWidget(m_secondary);
    layout->addStretch();
    // A page that cannot be opened has nothing to tell the user.
    connect(m_forum, &QPushButton::clicked, this, [this] { m_ws.services().desktop.openUrl(forumAddress(m_ws)); });
    connect(m_principal, &QPushButton::clicked, this, [this] { m_ws.services().desktop.openUrl(m_ws.sites.principalForm); });
    connect(m_secondary, &QPushButton::clicked, this, [this] { m_ws.services().desktop.openUrl(m_ws.sites.secondaryForm); });
}

QPushButton *ShortcutPanel::button(const QString &caption, const QString &hint, const QString &objectName)
{
    auto *b = new QPushButton(caption, this);
    b->setObjectName(objectName);
    b->setToolTip(hint);
    return b;
}

} // namespace kerbo
