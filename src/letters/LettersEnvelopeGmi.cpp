// The letters tab's envelope and GMI steps: the parts of the workflow that print the envelope or
// write the free text, kept apart from the letter and its claim.
#include "LettersFlow.h"

#include "store/ReportErrors.h"
#include "store/Table.h"
#include "workspace/Workspace.h"

namespace kerbo {

namespace {
using Box = LettersView::Box;
} // namespace

// ---- envelope --------------------------------------------------------------------------------

void LettersFlow::loadEnvelope()
{
    EnvelopePanel panel = m_view.envelopePanel();
    m_envelope = loadEnvelopeSettings(m_ws.settings(), panel);
    m_view.setEnvelopePanel(panel);
}

void LettersFlow::saveEnvelope()
{
    EnvelopePanel panel = m_view.envelopePanel();
    m_envelope = saveCheckedEnvelopeSettings(m_ws.settings(), panel, m_ws.services().dialogs, m_ws.services().sound);
    m_view.setEnvelopePanel(panel);
}

EnvelopeGeometry LettersFlow::buildEnvelope()
{
    // Read again from the file: what the panel shows unsaved is not what gets printed.
    loadEnvelope();
    const EnvelopeGeometry geometry = envelopeGeometry(m_envelope);
    EnvelopeEditorPort &editor = m_view.envelopeEditor();
    editor.prepareEnvelope(geometry);
    const EnvelopeBlocks blocks{m_view.text(Box::EnvelopeSender), m_view.options().sender, m_view.text(Box::OfferAddress)};
    fillEnvelope(editor.envelopeDocument(), blocks, m_envelope.height);
    return geometry;
}

void LettersFlow::printEnvelopeNow()
{
    const EnvelopeGeometry geometry = buildEnvelope();
    printEnvelope(m_view.envelopeEditor().envelopeDocument(), geometry, m_ws.services().printer,
                  m_ws.services().dialogs);
}

void LettersFlow::editEnvelope()
{
    buildEnvelope();
    m_view.envelopeEditor().showEnvelope();
}

// ---- GMI -------------------------------------------------------------------------------------

void LettersFlow::launchGmi()
{
    const bool direct = m_directGmi;
    m_directGmi = false;
    Dialogs &dialogs = m_ws.services().dialogs;
    runReportingErrors(dialogs, [&] {
        // Opened at start; one taken away since is told by name, and nothing is written.
        const QString problem = gmi::openPartTables(m_ws);
        if (!problem.isEmpty()) {
            dialogs.error(problem.section(QLatin1Char('\n'), 0, 0));
            return;
        }
        if (!locateOffer()) return;
        gmi::Parameters parameters = gmi::parametersOf(m_ws.produits());
        if (!direct && !m_view.askGmiParameters(parameters)) return;
        m_view.setText(Box::FreeText, gmi::generate(gmi::readPartTables(m_ws), parameters, m_random));
    });
}

} // namespace kerbo
