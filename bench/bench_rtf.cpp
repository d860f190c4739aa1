// Time to load and save back a refund archive document of 20,000 claim lines (tabs, bold titles,
// Arial 9) with our RTF reader and writer, against the floor of `unrtf --text` reading the same
// file in the same run (process start included).
#include "letters/Rtf.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cstdio>

using namespace kerbo;

namespace {

// Twenty thousand claims at one title every 500 gives 40 title paragraphs. The closing line's text
// "20000 rembours" is written literally, so it does not follow this constant.
constexpr int kClaims = 20000;
// Each measure runs this many times, and bestOf keeps the fastest one.
constexpr int kRuns = 3;

// Plain and bold runs differ only in weight. Both carry the Arial 9 family and size, so the saved
// file is expected to keep those attributes on every run.
QTextCharFormat arial9(bool bold)
{
    QTextCharFormat f;
    f.setFontFamilies({QStringLiteral("Arial")});
    f.setFontPointSize(9);
    f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    return f;
}

// Archive runs of 500 claims: a bold title, one tab-separated line per claim, a totals line.
void archive(QTextDocument &doc)
{
    QTextCursor c(&doc);
    const QTextCharFormat plain = arial9(false), bold = arial9(true);
    for (int i = 0; i < kClaims; ++i) {
        // The first title is written without a new block, into the empty paragraph the document
        // starts with. Each later title opens its own paragraph.
        if (i % 500 == 0) {
            if (i) c.insertBlock();
            // The title's day goes through 01 to 28. For example, i = 500 gives day 02, and i =
            // 14000 gives 14000 / 500 = 28, 28 % 28 = 0, so day 01 again.
            c.insertText(QStringLiteral("Archives du %1/12/2026").arg(1 + i / 500 % 28, 2, 10, QLatin1Char('0')), bold);
        }
        c.insertBlock();
        c.insertText(QStringLiteral("%1/%2/2026\tProduit remboursé numéro %3\tMARTIN Anne\tODR\t%4,%5 €\t")
                         .arg(1 + i % 28, 2, 10, QLatin1Char('0')).arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                         .arg(i).arg(1 + i % 9).arg(i % 100, 2, 10, QLatin1Char('0')),
                     plain);
        // Every third claim (i = 0, 3, 6, …) ends with "en attente" in bold after the plain text.
        // This puts two formats in the same paragraph.
        c.insertText(i % 3 ? QStringLiteral("reçu") : QStringLiteral("en attente"), i % 3 ? plain : bold);
    }
    c.insertBlock();
    c.insertText(QStringLiteral("Total\t20000 rembours"), bold);
}

// Returns -1 as soon as one run reports failure, without running the rest. Otherwise it returns
// the smallest nanosecond time over kRuns runs.
template <typename F> qint64 bestOf(F f)
{
    qint64 best = -1;
    for (int r = 0; r < kRuns; ++r) {
        QElapsedTimer t;
        t.start();
        if (!f()) return -1;
        const qint64 ns = t.nsecsElapsed();
        best = best < 0 ? ns : std::min(best, ns);
    }
    return best;
}

double ms(qint64 ns) { return ns / 1e6; }

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ArchivesRembours.rtf"));
    const QString back = dir.filePath(QStringLiteral("ArchivesRembours2.rtf"));
    {
        QTextDocument doc;
        archive(doc);
        if (!rtf::save(path, doc)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 2;
        }
    }
    const qint64 bytes = QFileInfo(path).size();

    QTextDocument loaded;
    // The three load runs all go into the same document. The save that follows writes that
    // document back to a second file.
    const qint64 load = bestOf([&] { return rtf::load(path, loaded); });
    const qint64 save = bestOf([&] { return rtf::save(back, loaded); });
    // A fresh document on each run, so the combined time covers one load into an empty document
    // and one save.
    const qint64 both = bestOf([&] {
        QTextDocument d;
        return rtf::load(path, d) && rtf::save(back, d);
    });
    QByteArray unrtfOut;
    const qint64 floor = bestOf([&] {
        QProcess p;
        p.start(QStringLiteral("unrtf"), {QStringLiteral("--text"), path});
        // The wait is capped at 600000 ms, ten minutes. A timeout, or a nonzero exit code, makes
        // bestOf return -1, which ends the program with status 2.
        if (!p.waitForFinished(600000) || p.exitCode() != 0) return false;
        unrtfOut = p.readAllStandardOutput();
        return true;
    });
    if (floor < 0) {
        std::fprintf(stderr, "unrtf --text failed: run scripts/install-deps.sh\n");
        return 2;
    }
    QFile first(path), second(back);
    first.open(QIODevice::ReadOnly);
    second.open(QIODevice::ReadOnly);
    // Compares the original file with the one saved from the loaded document, byte for byte.
    const bool same = first.readAll() == second.readAll();

    std::printf("archive document: %d claims, %lld bytes, %d paragraphs read back, saved back %s\n", kClaims,
                bytes, loaded.blockCount(), same ? "byte for byte" : "DIFFERENT");
    std::printf("%-28s %10.1f ms\n", "load (rtf::load)", ms(load));
    std::printf("%-28s %10.1f ms\n", "save (rtf::save)", ms(save));
    std::printf("%-28s %10.1f ms\n", "load and save back", ms(both));
    std::printf("%-28s %10.1f ms  (%lld bytes of text)\n", "floor: unrtf --text", ms(floor),
                qint64(unrtfOut.size()));
    std::printf("load and save back: %.2f x floor (aim: at most 1)\n", double(both) / double(floor));
    // Succeeds only when the round trip gives identical bytes and load plus save takes no longer,
    // in nanoseconds, than unrtf's best run.
    return same && both <= floor ? 0 : 1;
}
