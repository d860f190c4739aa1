// The child of the kill test: in the working folder it is given, it captures sheets, records a
// claim for each and runs the exit backup every third round, for ever. Each step that the
// program would tell the user is stored is reported on standard output only once it returned,
// one line each: "sheet <name>", "claim <key>", "backup". The parent kills it at random.
//   kerbo-crash-child <working folder> <first number> <offer text file>
// Every sheet is the same offer text saved under its own name.
#include "app/Shutdown.h"
#include "app/Startup.h"
#include "capture/SheetImport.h"
#include "common/Doubles.h"
#include "letters/Claims.h"
#include "letters/LetterComposition.h"
#include "workspace/Workspace.h"

#include <QGuiApplication>
#include <QDir>
#include <cstdio>

using namespace kerbo;

namespace {
void report(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    // Storing a sheet draws its barcode: fonts need the GUI application (no display is used).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 4) return 2;
    const QString dir = QString::fromLocal8Bit(argv[1]);
    int n = QString::fromLatin1(argv[2]).toInt();
    QString error;
    const std::optional<QString> text = readSheetFile(QString::fromLocal8Bit(argv[3]), &error);
    if (!text) return 2;
    FakeServices fakes(QDir(dir).filePath(QStringLiteral("pdf")));
    Workspace ws(dir, fakes.services());
    prepareWorkspace(ws);
    const ClaimAccount account{QStringLiteral("MARTIN Anne"), QStringLiteral("MA")};
    for (;; ++n) {
        const QString name = QStringLiteral("Produit %1").arg(n);
        ImportRequest request;
        request.name = name;
        const ImportOutcome outcome = importSheetText(ws, *text, request);
        if (!outcome.saved) {
            report(QStringLiteral("refused ") + outcome.refusal);
            return 3;
        }
        report(QStringLiteral("sheet ") + outcome.name);
        if (fileClaim(ws, outcome.name, account, shownAmount(2.5)) == ClaimResult::Recorded)
            report(QStringLiteral("claim ") + claimKey(outcome.name, account.initials));
        if (n % 3 == 0) {
            backUpTables(ws, {});
            if (fakes.dialogs.log().isEmpty()) report(QStringLiteral("backup"));
            fakes.dialogs.clear();
        }
    }
}
