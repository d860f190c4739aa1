/*
 * Shows the default bank document as a pair of radio buttons. Both buttons share this group box as
 * parent, so only one can be checked at a time. The constructor checks one from the loaded value,
 * and nothing is stored until "OK" calls setDefaultBankDocument.
 */
#include "BankDefaultPanel.h"

#include "accounts/Rib.h"
#include "workspace/Workspace.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace kerbo {

BankDefaultPanel::BankDefaultPanel(Workspace &ws, QWidget *parent)
    : QGroupBox(QStringLiteral("Banque "), parent), m_ws(ws), m_rib(new QRadioButton(QStringLiteral("RIB"), this)),
      m_rip(new QRadioButton(QStringLiteral("RIP"), this))
{
    setObjectName(QStringLiteral("PanelBanque"));
    m_rib->setObjectName(QStringLiteral("RadioButtonRib"));
    m_rip->setObjectName(QStringLiteral("RadioButtonRip"));
    auto *save = new QPushButton(QStringLiteral("OK"), this);
    save->setObjectName(QStringLiteral("RbButton18"));
    save->setToolTip(QStringLiteral("Enregistre le RIB par défaut"));
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Valeur par défaut :"), this));
    layout->addWidget(m_rib);
    layout->addWidget(m_rip);
    layout->addWidget(save);
    layout->addStretch();
    showLoadedChoice();
    connect(save, &QPushButton::clicked, this, &BankDefaultPanel::storeChoice);
}

void BankDefaultPanel::showLoadedChoice()
{
    (ribIsDefault(m_ws) ? m_rib : m_rip)->setChecked(true);
}

void BankDefaultPanel::storeChoice()
{
    // Passes true for RIB and false for RIP.
    kerbo::setDefaultBankDocument(m_ws, m_rib->isChecked());
}

} // namespace kerbo
