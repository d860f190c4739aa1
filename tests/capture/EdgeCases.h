/*
 * Lists the capture edge cases as data: each EdgeCase holds a text, the site and name to import it
 * with, and either the fields expected on the stored sheet or the refusal message. Most texts are
 * built from a fixture by swapping or removing lines (workedWith, quarmelWith) or by wrapping a
 * line in a short page (vintoliaPage), so each case differs from a known good sheet in one place.
 * captureEdgeCases assembles the table in the order maker's sheets, principal site, secondary
 * site. Checks run through compareFields, so an expected QVariant() means the field must stay
 * unset.
 */
#pragma once
// The edge cases the capture has always been held to, for the three sites: each one a text, the
// site and name it is imported with, and the fields of the stored sheet (or the refusal). The
// same table is run through the import logic and through the kerbo-import command.
#include "CaptureFixtures.h"
#include "capture/QuarmelSheet.h"
#include "capture/SheetImport.h"
#include "capture/VintoliaSheet.h"

namespace kerbo::test {

// A case is either accepted, with refusal empty and expected listing fields, or refused, with
// expected empty and refusal holding the message.
struct EdgeCase {
    // Names the case among the others.
    QString tag;
    OfferSite site;
    QString name;     // --name; empty: the site's proposal
    QString text;
    // Only the listed fields are checked; the rest of the sheet may hold anything.
    FieldList expected;
    QString refusal;  // when the text is refused
};

// Every line, the last included, ends with a newline; an empty list gives a lone newline.
inline QString textOf(const QStringList &lines) { return lines.join(QLatin1Char('\n')) + QLatin1Char('\n'); }

inline QStringList workedExampleLines() { return captureFixtureLines(QStringLiteral("maker_worked_example.txt")); }

// The worked example with lines replaced ({line, text}) or removed (a null text).
inline QStringList workedWith(const QList<QPair<int, QString>> &changes)
{
    // Indexes in changes refer to the fixture as read, before any removal.
    QStringList lines = workedExampleLines();
    QList<int> removed;
    for (const auto &[k, text] : changes) {
        // Only a null QString means removal; an empty but non-null one would replace the line with
        // an empty line.
        if (text.isNull()) removed << k;
        else lines[k] = text;
    }
    std::sort(removed.rbegin(), removed.rend());
    for (int k : removed) lines.removeAt(k);
    return lines;
}

// A short Vintolia page around an address and a sending line.
inline QStringList vintoliaPage(const QString &sending, const QString &address, const QString &number = QStringLiteral("Offre n° x12045"))
{
    // The address and sending lines are the third and fourth lines, between the barcode line and
    // the shops line.
    return {QStringLiteral("Produit Vintolia"), QStringLiteral("code-barre 3017620422003"), sending, address,
            QStringLiteral("Enseigne(s) porteuse(s) de l'offre: Lidl"), QStringLiteral("Partager"), number};
}

inline QStringList quarmelWith(int line, const QString &text)
{
    QStringList lines = captureFixtureLines(QStringLiteral("quarmel_offer.txt"));
    // The line is replaced in place, so the line count and every other index stay as in the
    // fixture.
    lines[line] = text;
    return lines;
}

inline QList<EdgeCase> captureEdgeCases()
{
    // One-letter aliases keep the table rows short.
    const OfferSite M = OfferSite::Maker, V = OfferSite::Principal, Q = OfferSite::Secondary;
    // The thirteen zeros are what GencodDefaut is expected to hold when the text gives no usable
    // code.
    const QString zeros = QStringLiteral("0000000000000");
    QList<EdgeCase> c;

    // The maker's sheets
    c << EdgeCase{"three lines", M, "Trois lignes", textOf({"Fiche créée le : 01/12/2026", "Ligne un", "Ligne deux"}),
                  {{"NomProduit", QStringLiteral("Trois lignes")}, {"Cree", QStringLiteral("Fiche créée le : 01/12/2026")},
                   {"Preuve", QStringLiteral("Ligne deux")}, {"Reste", 2}, {"Interet", 10}, {"Piece1", QStringLiteral("Ligne un")},
                   {"Piece2", QStringLiteral("Ligne deux")}, {"Piece3", QString()}, {"Piece5", QString()}, {"Offre1", QString()},
                   {"TyOffre", QVariant()}, {"DateLimite", QDate(2011, 11, 11)}, {"PrixIndi", QStringLiteral("Prix indicatif")},
                   {"PrixEuro", 0.0}, {"PrixFranc", QStringLiteral("0")}, {"Gencod1", QString()}, {"GencodDefaut", zeros},
                   {"ImageGencod", QVariant()}, {"NumProduit", QStringLiteral("1")}}, {}};
    {
        QStringList remarks;
        for (int i = 14; i <= 44; ++i) remarks << QStringLiteral("Ligne %1 du bon plan").arg(i);
        c << EdgeCase{"bon plan without documents", M, "Bon plan", QString::fromUtf8(captureFixtureBytes("maker_bon_plan.txt")),
                      {{"Offre1", QStringLiteral("Offre bon plan")}, {"Remarques", remarks.join('\n')}, {"Enseigne", QVariant()},
                       {"TyOffre", QVariant()}, {"NumProduit", QVariant()}, {"GencodDefaut", QVariant()}, {"Reste", 2},
                       {"Preuve", QStringLiteral("Bon plan de la semaine")}, {"Identif", QString()}}, {}};
    }
    c << EdgeCase{"satisfait ou remboursé", M, {}, textOf(workedWith({{3, "Offre satisfait ou remboursé"}})),
                  {{"TyOffre", QStringLiteral("SOR")}, {"Offre1", QStringLiteral("Offre satisfait ou remboursé")}}, {}};
    // With ET in capitals the SOR wording is not matched, and the kind stays ODR.
    c << EdgeCase{"satisfait ET remboursé", M, {}, textOf(workedWith({{3, "Offre satisfait ET remboursé"}})),
                  {{"TyOffre", QStringLiteral("ODR")}}, {}};
    // Without the marker, Offre1 comes from the validity line and no kind is set.
    c << EdgeCase{"no marker on lines 3 and 4", M, {}, textOf(workedWith({{3, "Voir produitSans offre"}})),
                  {{"Offre1", QStringLiteral("Valable du 01/03/2008")}, {"TyOffre", QVariant()}, {"Offre2", QVariant()}}, {}};
    // An impossible day does not stop the import; the date limit takes the fixed value listed.
    c << EdgeCase{"Date limite 31/02/2008", M, {}, textOf(workedWith({{9, "Date limite : 31/02/2008"}})),
                  {{"DateLimite", QDate(1999, 11, 11)}}, {}};
    c << EdgeCase{"no Date limite line", M, {}, textOf(workedWith({{9, QString()}})),
                  {{"Piece1", QStringLiteral("- RIP")}, {"Piece2", QStringLiteral("- Ticket de caisse")},
                   {"Piece3", QStringLiteral("Timbre remboursé")}, {"Piece4", QStringLiteral("Epicerie")},
                   {"Piece5", QStringLiteral("Prix : 2.35€")}, {"DateLimite", QDate(2011, 11, 11)},
                   {"Timbre", QStringLiteral("3 123456 789012")}}, {}};
    // The franc amount is written with a comma as decimal mark.
    c << EdgeCase{"price 12€", M, {}, textOf(workedWith({{12, "Prix : 12€"}})),
                  {{"PrixEuro", 12.0}, {"PrixFranc", QStringLiteral("78,72")}}, {}};
    // A whole amount comes out with no decimals.
    c << EdgeCase{"price 100€", M, {}, textOf(workedWith({{12, "Prix : 100€"}})), {{"PrixFranc", QStringLiteral("656")}}, {}};
    // Two dots make the price unreadable, so euros and francs both fall back to zero.
    c << EdgeCase{"price 1.5.2€", M, {}, textOf(workedWith({{12, "Prix : 1.5.2€"}})),
                  {{"PrixEuro", 0.0}, {"PrixFranc", QStringLiteral("0")}}, {}};
    // The expected francs string is cut to seven characters.
    c << EdgeCase{"francs cut to 7 characters", M, {}, textOf(workedWith({{12, "Prix : 1881.96€"}})),
                  {{"PrixFranc", QStringLiteral("12345,6")}}, {}};
    // Dashes are dropped for GencodDefaut, which is regrouped 1-3-3-3-3, while Gencod1 keeps the
    // line as written.
    c << EdgeCase{"code with dashes", M, {}, textOf(workedWith({{18, "3-123456-789012"}})),
                  {{"GencodDefaut", QStringLiteral("3 123 456 789 012")}, {"Gencod1", QStringLiteral("3-123456-789012")}}, {}};
    // Twelve digits are one short, so no code and no barcode image are produced.
    c << EdgeCase{"code of 12 digits", M, {}, textOf(workedWith({{18, "312345678901"}})),
                  {{"GencodDefaut", zeros}, {"ImageGencod", QVariant()}}, {}};
    // Text before the digits is skipped.
    c << EdgeCase{"code after a label", M, {}, textOf(workedWith({{18, "EAN : 3123456789012"}})),
                  {{"GencodDefaut", QStringLiteral("3 123 456 789 012")}}, {}};
    // Three non-digits between digits break the code.
    c << EdgeCase{"code broken by three non-digits", M, {}, textOf(workedWith({{18, "31 ---23456789012"}})),
                  {{"GencodDefaut", zeros}}, {}};
    // Note the trailing space the shop names keep in Enseigne.
    c << EdgeCase{"Leclerc Drive", M, {}, textOf(workedWith({{21, "Leclerc Drive"}})), {{"Enseigne", QStringLiteral("E.Leclerc ")}}, {}};
    c << EdgeCase{"Géant Casino", M, {}, textOf(workedWith({{21, "Géant Casino"}})), {{"Enseigne", QStringLiteral("Casino Géant  ")}}, {}};
    // Empty lines and a blank-only line ahead of the sheet are skipped, so the name and creation
    // line still come out.
    c << EdgeCase{"pasted with three empty lines and a blank", M, {}, QStringLiteral("\n\n\n \n") + textOf(workedExampleLines()),
                  {{"NomProduit", QStringLiteral("Biscuits au beurre")}, {"Cree", QStringLiteral("Fiche créée le : 12/03/2008")}}, {}};
    {
        QStringList lines = workedExampleLines();
        // Every insertion is at index 8, so the twelve lines pile up there; i = 0, 3, 6, 9 give
        // two spaces and the other eight are empty.
        for (int i = 0; i < 12; ++i) lines.insert(8, i % 3 ? QString() : QStringLiteral("  "));
        // Fields from lines both before and after the inserted run are checked.
        c << EdgeCase{"twelve blank lines", M, {}, textOf(lines),
                      {{"Piece2", QStringLiteral("- Ticket de caisse")}, {"DateLimite", QDate(2008, 6, 30)},
                       {"Adresse3", QStringLiteral("13102 ROUSSET CEDEX")}}, {}};
    }

    // The principal partner site
    c << EdgeCase{"offer number x12045", V, {}, textOf(vintoliaPage("Envoyez le tout", "SERVICE - BP 1")),
                  {{"NomProduit", QStringLiteral("Produit Vintolia")}, {"NumProduit", QStringLiteral("12045")},
                   {"TyOffre", QStringLiteral("ODR")}, {"Offre1", QStringLiteral("1er achat remboursé")},
                   {"Enseigne", QStringLiteral("Lidl")}}, {}};
    // The number after "Offre n°" gives NumProduit with the leading letter dropped (x12045 gives
    // 12045); ab000 makes the page incomplete and refused.
    c << EdgeCase{"offer number ab000", V, {}, textOf(vintoliaPage("Envoyez le tout", "X", "Offre n° ab000")), {},
                  kVintoliaIncomplete};
    // The address is cut at each dash and the spaces around each part are kept.
    c << EdgeCase{"address split on its dashes", V, {}, textOf(vintoliaPage("Envoyez le tout", "OFFRE - X - TSA 123 - 13102 ROUSSET CEDEX")),
                  {{"Adresse1", QStringLiteral("OFFRE ")}, {"Adresse2", QStringLiteral(" X ")}, {"Adresse3", QStringLiteral(" TSA 123 ")},
                   {"Adresse4", QStringLiteral(" 13102 ROUSSET CEDEX")}, {"Adresse5", QVariant()}}, {}};
    // Without dashes, 100 characters go out as 44, 44 and 12 over three address lines.
    c << EdgeCase{"address of 100 characters", V, {}, textOf(vintoliaPage("Envoyez le tout", QString(100, QLatin1Char('A')))),
                  {{"Adresse1", QString(44, QLatin1Char('A'))}, {"Adresse2", QString(44, QLatin1Char('A'))},
                   {"Adresse3", QString(12, QLatin1Char('A'))}}, {}};
    // A document named after the date is still read, but the date is left unset.
    c << EdgeCase{"coupon after the date", V, {}, textOf(vintoliaPage("Envoyez le tout avant le 30/06/2008 avec le coupon", "X")),
                  {{"DateLimite", QVariant()}, {"Piece4", QStringLiteral("- coupon")}}, {}};
    // A document named before the date leaves the date readable.
    c << EdgeCase{"points before the date", V, {}, textOf(vintoliaPage("Envoyez le tout avec 2 points avant le 30/06/2008", "X")),
                  {{"DateLimite", QDate(2008, 6, 30)}, {"Piece4", QStringLiteral("- point")}}, {}};
    // The daily deal has no offer number or code, so NumProduit is "0" and code and kind stay
    // unset.
    c << EdgeCase{"daily deal", V, {}, QString::fromUtf8(captureFixtureBytes("vintolia_daily.txt")),
                  {{"NomProduit", QStringLiteral("Chocolat noir 70%")}, {"NumProduit", QStringLiteral("0")}, {"GencodDefaut", QVariant()},
                   {"ImageGencod", QVariant()}, {"TyOffre", QVariant()}}, {}};
    {
        // The banner above the daily-deal heading goes to the remarks; the heading still gives
        // way to the product's own line.
        QStringList remarks{QStringLiteral("Attention : offre prolongée")};
        // The remarks must keep the banner first, then the 13 description lines, the sending line
        // and the photo line.
        for (int i = 1; i <= 13; ++i) remarks << QStringLiteral("Description %1 de la tablette.").arg(i);
        remarks << QStringLiteral("Envoyez le tout avec le coupon avant le 15/12/2026") << QStringLiteral("Photo Plan Vintolia");
        // The banner is prepended to the fixture's text, so every fixture line moves down one.
        c << EdgeCase{"daily deal under a warning banner", V, {},
                      QStringLiteral("Attention : offre prolongée\n") + QString::fromUtf8(captureFixtureBytes("vintolia_daily.txt")),
                      {{"NomProduit", QStringLiteral("Chocolat noir 70%")}, {"NumProduit", QStringLiteral("0")},
                       {"DateLimite", QDate(2026, 12, 15)}, {"Enseigne", QStringLiteral("Monoprix")},
                       {"Remarques", remarks.join('\n')}}, {}};
    }

    // The secondary partner site
    {
        // Lines are inserted at index 3 until there are 16; a fixture already that long is left as
        // it is.
        QStringList sixteen = captureFixtureLines(QStringLiteral("quarmel_offer.txt"));
        while (sixteen.size() < 16) sixteen.insert(3, QStringLiteral("ligne"));
        // Sixteen lines are refused as incomplete.
        c << EdgeCase{"16 lines", Q, {}, textOf(sixteen), {}, kQuarmelIncomplete};
    }
    // The date inside the parenthesis before the final ")." gives DateLimite, and the name stops
    // before the parenthesis.
    c << EdgeCase{"date before the last two characters", Q, {}, textOf(quarmelWith(0, "Gel douche (jusqu'au 31/12/2008).")),
                  {{"NomProduit", QStringLiteral("Gel douche")}, {"DateLimite", QDate(2008, 12, 31)}}, {}};
    // Unreadable date text gives the fixed date listed and does not refuse the page.
    c << EdgeCase{"date not specified", Q, {}, textOf(quarmelWith(0, "Gel douche (date non specifiee).")),
                  {{"NomProduit", QStringLiteral("Gel douche")}, {"DateLimite", QDate(1899, 12, 30)}}, {}};
    // A comma decimal is read: 12,50 gives 12.5, and the francs keep two decimals.
    c << EdgeCase{"price 12,50€", Q, {}, textOf(quarmelWith(6, "Prix : 12,50€")),
                  {{"PrixEuro", 12.5}, {"PrixFranc", QStringLiteral("82,00")}}, {}};
    // The documents are split on commas, each prefixed with "- "; RIB comes out as the default
    // kind RIP.
    c << EdgeCase{"documents RIB, ticket, code-barre", Q, {},
                  textOf(quarmelWith(7, QStringLiteral("Modalités de l'offre :   RIB, ticket de caisse, code-barre."))),
                  {{"Piece1", QStringLiteral("- RIP")}, {"Piece2", QStringLiteral("- ticket de caisse")},
                   {"Piece3", QStringLiteral("- code-barre")}, {"Piece4", QVariant()}}, {}};
    // Cases stay in insertion order, the maker's sheets first.
    return c;
}

} // namespace kerbo::test
