/*
 * Builds what the capture tests share: paths and decoded lines of the fixture files under the
 * source tree, a parser context with fixed defaults, a working folder set up as at start, and a
 * field-by-field row comparison. Fixtures are read through the capture's own decoding and line
 * splitting, so tests see the lines the importer sees. CaptureWorkspace and addManagedAccounts
 * give a ready Workspace, and compareFields checks any row type that offers value(field).
 * workedExampleFields and zbarDecode give the expected result of the worked example and the text
 * of a rendered barcode.
 */
#pragma once
// Shared by the capture tests: sheet fixtures, a parser context, a prepared working folder.
#include "TempWorkDir.h"
#include "app/Startup.h"
#include "workspace/Workspace.h"
#include "capture/SheetRow.h"
#include "capture/SheetText.h"
#include "common/Doubles.h"
#include "community/Identif.h"
#include "store/Fields.h"

#include <QFile>
#include <QProcess>
#include <QTest>

namespace kerbo::test {

inline QString captureFixture(const QString &name)
{
    // The directory is a compile-time string glued to the literal, so fixtures are read from the
    // source tree and not copied next to the binary.
    return QStringLiteral(KERBO_TEST_SOURCE_DIR "/capture/data/") + name;
}

inline QByteArray captureFixtureBytes(const QString &name)
{
    QFile f(captureFixture(name));
    // qFatal ends the whole test run, so a missing fixture shows as a hard stop and not as many
    // failed comparisons.
    if (!f.open(QIODevice::ReadOnly)) qFatal("missing fixture %s", qPrintable(name));
    return f.readAll();
}

inline QStringList captureFixtureLines(const QString &name)
{
    // Decoding comes before splitting, so line indexes used by the tables count decoded lines of
    // text and not raw byte lines.
    return splitSheetLines(decodeSheetBytes(captureFixtureBytes(name)));
}

// The fixed date keeps results that depend on today stable; defaults give kind RIB and two managed
// accounts.
inline SheetContext sheetContext(const QString &name, const QString &rib = QStringLiteral("RIB"), int accounts = 2,
                                 const QDate &today = QDate(2026, 12, 13))
{
    SheetContext c;
    c.name = name;
    c.ribParDefaut = rib;
    c.managedAccounts = accounts;
    c.today = today;
    return c;
}

// Managed accounts numbered 1 to n, each carrying the count.
inline void addManagedAccounts(Workspace &ws, int n)
{
    // Every account record gets the same NbComptes n; with n = 2, records 1 and 2 both hold 2.
    for (int i = 1; i <= n; ++i) {
        ws.comptes().append();
        ws.comptes().setValue(QStringLiteral("Numero"), i);
        ws.comptes().setValue(field::Name, QStringLiteral("Compte %1").arg(i));
        ws.comptes().setValue(QStringLiteral("NbComptes"), n);
        // Each record is posted before the next append, so each one is stored on its own.
        ws.comptes().post();
    }
}

// A working folder prepared as the program prepares it at start.
struct CaptureWorkspace {
    // dir and fakes are declared before ws, so they are built first; ws's initializer reads both.
    TempWorkDir dir;
    FakeServices fakes;
    Workspace ws{dir.path(), fakes.services()};
    // The constructor body runs after all members exist, so preparation sees a complete Workspace.
    CaptureWorkspace() { prepareWorkspace(ws, storeEverySheetIdentif); }
};

// Compares the fields of a row with (field, expected) pairs; an invalid expected value means
// "left unset".
template <typename Row>
void compareFields(const Row &row, const QList<QPair<QString, QVariant>> &expected)
{
    for (const auto &[field, value] : expected) {
        const QVariant got = row.value(field);
        // Passes when the field is absent (invalid) or holds a null value.
        if (!value.isValid()) {
            QVERIFY2(!got.isValid() || got.isNull(), qPrintable(field + QStringLiteral(" should be unset, is ") + got.toString()));
            continue;
        }
        // Only the expected value's type picks the tolerant path: {"PrixEuro", 0.0} is compared
        // within 1e-9, while {"Reste", 2} must be equal.
        if (value.typeId() == QMetaType::Double)
            QVERIFY2(qAbs(got.toDouble() - value.toDouble()) < 1e-9, qPrintable(field + QStringLiteral(": ") + got.toString()));
        else
            QVERIFY2(got == value, qPrintable(field + QStringLiteral(": got «") + got.toString() + QStringLiteral("» expected «") +
                                              value.toString() + QStringLiteral("»")));
    }
}

using FieldList = QList<QPair<QString, QVariant>>;

// The worked example of the maker's sheet, field for field (default kind RIP, two accounts).
inline FieldList workedExampleFields(const QString &name = QStringLiteral("Biscuits au beurre"))
{
    const QStringList lines = captureFixtureLines(QStringLiteral("maker_worked_example.txt"));
    return FieldList{
        {"NomProduit", name},
        {"Cree", QStringLiteral("Fiche créée le : 12/03/2008")},
        {"Preuve", QStringLiteral("Preuve d'achat : code-barres découpé")},
        {"Reste", 2},
        {"Interet", 10},
        {"TyOffre", QStringLiteral("ODR")},
        {"Offre1", QStringLiteral("Offre 1er achat remboursé")},
        {"Offre2", QStringLiteral("Dans la limite d'un remboursement par foyer")},
        {"Piece1", QStringLiteral("- RIP")},
        {"Piece2", QStringLiteral("- Ticket de caisse")},
        {"Piece3", QVariant()},
        {"Piece4", QVariant()},
        {"Piece5", QVariant()},
        {"DateLimite", QDate(2008, 6, 30)},
        {"Timbre", QStringLiteral("Timbre remboursé")},
        {"Rayon", QStringLiteral("epicerie")},
        {"PrixIndi", QStringLiteral("Prix indicatif : 2.35€")},
        {"PrixEuro", 2.35},
        {"PrixFranc", QStringLiteral("15,41")},
        {"Adresse1", QStringLiteral("Opération Biscuits au beurre")},
        {"Adresse2", QStringLiteral("CS 70012")},
        {"Adresse3", QStringLiteral("13102 ROUSSET CEDEX")},
        {"Adresse4", QString()},
        {"Adresse5", QString()},
        {"Adresse6", QString()},
        {"Gencod1", QStringLiteral("3 123456 789012")},
        {"GencodDefaut", QStringLiteral("3 123 456 789 012")},
        {"Gencod2", QString()},
        {"Gencod3", QString()},
        {"Gencod4", QString()},
        {"Remarques", QStringList(lines.mid(20, 15)).join(QLatin1Char('\n'))},
        {"Enseigne", QStringLiteral("Auchan Carrefour ")},
    };
}

// Decodes a PNG with zbarimg; the decoded text ("EAN-13:3017620422003"), empty when none.
inline QString zbarDecode(const QByteArray &png, const QString &folder)
{
    // The PNG goes to a fixed name in the folder, so calls with the same folder overwrite one
    // another.
    const QString path = folder + QStringLiteral("/barcode.png");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(png);
    f.close();
    QProcess p;
    p.start(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), path});
    p.waitForFinished(30000);
    // If zbarimg is missing, fails, or passes the 30-second wait, the output is empty and an empty
    // string comes back.
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

} // namespace kerbo::test
