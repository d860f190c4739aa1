// The personal list's column choice: any bytes read as params/Select.txt, then saved and read
// again the same.
#include "FuzzSupport.h"
#include "lists/PersonalList.h"
#include "store/SettingsFiles.h"

#include <QDir>
#include <QFile>

using namespace kerbo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Runs once per process: the static makes the params folder exist before the first write
    // below, and later inputs skip it.
    static const bool folder = QDir(fuzz::workDir()).mkpath(QStringLiteral("params"));
    (void)folder;
    static SettingsFiles settings(fuzz::workDir());
    QFile f(QDir(fuzz::workDir()).filePath(QStringLiteral("params/Select.txt")));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    f.write(fuzz::bytes(data, size));
    f.close();
    // Whatever the bytes hold, the loaded choice must survive a save and a second load unchanged.
    // It must also list back as exactly kListColumnCount lines, each "oui" or "non".
    const ColumnChoice read = loadColumnChoice(settings);
    fuzz::require(saveColumnChoice(settings, read), "the choice is written");
    fuzz::require(loadColumnChoice(settings) == read, "the choice reads back the same");
    const QStringList lines = columnChoiceLines(read);
    fuzz::require(lines.size() == kListColumnCount, "fifteen lines");
    for (const QString &l : lines) fuzz::require(l == QLatin1String("oui") || l == QLatin1String("non"), "oui or non");
    return 0;
}
