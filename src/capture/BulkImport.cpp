#include "BulkImport.h"

#include "store/StoreError.h"
#include "store/TableBatch.h"
#include "workspace/Workspace.h"
#include "common/Titles.h"

namespace kerbo {

namespace {

ImportOutcome failed(const QString &message)
{
    ImportOutcome o;
    o.refusalTitle = title::Warning;
    o.refusal = message;
    return o;
}

} // namespace

BulkImport::BulkImport(Workspace &ws, ImportRequest request, Settled settled, GroupLimits limits)
    : m_ws(ws), m_request(std::move(request)), m_settled(std::move(settled)), m_limits(limits)
{
}

BulkImport::~BulkImport() = default;

ImportOutcome BulkImport::captureFile(const QString &file)
{
    QString error;
    const auto text = readSheetFile(file, &error);
    if (!text) return failed(error);
    // Each sheet is a savepoint inside the group: a sheet that fails half-way leaves no trace
    // and takes nothing of the other sheets with it.
    TableBatch sheet(captureTables(m_ws));
    const ImportOutcome outcome = importSheetText(m_ws, *text, m_request);
    if (outcome.saved) sheet.commit();
    else sheet.rollback();
    return outcome;
}

void BulkImport::add(const QString &file)
{
    if (!m_group) {
        try {
            m_group = std::make_unique<TableBatch>(captureTables(m_ws));
        } catch (const StoreError &e) {
            m_settled(file, failed(e.message()));
            return;
        }
        m_age.start();
    }
    ImportOutcome outcome;
    try {
        outcome = captureFile(file);
    } catch (const StoreError &e) {
        outcome = failed(e.message());
    }
    m_pending.append({file, outcome});
    if (m_pending.size() >= m_limits.sheets || m_age.elapsed() >= m_limits.milliseconds) commitGroup();
}

void BulkImport::finish()
{
    if (m_group) commitGroup();
}

void BulkImport::commitGroup()
{
    const auto pending = std::exchange(m_pending, {});
    std::unique_ptr<TableBatch> group = std::move(m_group);
    try {
        group->commit();
    } catch (const StoreError &) {
        // Nothing of the group is told saved: each file is captured again in a group of its
        // own, so that the files that can be saved are, and the others say why not.
        group.reset();
        QStringList files;
        for (const auto &[file, outcome] : pending) files << file;
        redoOneByOne(files);
        return;
    }
    for (const auto &[file, outcome] : pending) m_settled(file, outcome);
}

void BulkImport::redoOneByOne(const QStringList &files)
{
    for (const QString &file : files) {
        ImportOutcome outcome;
        try {
            TableBatch single(captureTables(m_ws));
            outcome = captureFile(file);
            single.commit();
        } catch (const StoreError &e) {
            outcome = failed(e.message());
        }
        m_settled(file, outcome);
    }
}

} // namespace kerbo
