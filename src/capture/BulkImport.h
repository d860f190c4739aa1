#pragma once
// Many offer files imported in one run (kerbo-import): the sheets are written in groups, each
// group one transaction on every table a capture writes, and a file's outcome is handed on only
// once its group is on disk. A run killed at any moment has stored every sheet it reported;
// what it had not reported yet may or may not be there. The program's own capture keeps one
// sheet per write and never goes through here.
#include "SheetImport.h"

#include <QElapsedTimer>
#include <functional>

namespace kerbo {

class TableBatch;

// A group is written when it holds this many sheets or is this old, whichever comes first.
struct GroupLimits {
    int sheets = 200;
    int milliseconds = 250;
};

class BulkImport {
public:
    // Told once per file, in the order of the files, when its outcome is final.
    using Settled = std::function<void(const QString &file, const ImportOutcome &outcome)>;

    BulkImport(Workspace &ws, ImportRequest request, Settled settled, GroupLimits limits = {});
    ~BulkImport(); // a group not finished is abandoned: none of its files is told
    BulkImport(const BulkImport &) = delete;
    BulkImport &operator=(const BulkImport &) = delete;

    // Reads and captures one file into the current group; writes the group when it is full
    // or old enough.
    void add(const QString &file);
    // Writes the group under way.
    void finish();

private:
    ImportOutcome captureFile(const QString &file);
    void commitGroup();
    void redoOneByOne(const QStringList &files);

    Workspace &m_ws;
    ImportRequest m_request;
    Settled m_settled;
    GroupLimits m_limits;
    std::unique_ptr<TableBatch> m_group;
    QElapsedTimer m_age;
    QList<QPair<QString, ImportOutcome>> m_pending; // captured in the group, not told yet
};

} // namespace kerbo
