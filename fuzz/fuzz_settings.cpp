// The settings files: any bytes read as a settings file, then written back and read again the
// same; and read as the reminder delay, which is always a usable number of days.
#include "FuzzSupport.h"
#include "refunds/Overdue.h"
#include "store/SettingsFiles.h"

#include <QDir>
#include <QFile>

using namespace kerbo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Runs once per process, so the params folder exists before the first write below.
    static const bool folder = QDir(fuzz::workDir()).mkpath(QStringLiteral("params"));
    (void)folder;
    static SettingsFiles settings(fuzz::workDir());
    QFile f(QDir(fuzz::workDir()).filePath(QStringLiteral("params/fuzz.txt")));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    f.write(fuzz::bytes(data, size));
    f.close();
    const std::optional<QStringList> lines = settings.read(QStringLiteral("params/fuzz.txt"));
    fuzz::require(lines.has_value(), "an existing file reads");
    // These two variants run on the same bytes only to reach their own code; their results are not
    // checked.
    settings.readWithDefault(QStringLiteral("params/fuzz.txt"), {QStringLiteral("a"), QStringLiteral("b")});
    settings.readOrLeave(QStringLiteral("params/fuzz.txt"), 3);
    // Writing back what was read and reading it again must succeed, whatever characters the
    // original bytes held.
    settings.write(QStringLiteral("params/fuzz.txt"), *lines);
    const std::optional<QStringList> again = settings.read(QStringLiteral("params/fuzz.txt"));
    fuzz::require(again.has_value(), "a written file reads");
    // The same bytes are read again as the reminder-delay file. Its reader must keep the days
    // within 1 to kLongestReminderDelay and give kDefaultReminderDelay when the text is not valid.
    QFile delay(QDir(fuzz::workDir()).filePath(QStringLiteral("params/Relance.txt")));
    if (delay.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        delay.write(fuzz::bytes(data, size));
        delay.close();
        const ReminderDelay d = readReminderDelay(settings);
        fuzz::require(d.days >= 1 && d.days <= kLongestReminderDelay, "the delay is a usable number of days");
        fuzz::require(d.valid || d.days == kDefaultReminderDelay, "a bad delay gives the default");
        // Builds the message from whatever raw text was read, so odd content reaches it too.
        badReminderDelayMessage(d.read);
    }
    return 0;
}
