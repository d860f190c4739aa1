// The dBASE reader: any bytes as the links table and as a sentence table, opened, walked and
// every field read.
#include "FuzzSupport.h"
#include "store/Schemas.h"
#include "store/Table.h"

#include <QDir>
#include <QFile>

using namespace kerbo;

namespace {
void walk(const TableSchema &schema, const QByteArray &bytes)
{
    const QString path = QDir(fuzz::workDir()).filePath(schema.file);
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    f.write(bytes);
    f.close();
    Table t(schema, fuzz::workDir());
    try {
        t.open();
        int rows = 0;
        for (t.first(); !t.eof() && rows < 10000; t.next(), ++rows)
            for (const FieldDef &field : t.fields()) t.text(field.name);
        t.close();
    } catch (const StoreError &) {
        // A file that is not a table is refused with a message: that is the answer wanted.
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::application();
    const QByteArray bytes = fuzz::bytes(data, size);
    walk(schemas::liens(), bytes);
    walk(schemas::sor(1), bytes);
    return 0;
}
