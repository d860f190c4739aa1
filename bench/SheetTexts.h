/*
 * Each function builds one sheet as a list of lines, joins them with newlines and adds a final
 * newline. The index i feeds the numbers in the lines, so texts differ from sheet to sheet. Values
 * that would otherwise grow with i are mostly reduced with a modulo and zero-padded to a fixed
 * width.
 */
#pragma once
// Offer texts for the benchmarks: the three page layouts with the product, prices, codes and
// addresses varied so that no two sheets are alike.
#include <QString>
#include <QStringList>

namespace kerbo::bench {

// Twenty-two fixed lines followed by thirteen remark lines, 35 lines in all.
inline QString makerSheet(int i)
{
    // n is shared by the operation line and every remark line.
    const QString n = QString::number(i);
    // Chained arg() calls fill %1 then %2: for i = 7 the price line reads 8.07€ with a dot. For i
    // = 30 the closing date is 03/06/2027, since the day is 1 + i % 28, padded to two digits.
    QStringList l{
        QStringLiteral("Fiche créée le : 12/03/2008"),
        QStringLiteral("Fiche n° %1 GestProdRemb").arg(1000 + i),
        QStringLiteral("Preuve d'achat : code-barres découpé"),
        QStringLiteral("Voir produitOffre 1er achat remboursé Voir modalités"),
        QStringLiteral("Valable du 01/03/2008"),
        QStringLiteral("Dans la limite d'un remboursement par foyer"),
        QStringLiteral("Indiquez vos nom, adresse et joignez :"),
        QStringLiteral("- RIB"),
        QStringLiteral("- Ticket de caisse"),
        QStringLiteral("Date limite : %1/06/2027").arg(1 + i % 28, 2, 10, QLatin1Char('0')),
        QStringLiteral("Timbre remboursé"),
        QStringLiteral("Epicerie"),
        QStringLiteral("Prix : %1.%2€").arg(1 + i % 40).arg(i % 100, 2, 10, QLatin1Char('0')),
        QStringLiteral("Envoi de votre demande"),
        QStringLiteral("Opération Produit numéro ") + n,
        QStringLiteral("CS %1").arg(70000 + i),
        QStringLiteral("13102 ROUSSET CEDEX"),
        QStringLiteral("Gencod"),
        QStringLiteral("3 017620 4%1").arg(i % 100000, 5, 10, QLatin1Char('0')),
        QStringLiteral("Remarques"),
        QStringLiteral("Offre réservée aux particuliers résidant en France métropolitaine."),
        QStringLiteral("Offre valable chez Auchan et Carrefour"),
    };
    // The remarks lengthen the sheet with lines that differ only by k and the sheet number.
    for (int k = 0; k < 13; ++k) l << QStringLiteral("Remarque %1 de la fiche %2, dans la limite des stocks disponibles.").arg(k).arg(n);
    return l.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

inline QString vintoliaSheet(int i)
{
    // The empty QString becomes a blank second line once joined. The barcode takes i modulo
    // 1,000,000 padded to six digits, so i = 42 gives 000042. The offer number wraps at 10,000 and
    // is padded to four.
    QStringList l{QStringLiteral("1er achat remboursé"), QString(), QStringLiteral("Lessive numéro %1").arg(i),
                  QStringLiteral("Lessive liquide concentrée, 40 lavages."), QStringLiteral("Parfum fraîcheur des Alpes."),
                  QStringLiteral("code-barre 5449000%1").arg(i % 1000000, 6, 10, QLatin1Char('0')),
                  QStringLiteral("Envoyez le tout avec 2 points avant le 30/06/2027"),
                  QStringLiteral("OFFRE LESSIVE - X - TSA %1 - 13102 ROUSSET CEDEX").arg(10000 + i),
                  QStringLiteral("Votre achat doit obligatoirement mentionner le nom du produit"),
                  QStringLiteral("Timbre non remboursé"), QStringLiteral("Enseigne(s) porteuse(s) de l'offre: Carrefour, Leclerc"),
                  QStringLiteral("Partager cette offre"), QStringLiteral("Offre n° x1%1").arg(i % 10000, 4, 10, QLatin1Char('0'))};
    return l.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

inline QString quarmelSheet(int i)
{
    // The price uses a comma: 10 + i % 80 euros and fifty cents, so i = 5 gives 15,50€. The CS
    // number is 60000 + i, not wrapped.
    QStringList l{QStringLiteral("Gel douche %1 (jusqu'au 31/12/2027).").arg(i),
                  QStringLiteral("Satisfait ou remboursé"),
                  QStringLiteral("Code-Barres : 3-017620-%1").arg(i % 1000000, 6, 10, QLatin1Char('0')),
                  QStringLiteral("Adresse  : GEL DOUCHE SATISFAIT OU REMBOURSE"),
                  QStringLiteral("CS %1 13591 AIX EN PROVENCE").arg(60000 + i),
                  QStringLiteral("Satisfait ou remboursé : Preuve d'achat spécifique indispensable : achetez avant le 31/12/2027 en magasin participant."),
                  QStringLiteral("Prix : %1,50€").arg(10 + i % 80),
                  QStringLiteral("Modalités de l'offre :   RIB, ticket de caisse, code-barre."),
                  QStringLiteral("Vous trouverez peut-être ce produit chez :  Carrefour, Auchan"),
                  QStringLiteral("Timbre remboursé sur demande"),
                  QStringLiteral("Info + : offre limitée à une par foyer"),
                  QStringLiteral("Fin de l'offre (réf. %1).").arg(i),
                  QStringLiteral("Imprimer")};
    return l.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace kerbo::bench
