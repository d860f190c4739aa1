// Sheets parsed per second by each parser, from the text in memory to a row object, against a
// floor measured in the same run: splitting the same texts into lines and reading each line once,
// the least any parser has to do.
#include "SheetTexts.h"
#include "capture/MakerSheet.h"
#include "capture/QuarmelSheet.h"
#include "capture/SheetText.h"
#include "capture/VintoliaSheet.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <cstdio>
#include <functional>

using namespace kerbo;

namespace {

volatile qsizetype g_sink = 0; // keeps the work from being optimised away

// Runs `work` over every text, pass after pass, for at least `ms` milliseconds.
double sheetsPerSecond(const QStringList &texts, const std::function<void(const QString &)> &work, int ms = 1500)
{
    for (const QString &t : texts) work(t); // warm-up pass
    QElapsedTimer timer;
    timer.start();
    qint64 sheets = 0;
    do {
        for (const QString &t : texts) work(t);
        sheets += texts.size();
    } while (timer.elapsed() < ms);
    return sheets * 1e9 / double(timer.nsecsElapsed());
}

void floorWork(const QString &text)
{
    const QStringList lines = splitSheetLines(text);
    qsizetype n = 0;
    for (const QString &l : lines) n += l.contains(QStringLiteral("Fiche créée le")) ? 1 : 0;
    g_sink = g_sink + n;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    constexpr int kVariants = 2000;
    QStringList maker, vintolia, quarmel;
    for (int i = 0; i < kVariants; ++i) {
        maker << bench::makerSheet(i);
        vintolia << bench::vintoliaSheet(i);
        quarmel << bench::quarmelSheet(i);
    }
    SheetContext context;
    context.name = QStringLiteral("Produit");
    context.ribParDefaut = QStringLiteral("RIP");
    context.managedAccounts = 2;
    context.today = QDate(2026, 12, 13);
    QRandomGenerator random(1);
    context.random = &random;

    struct Case {
        const char *name;
        const QStringList *texts;
        std::function<void(const QString &)> parse;
    };
    const QList<Case> cases{
        {"fabricant (writeMakerSheet)", &maker,
         [&](const QString &t) {
             QStringList lines = splitSheetLines(t);
             removeBlankLines(lines);
             g_sink = g_sink + parseMakerSheet(lines, context).text(SheetField::Remarques).size();
         }},
        {"vintolia (writeVintoliaSheet)", &vintolia,
         [&](const QString &t) {
             QStringList lines = splitSheetLines(t);
             dropLeadingBanners(lines);
             g_sink = g_sink + parseVintoliaSheet(lines, context, false).text(SheetField::Remarques).size();
         }},
        {"quarmel (writeQuarmelSheet)", &quarmel,
         [&](const QString &t) {
             g_sink = g_sink + parseQuarmelSheet(splitSheetLines(t), context).text(SheetField::Remarques).size();
         }},
    };

    std::printf("%-40s %14s %14s %10s %s\n", "parser", "sheets/s", "floor/s", "x floor", "aim 50,000/s");
    bool allAboveAim = true;
    for (const Case &c : cases) {
        const double floor = sheetsPerSecond(*c.texts, floorWork);
        const double rate = sheetsPerSecond(*c.texts, c.parse);
        const bool ok = rate >= 50000;
        allAboveAim = allAboveAim && ok;
        std::printf("%-40s %14.0f %14.0f %10.1f %s\n", c.name, rate, floor, floor / rate, ok ? "ok" : "BELOW");
    }
    return allAboveAim ? 0 : 1;
}
