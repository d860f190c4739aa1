/*
 * Creates the folder, opens a Workspace on fake services and prepares its tables, then appends the
 * sheets to Produits and the claims to Rembours3, each table inside one transaction. Every value
 * is computed from the row index, so two runs with the same counts write the same rows. The
 * Workspace is local to the function, so callers open their own on dir to read the folder back.
 */
#pragma once
// A working folder holding many sheets with a closing date and many claims, a third of them
// waiting for their refund, some of those reminded: what the calendar export and the overdue
// filter go through.
#include "app/Startup.h"
#include "common/Doubles.h"
#include "workspace/Workspace.h"

#include <QDate>
#include <QDir>

namespace kerbo::bench {

inline const QDate kBenchToday(2026, 12, 13); // the FakeClock's day

inline void fillClaimsFolder(const QString &dir, int sheets, int claims)
{
    QDir().mkpath(dir);
    FakeServices fakes;
    Workspace ws(dir, fakes.services());
    prepareWorkspace(ws);
    Table &produits = ws.produits();
    produits.beginTransaction();
    for (int i = 0; i < sheets; ++i) {
        produits.append();
        // Zero-padded to five digits, so sheet 42 is named with 00042.
        produits.setValue(QStringLiteral("NomProduit"), QStringLiteral("Crème dessert, pot de 4 numéro %1").arg(i, 5, 10, QLatin1Char('0')));
        produits.setValue(QStringLiteral("TyOffre"), QStringLiteral("ODR"));
        produits.setValue(QStringLiteral("Offre1"), QStringLiteral("1er achat remboursé"));
        produits.setValue(QStringLiteral("Offre2"), QStringLiteral("Offre valable du 1er au 31 du mois; une par foyer"));
        produits.setValue(QStringLiteral("Adresse1"), QStringLiteral("Opération Crème dessert"));
        produits.setValue(QStringLiteral("Adresse2"), QStringLiteral("Custom Promo %1").arg(1000 + i % 9000));
        produits.setValue(QStringLiteral("Adresse3"), QStringLiteral("13102 ROUSSET CEDEX"));
        // Closing dates run from 100 days before kBenchToday (i = 0) to 299 days after it (i =
        // 399), then the pattern repeats.
        produits.setValue(QStringLiteral("DateLimite"), kBenchToday.addDays(i % 400 - 100));
        produits.post();
    }
    produits.commitTransaction();
    Table &rembours = ws.rembours3();
    rembours.beginTransaction();
    for (int i = 0; i < claims; ++i) {
        rembours.append();
        rembours.setValue(QStringLiteral("NomRembours"), QStringLiteral("Produit numéro %1 MA").arg(i, 6, 10, QLatin1Char('0')));
        rembours.setValue(QStringLiteral("NomProduit"), QStringLiteral("Produit numéro %1").arg(i, 6, 10, QLatin1Char('0')));
        rembours.setValue(QStringLiteral("TyOffre"), QStringLiteral("ODR"));
        rembours.setValue(QStringLiteral("Nom"), i % 2 ? QStringLiteral("MARTIN Anne") : QStringLiteral("DUPONT Luc"));
        rembours.setValue(QStringLiteral("Initiales"), QStringLiteral("MA"));
        rembours.setValue(QStringLiteral("DateEnvoi"), kBenchToday.addDays(-(i % 300)));
        rembours.setValue(QStringLiteral("MontantPrevu"), 1.5 + i % 20);
        // i % 3 != 0 marks two claims in three as refunded; the remaining third (33,334 of
        // 100,000) keep DateRembours empty and so stay waiting.
        if (i % 3 != 0) {
            rembours.setValue(QStringLiteral("DateRembours"), kBenchToday.addDays(-(i % 200)));
            rembours.setValue(QStringLiteral("MontantReel"), 1.5 + i % 20);
        } else if (i % 9 == 0) {
            // Only waiting claims with i % 9 == 0 get a reminder date, a third of the waiting ones
            // (11,112 of 100,000), at most 99 days back.
            rembours.setValue(QStringLiteral("DateRelance"), kBenchToday.addDays(-(i % 100)));
        }
        rembours.post();
    }
    rembours.commitTransaction();
}

} // namespace kerbo::bench
