// Builds the delivered tables: sor/sor1.dbf ... sor4.dbf from the sentence lists
// data/sor/sorN.txt (UTF-8, one row per line, columns separated by " | "), the empty
// account templates courriers/comptes.db and courriers/comptesocas.db from the schemas, and the
// blank refund workbooks courriers/archives.xls and courriers/copiearchives.xls.
#include "refunds/SpreadsheetArchive.h"
#include "store/Schemas.h"
#include "store/Table.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>
#include <cstdio>

using namespace kerbo;

// Builds the delivered tables in OUTPUT_DIR. Each sor/sorN.txt becomes a freshly recreated table
// whose rows take the first three " | "-separated columns. The two account tables are recreated
// empty, and both blank workbooks are written. A StoreError, a missing list included, stops the
// run with status 1; a wrong argument count gives 2.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: kerbo-datagen SOURCE_DATA_DIR OUTPUT_DIR\n");
        return 2;
    }
    const QString src = QString::fromLocal8Bit(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);
    try {
        QDir(out).mkpath(QStringLiteral("sor"));
        QDir(out).mkpath(QStringLiteral("courriers"));
        for (int n = 1; n <= 4; ++n) {
            QFile list(QDir(src).filePath(QStringLiteral("sor/sor%1.txt").arg(n)));
            if (!list.open(QIODevice::ReadOnly)) throw StoreError(QStringLiteral("missing ") + list.fileName());
            Table t(schemas::sor(n), out);
            // Dropping an existing table first means a rerun replaces the earlier rows instead of
            // adding to them.
            if (t.exists()) t.drop();
            t.create();
            t.open();
            QTextStream in(&list);
            in.setEncoding(QStringConverter::Utf8);
            while (!in.atEnd()) {
                const QString line = in.readLine();
                // Blank or whitespace-only lines produce no row.
                if (line.trimmed().isEmpty()) continue;
                const QStringList cols = line.split(QStringLiteral(" | "));
                t.append();
                // Missing columns become empty and extra ones are ignored: "a | b" sets LISTE1
                // "a", LISTE2 "b" and LISTE3 "".
                for (int c = 0; c < 3; ++c) t.setValue(QStringLiteral("LISTE%1").arg(c + 1), cols.value(c).trimmed());
                t.post();
            }
            t.close();
        }
        for (const auto &[name, file] : {std::pair{"Comptes", "courriers/comptes.db"}, std::pair{"ComptesOcas", "courriers/comptesocas.db"}}) {
            Table t(schemas::accountTable(QString::fromLatin1(name), QString::fromLatin1(file)), out);
            if (t.exists()) t.drop();
            // The account tables are only created, never opened, so they ship with no rows.
            t.create();
        }
        for (const WorkbookFile which : {WorkbookFile::Archives, WorkbookFile::Copy}) {
            QString error;
            const QString path = QDir(out).filePath(QStringLiteral("courriers/") + workbookBackupName(which));
            if (!workbook::write(blankWorkbook(which), path, &error)) throw StoreError(error);
        }
    } catch (const StoreError &e) {
        std::fprintf(stderr, "kerbo-datagen: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
