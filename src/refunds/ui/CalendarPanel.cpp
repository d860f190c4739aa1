/*
 * Builds the calendar group box: a button that runs the calendar export on the workspace at once,
 * and a tick box whose clicks store the at-exit choice in the workspace settings and whose state
 * is read back from them.
 */
#include "CalendarPanel.h"

#include "refunds/CalendarExport.h"
#include "workspace/Workspace.h"

#include <QCheckBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace kerbo {

CalendarPanel::CalendarPanel(Workspace &ws, QWidget *parent) : QGroupBox(QStringLiteral("Agenda"), parent), m_ws(ws)
{
    setObjectName(QStringLiteral("GroupBoxAgenda"));
    auto *layout = new QVBoxLayout(this);
    m_export = new QPushButton(QStringLiteral("Exporter vers l'agenda"), this);
    m_export->setObjectName(QStringLiteral("BoutonExporterAgenda"));
    m_export->setToolTip(QStringLiteral("Ecrit kerbo.ics : les dates limites des offres et les remboursements attendus, "
                                        "à importer dans votre agenda"));
    m_atExit = new QCheckBox(QStringLiteral("Mettre à jour l'agenda à la fermeture"), this);
    m_atExit->setObjectName(QStringLiteral("CheckBoxAgenda"));
    layout->addWidget(m_export);
    layout->addWidget(m_atExit);
    connect(m_export, &QPushButton::clicked, this, [this] { exportCalendarTelling(m_ws); });
    connect(m_atExit, &QCheckBox::clicked, this, [this](bool ticked) { setCalendarAtExit(m_ws.settings(), ticked); });
    // setChecked emits no clicked signal, so showing the stored choice never writes it back to the
    // settings.
    showStoredChoice();
}

void CalendarPanel::showStoredChoice()
{
    m_atExit->setChecked(calendarAtExit(m_ws.settings()));
}

} // namespace kerbo
