#include "CommunityStatusBar.h"

#include "community/CommunityStatus.h"

#include <QLabel>

namespace kerbo {

CommunityStatusBar::CommunityStatusBar(CommunityStatus &status, QWidget *parent) : QStatusBar(parent)
{
    setObjectName(QStringLiteral("StatusBar1"));
    setSizeGripEnabled(false);
    auto panel = [this](const QString &objectName, int stretch) {
        auto *label = new QLabel(this);
        label->setObjectName(objectName);
        // Texts come from the server and from peers: never read as markup.
        label->setTextFormat(Qt::PlainText);
        addWidget(label, stretch);
        return label;
    };
    m_first = panel(QStringLiteral("StatusPanelEtat"), 1);
    m_second = panel(QStringLiteral("StatusPanelMessage"), 2);
    auto show = [this, &status] {
        // A carriage return (an error's address on its own line) reads as a blank here.
        m_first->setText(QString(status.first()).replace(QLatin1Char('\r'), QLatin1Char(' ')));
        m_second->setText(QString(status.second()).replace(QLatin1Char('\r'), QLatin1Char(' ')));
    };
    connect(&status, &CommunityStatus::changed, this, show);
    show();
}

} // namespace kerbo
