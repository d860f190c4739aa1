// Time to write kerbo.ics for 10,000 sheets with a closing date and 100,000 claims (a third of
// them waiting, so some 43,000 events), against the floor of the same lines written by a plain
// loop: the same rows read by the same queries, the same lines of each event appended as they
// come, without escaping or folding, and the file written the same way.
#include "ClaimsFolder.h"
#include "common/Locale.h"
#include "refunds/CalendarExport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <cstdio>

using namespace kerbo;

namespace {

// Every sheet gets a DateLimite in fillClaimsFolder, which is why main expects result.sheets to
// equal kSheets.
constexpr int kSheets = 10000;
constexpr int kClaims = 100000;

// The same work by hand: no libical, no escaping, no line folding.
qint64 plainLoop(Workspace &ws, int days)
{
    // Only sheets with a closing date, in NumOrdre order. The loop reads them by column position:
    // r[0] is NumOrdre, r[1] NomProduit, r[2] DateLimite, r[3] and r[4] the offers, r[5] to r[7]
    // the first three address lines.
    const QList<QVariantList> sheets = ws.produits().query(
        QStringLiteral("SELECT NumOrdre, NomProduit, DateLimite, Offre1, Offre2, Adresse1, Adresse2, Adresse3, "
                       "Adresse4, Adresse5, Adresse6 FROM Produits WHERE DateLimite IS NOT NULL ORDER BY NumOrdre"));
    // Waiting claims have a sending date but no refund date. With fillClaimsFolder's data these
    // are the rows with i % 3 == 0, 33,334 of them.
    const QList<QVariantList> claims = ws.rembours3().query(
        QStringLiteral("SELECT NomRembours, NomProduit, MontantPrevu, DateEnvoi, DateRelance, Nom FROM Rembours3 "
                       "WHERE DateRembours IS NULL AND DateEnvoi IS NOT NULL ORDER BY NomRembours"));
    // A constant DTSTAMP, not the clock, so every round writes the same bytes.
    const QByteArray stamp = "DTSTAMP:20261213T090000Z\r\n";
    QByteArray out = "BEGIN:VCALENDAR\r\nPRODID:-//Kerbo//Kerbo Connect 1.01//FR\r\nVERSION:2.0\r\nCALSCALE:GREGORIAN\r\n";
    auto day = [](const QDate &d) { return d.toString(QStringLiteral("yyyyMMdd")).toLatin1(); };
    for (const QVariantList &r : sheets) {
        const QDate d = QDate::fromString(r[2].toString(), Qt::ISODate);
        out += "BEGIN:VEVENT\r\nUID:fiche-" + QByteArray::number(r[0].toLongLong()) + "@kerbo\r\n" + stamp;
        // All-day events end on the next day: 2026-12-13 gives DTSTART 20261213 and DTEND
        // 20261214.
        out += "DTSTART;VALUE=DATE:" + day(d) + "\r\nDTEND;VALUE=DATE:" + day(d.addDays(1)) + "\r\n";
        const QByteArray summary = "Date limite ODR : " + r[1].toString().toUtf8();
        // Each backslash-n pair is iCalendar's escaped line break inside a text value, written as
        // two characters.
        out += "SUMMARY:" + summary + "\r\nDESCRIPTION:" + r[3].toString().toUtf8() + "\\n" + r[4].toString().toUtf8() +
               "\\nAdresse de l'offre :\\n" + r[5].toString().toUtf8() + "\\n" + r[6].toString().toUtf8() + "\\n" +
               r[7].toString().toUtf8() + "\r\nTRANSP:TRANSPARENT\r\n";
        // An alarm three days before the date, repeating the summary.
        out += "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-P3D\r\nDESCRIPTION:" + summary + "\r\nEND:VALARM\r\nEND:VEVENT\r\n";
    }
    for (const QVariantList &r : claims) {
        const QDate sent = QDate::fromString(r[3].toString(), Qt::ISODate);
        const QDate reminded = QDate::fromString(r[4].toString(), Qt::ISODate);
        // A reminder date, when set, replaces the sending date. With days = 60, a claim sent on
        // 2026-10-14 and never reminded is expected on 2026-12-13.
        const QDate d = (reminded.isValid() ? reminded : sent).addDays(days);
        // The claim name holds spaces and accented letters, so it is percent-encoded as UTF-8 for
        // the UID: é becomes %C3%A9.
        out += "BEGIN:VEVENT\r\nUID:remboursement-" + QUrl::toPercentEncoding(r[0].toString()) + "@kerbo\r\n" + stamp;
        out += "DTSTART;VALUE=DATE:" + day(d) + "\r\nDTEND;VALUE=DATE:" + day(d.addDays(1)) + "\r\n";
        out += "SUMMARY:Remboursement attendu : " + r[1].toString().toUtf8() + " (" + formatMoney(r[2].toDouble()).toUtf8() +
               " €)\r\nDESCRIPTION:Demande envoyée le " + formatDate(sent).toUtf8() + "\\nCompte : " +
               r[5].toString().toUtf8() + "\\nRéférence : " + r[0].toString().toUtf8() +
               "\r\nTRANSP:TRANSPARENT\r\nEND:VEVENT\r\n";
    }
    out += "END:VCALENDAR\r\n";
    // QSaveFile writes a temporary file and replaces plain.ics only on commit(). The returned size
    // is that of the bytes built in memory.
    QSaveFile file(ws.path(QStringLiteral("plain.ics")));
    file.open(QIODevice::WriteOnly);
    file.write(out);
    file.commit();
    return out.size();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    useFrenchLocale();
    QTemporaryDir root;
    const QString dir = root.filePath(QStringLiteral("dossier"));
    // The folder is filled through its own Workspace, then opened again here, so the export reads
    // rows already on disk.
    bench::fillClaimsFolder(dir, kSheets, kClaims);

    FakeServices fakes;
    Workspace ws(dir, fakes.services());
    prepareWorkspace(ws);
    // Each measure is taken three times, the best kept: the disk's flush times vary a lot.
    constexpr int kRounds = 3;
    // -1 means no round yet: the first round's time is kept as it is, later ones only if lower.
    qint64 exportMs = -1, floorMs = -1, exportBytes = 0, floorBytes = 0;
    CalendarExport result;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer t;
        t.start();
        result = exportCalendar(ws);
        const qint64 ms = t.elapsed();
        exportMs = exportMs < 0 ? ms : std::min(exportMs, ms);
        // The export's size is read from the file it wrote at result.path.
        exportBytes = QFile(result.path).size();

        t.restart();
        floorBytes = plainLoop(ws, 60);
        const qint64 floor = t.elapsed();
        floorMs = floorMs < 0 ? floor : std::min(floorMs, floor);
    }
    std::printf("%d sheets and %d claims: %d closing dates, %d expected refunds; best of %d rounds\n", kSheets, kClaims,
                result.sheets, result.claims, kRounds);
    std::printf("%-52s %8lld ms  (%lld bytes)\n", "exportCalendar (libical)", exportMs, exportBytes);
    std::printf("%-52s %8lld ms  (%lld bytes)\n", "floor: the same lines by a plain loop", floorMs, floorBytes);
    // Example: 540 ms against 200 ms gives 2.70, within the aim.
    const double ratio = floorMs > 0 ? double(exportMs) / double(floorMs) : 0;
    // The exit status is 0 only when the export reports success, every sheet became an event and
    // the ratio is at most 3.
    const bool ok = result.ok && result.sheets == kSheets && ratio <= 3;
    std::printf("export / floor: %.2f  (aim: 3 or less) %s\n", ratio, ok ? "ok" : "ABOVE");
    return ok ? 0 : 1;
}
