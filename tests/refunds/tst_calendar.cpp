/*
 * Exports the calendar from a workspace holding several product sheets and claims, then reads the
 * resulting kerbo.ics with two separate parsers: python's icalendar library in a subprocess, and
 * libical linked into the test. CalendarFixture adds to the reminder fixture a sheet with no
 * closing date, a sheet with a long punctuated name, a refunded claim and a reminded one, so the
 * export should yield two sheet events and two claim events. The tests compare each event's fields
 * by UID, check that UIDs stay stable when the file is exported again, and check how UIDs are
 * encoded. They also cover the failure message when the file's place is taken, and the Utilitaires
 * panel whose tick and button drive the export.
 */
#include "ReminderFixture.h"
#include "TestMain.h"
#include "refunds/CalendarExport.h"
#include "refunds/ui/CalendarPanel.h"

#include <QCheckBox>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <libical/ical.h>

using namespace kerbo;
using namespace kerbo::test;

namespace {

// The events of a calendar file as python's icalendar reads them: uid -> one line of
// "summary|start|end|alarm triggers|description".
QMap<QString, QString> pythonEvents(const QString &path, QString *error)
{
    // One tab-separated line per VEVENT; alarm triggers are joined by commas and description
    // newlines become '/', so each event fits on one line. A failed assert (no VERSION, PRODID or
    // DTSTAMP) exits non-zero.
    static const char *script = R"(
import sys
from icalendar import Calendar
cal = Calendar.from_ical(open(sys.argv[1], 'rb').read())
assert cal.get('VERSION') == '2.0', 'no version'
assert cal.get('PRODID'), 'no prodid'
for e in cal.walk('VEVENT'):
    assert e.get('DTSTAMP') is not None, 'no dtstamp'
    triggers = ','.join(str(a.get('TRIGGER').dt) for a in e.walk('VALARM'))
    desc = str(e.get('DESCRIPTION', '')).replace('\n', '/')
    print('\t'.join([str(e.get('UID')), str(e.get('SUMMARY')), e.get('DTSTART').dt.isoformat(),
                     e.get('DTEND').dt.isoformat(), triggers, desc]))
)";
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(script), path});
    p.waitForFinished(60000);
    QMap<QString, QString> out;
    // A non-zero exit, from an assertion, a parse error or a missing module, gives an empty map
    // with stderr as the error.
    if (p.exitCode() != 0) {
        *error = QString::fromUtf8(p.readAllStandardError());
        return out;
    }
    for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        // The key is the UID before the first tab; the value keeps the other fields tab-separated,
        // which is why the tests slice it with section.
        out.insert(line.left(tab), line.mid(tab + 1));
    }
    return out;
}

// Deleter for unique_ptr, so the parsed tree is freed on every return path.
struct IcalFree {
    void operator()(icalcomponent *c) const { icalcomponent_free(c); }
};

// libical's own parser: the UIDs of the events, and whether it found any error in the file.
QStringList libicalUids(const QByteArray &text, bool *clean)
{
    std::unique_ptr<icalcomponent, IcalFree> cal(icalparser_parse_string(text.constData()));
    *clean = cal && icalcomponent_isa(cal.get()) == ICAL_VCALENDAR_COMPONENT &&
             icalcomponent_count_errors(cal.get()) == 0 && icalrestriction_check(cal.get()) == 1 &&
             icalcomponent_count_errors(cal.get()) == 0;
    QStringList uids;
    // With no parse result there is nothing to walk, so no UIDs come back.
    if (!cal) return uids;
    for (icalcomponent *e = icalcomponent_get_first_component(cal.get(), ICAL_VEVENT_COMPONENT); e;
         e = icalcomponent_get_next_component(cal.get(), ICAL_VEVENT_COMPONENT))
        uids << QString::fromUtf8(icalcomponent_get_uid(e));
    return uids;
}

int sheetNumber(Workspace &ws, const QString &name)
{
    Table &p = ws.produits();
    p.locate(QStringLiteral("NomProduit"), name);
    // NumOrdre of the located sheet is the number sheetEventUid builds the sheet's UID from.
    return p.integer(QStringLiteral("NumOrdre"));
}

void addSheet(Workspace &ws, const QString &name, const QDate &closing)
{
    Table &p = ws.produits();
    p.append();
    p.setValue(QStringLiteral("NomProduit"), name);
    // An invalid date leaves DateLimite null; that is why the "Sans date" sheet gets no event.
    if (closing.isValid()) p.setValue(QStringLiteral("DateLimite"), closing);
    p.post();
}

// The reminder fixture, plus a sheet without closing date, a long accented name with a comma
// and a semicolon, a refunded claim and a reminded one.
struct CalendarFixture : ReminderFixture {
    CalendarFixture()
    {
        addSheet(*ws, QStringLiteral("Sans date"), QDate());
        addSheet(*ws, kLongName, QDate(2008, 9, 1));
        add(Claim{QStringLiteral("Café moulu"), QStringLiteral("SOR"), QStringLiteral("DUPONT Luc"), QDate(2008, 4, 1), 3,
                  QDate(2008, 5, 2), 3});
        add(Claim{QStringLiteral("Thé vert"), QStringLiteral("ODR"), QStringLiteral("DUPONT Luc"), QDate(2008, 1, 10), 4.2,
                  QDate(), std::nullopt});
        Table &c = claims();
        // This claim was sent on 10 January and is given a reminder on 20 April, so its event date
        // must come from the reminder.
        c.locate(QStringLiteral("NomProduit"), QStringLiteral("Thé vert"));
        c.edit();
        c.setValue(QStringLiteral("DateRelance"), QDate(2008, 4, 20));
        c.post();
    }
    QString ics() const { return dir.file(QStringLiteral("kerbo.ics")); }
    // The semicolon and comma must be escaped in iCalendar text, and the length forces line
    // folding.
    const QString kLongName = QStringLiteral("Crème dessert; chocolat, noisettes et éclats de caramel à l'ancienne");
};

} // namespace

// "Exporter vers l'agenda": kerbo.ics as python's icalendar and libical read it, its stable UIDs,
// and the tick that writes it again at each exit.
class TestCalendar : public QObject {
    Q_OBJECT

private slots:
    void eventsAsCalendarsReadThem()
    {
        CalendarFixture f;
        const CalendarExport r = exportCalendar(*f.ws);
        QVERIFY2(r.ok, qPrintable(r.error));
        // Only two of the three sheets count, because "Sans date" has no closing date; only two
        // claims count, because Café moulu is refunded.
        QCOMPARE(r.sheets, 2);
        QCOMPARE(r.claims, 2);

        QString error;
        const QMap<QString, QString> events = pythonEvents(f.ics(), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Four events: two closing dates plus two expected refunds.
        QCOMPARE(events.size(), 4);
        const QString yaourt = sheetEventUid(sheetNumber(*f.ws, kProduct));
        // An all-day event ends on the next day, and its alarm fires three days before; the offer
        // and address lines follow in the description, joined with '/'.
        QVERIFY2(events.value(yaourt).startsWith(
                     QStringLiteral("Date limite ODR : Yaourt nature x8|2008-06-30|2008-07-01|-3 days, 0:00:00|"
                                    "1er achat remboursé/Adresse de l'offre :/Opération Yaourt/Custom Promo 4242/"
                                    "13102 ROUSSET CEDEX")
                         .replace(QLatin1Char('|'), QLatin1Char('\t'))),
                 qPrintable(events.value(yaourt)));
        // Escaped and folded by libical, whole again when read.
        QVERIFY(events.value(sheetEventUid(sheetNumber(*f.ws, f.kLongName)))
                    .startsWith(QStringLiteral("Date limite ODR : ") + f.kLongName + QLatin1Char('\t')));
        // Claims: on the day they become late, counted from the reminder when there is one.
        QCOMPARE(events.value(claimEventUid(kKey)).section(QLatin1Char('\t'), 0, 3),
                 QStringLiteral("Remboursement attendu : Yaourt nature x8 (2,50 €)\t2008-05-04\t2008-05-05\t"));
        // Both events fall 60 days after their starting point: 5 March gives 4 May, and the
        // reminder of 20 April gives 19 June rather than a date counted from 10 January.
        QCOMPARE(events.value(claimEventUid(QStringLiteral("Thé vert DU"))).section(QLatin1Char('\t'), 0, 3),
                 QStringLiteral("Remboursement attendu : Thé vert (4,20 €)\t2008-06-19\t2008-06-20\t"));
        QVERIFY(!events.contains(claimEventUid(QStringLiteral("Café moulu DU"))));

        bool clean = false;
        QStringList uids = libicalUids(f.dir.read(QStringLiteral("kerbo.ics")), &clean);
        QVERIFY(clean);
        uids.sort();
        QStringList expected = events.keys();
        expected.sort();
        // Both parsers must see exactly the same set of events.
        QCOMPARE(uids, expected);
        // Lines end in CRLF.
        QVERIFY(f.dir.read(QStringLiteral("kerbo.ics")).contains("\r\n"));
    }

    // Exported again, the same events keep their UIDs; a closing date changed moves its event
    // and nothing else.
    void exportingAgainUpdates()
    {
        CalendarFixture f;
        QVERIFY(exportCalendar(*f.ws).ok);
        QString error;
        const QMap<QString, QString> first = pythonEvents(f.ics(), &error);
        // The clock moves on an hour so the second export is stamped later; the printed fields
        // leave out DTSTAMP, so only real changes show up.
        f.fakes.clock.set(f.fakes.clock.now().addSecs(3600));
        Table &p = f.ws->produits();
        QVERIFY(p.locate(QStringLiteral("NomProduit"), kProduct));
        p.edit();
        p.setValue(QStringLiteral("DateLimite"), QDate(2008, 7, 15));
        p.post();
        QVERIFY(exportCalendar(*f.ws).ok);
        const QMap<QString, QString> second = pythonEvents(f.ics(), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // QMap keys are sorted, so equal lists mean the same UIDs in both exports.
        QCOMPARE(second.keys(), first.keys());
        QStringList changed;
        for (const QString &uid : first.keys())
            if (first.value(uid) != second.value(uid)) changed << uid;
        const QString moved = sheetEventUid(sheetNumber(*f.ws, kProduct));
        QCOMPARE(changed, QStringList{moved});
        // Fields 1 and 2 are the start and the exclusive end.
        QCOMPARE(second.value(moved).section(QLatin1Char('\t'), 1, 2), QStringLiteral("2008-07-15\t2008-07-16"));
    }

    void uids_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("uid");
        // The key is percent-encoded as UTF-8 between "remboursement-" and "@kerbo": é becomes
        // %C3%A9, @ %40, backslash %5C and space %20.
        QTest::newRow("plain") << kKey << QStringLiteral("remboursement-Yaourt%20nature%20x8%20MA@kerbo");
        QTest::newRow("accents and signs") << QStringLiteral("Thé @ 1\\2 MA")
                                           << QStringLiteral("remboursement-Th%C3%A9%20%40%201%5C2%20MA@kerbo");
    }
    void uids()
    {
        QFETCH(QString, key);
        QFETCH(QString, uid);
        QCOMPARE(claimEventUid(key), uid);
        // Sheet UIDs use the plain number.
        QCOMPARE(sheetEventUid(42), QStringLiteral("fiche-42@kerbo"));
    }

    // A file that cannot be written is told, and what was there stays.
    void failureLeavesThePreviousFile()
    {
        CalendarFixture f;
        // A directory at the target path makes the write fail while leaving something in place to
        // check afterwards.
        QVERIFY(QDir().mkpath(f.ics())); // a folder where the file should go
        exportCalendarTelling(*f.ws);
        QCOMPARE(f.fakes.dialogs.last().title, QStringLiteral("Attention !"));
        QVERIFY(f.fakes.dialogs.last().text.startsWith(QStringLiteral("L'agenda n'a pas pu être enregistré dans ")));
        // Still a directory, so the failed export did not replace it.
        QVERIFY(QFileInfo(f.ics()).isDir());
    }

    // The panel of the Utilitaires tab: the button and the tick.
    void panel()
    {
        CalendarFixture f;
        CalendarPanel panel(*f.ws);
        auto *tick = panel.findChild<QCheckBox *>(QStringLiteral("CheckBoxAgenda"));
        auto *button = panel.findChild<QPushButton *>(QStringLiteral("BoutonExporterAgenda"));
        QVERIFY(tick && button);
        QCOMPARE(tick->text(), QStringLiteral("Mettre à jour l'agenda à la fermeture"));
        QCOMPARE(button->text(), QStringLiteral("Exporter vers l'agenda"));
        QVERIFY(!tick->isChecked());
        // In a new folder the tick starts off and the setting reads false.
        QVERIFY(!calendarAtExit(f.ws->settings()));
        tick->click();
        // Ticking writes the setting at once, as "oui" followed by CRLF.
        QCOMPARE(f.dir.read(QStringLiteral("params/Agenda.txt")), QByteArray("oui\r\n"));
        QVERIFY(calendarAtExit(f.ws->settings()));
        // A second panel built on the same workspace reads the saved setting back.
        CalendarPanel again(*f.ws);
        QVERIFY(again.findChild<QCheckBox *>(QStringLiteral("CheckBoxAgenda"))->isChecked());

        button->click();
        QCOMPARE(f.fakes.dialogs.last().title, QStringLiteral("Terminé !"));
        // The counts in the message match the fixture: two closing dates and two expected refunds.
        QCOMPARE(f.fakes.dialogs.last().text,
                 QStringLiteral("L'agenda a été enregistré dans %1 : 2 date(s) limite(s) et 2 remboursement(s) "
                                "attendu(s). Importez ce fichier dans votre agenda ; l'importer de nouveau met ses "
                                "événements à jour.")
                     .arg(f.ws->path(QStringLiteral("kerbo.ics"))));
        QVERIFY(QFile::exists(f.ics()));
    }
};

KERBO_TEST(TestCalendar)
#include "tst_calendar.moc"
