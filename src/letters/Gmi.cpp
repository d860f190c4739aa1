/*
 * Builds the GMI's text. Shelf names become a product-type phrase, the offer's length wording
 * becomes number, unit and bound, and four sentences are put together from rows of the sor1 to
 * sor4 tables. openPartTables must succeed before readPartTables copies the rows into PartTables.
 * generate then draws from those rows with the caller's generator, around the Parameters that
 * parametersOf reads from the current Produits record. Nothing here writes to a table; the four
 * sor tables of the workspace are the only shared state.
 */
#include "Gmi.h"

#include "store/Fields.h"
#include "store/StoreError.h"
#include "store/Table.h"
#include "workspace/Workspace.h"

#include <QDir>
#include <QRandomGenerator>
#include <algorithm>
#include <utility>

namespace kerbo::gmi {

namespace {

// The one blank used for every join, between parts and between sentences.
const QString Blank = QStringLiteral(" ");

// Shelf texts as lower-cased, with the type each gives; anything else is «produit de …».
const QList<std::pair<QString, QString>> &knownShelves()
{
    // Looked up in order by exact equality after asciiLower and the «rayon» cut, so singular and
    // plural spellings are both listed where both occur; any other spelling falls through to the
    // «produit de» form.
    static const QList<std::pair<QString, QString>> shelves = {
        {QStringLiteral("alcool"), QStringLiteral("produit alcoolisé")},
        {QStringLiteral("entretien du linge"), QStringLiteral("produit d'entretien du linge")},
        {QStringLiteral("pâtes"), QStringLiteral("sorte de pâtes")},
        {QStringLiteral("alimentation pour chiens"), QStringLiteral("aliment pour chien")},
        {QStringLiteral("céréales"), QStringLiteral("sorte de céréales")},
        {QStringLiteral("hygiène féminine"), QStringLiteral("produit d'hygiène féminine")},
        {QStringLiteral("désodorisants"), QStringLiteral("désodorisant")},
        {QStringLiteral("lessives"), QStringLiteral("lessive")},
        {QStringLiteral("lessive"), QStringLiteral("lessive")},
        {QStringLiteral("charcuterie ls"), QStringLiteral("charcuterie")},
        {QStringLiteral("charcuterie"), QStringLiteral("charcuterie")},
        {QStringLiteral("traiteur ls"), QStringLiteral("produit traiteur")},
        {QStringLiteral("traiteur"), QStringLiteral("produit traiteur")},
        {QStringLiteral("cacahuètes"), QStringLiteral("espèce de cacahuètes")},
        {QStringLiteral("biscuits apéritif"), QStringLiteral("biscuit pour apéritif")},
        {QStringLiteral("biscuits apéritifs"), QStringLiteral("biscuit pour apéritif")},
        {QStringLiteral("parfumeries, pharmacies"), QStringLiteral("produit de parfumerie")},
        {QStringLiteral("bio"), QStringLiteral("spécialité bio")},
        {QStringLiteral("magasin bio naturalia (rayon frais)"), QStringLiteral("spécialité bio")},
        {QStringLiteral("yahourts"), QStringLiteral("yahourt")},
        {QStringLiteral("alimentation bébé"), QStringLiteral("aliment pour bébé")},
        {QStringLiteral("alimentation pour bébés"), QStringLiteral("aliment pour bébé")},
        {QStringLiteral("légumes surgelés"), QStringLiteral("légume surgelé")},
        {QStringLiteral("conserves"), QStringLiteral("produit en conserve")},
        {QStringLiteral("frais"), QStringLiteral("produit frais")},
        {QStringLiteral("laitages"), QStringLiteral("spécialité laitière")},
        {QStringLiteral("biscuits"), QStringLiteral("biscuit")},
        {QStringLiteral("biscotte"), QStringLiteral("biscotte")},
        {QStringLiteral("bière"), QStringLiteral("bière")},
        {QStringLiteral("puériculture"), QStringLiteral("produit de puériculture")},
        {QStringLiteral("droguerie"), QStringLiteral("produit de droguerie")},
        {QStringLiteral("entretien ménager"), QStringLiteral("produit d'entretien ménager")},
        {QStringLiteral("jardinerie"), QStringLiteral("produit de jardinerie")},
        {QStringLiteral("poisson ls"), QStringLiteral("poisson")},
        {QStringLiteral("produits d'entretien"), QStringLiteral("produit d'entretien")},
        {QStringLiteral("surgelés"), QStringLiteral("produit surgelé")},
        {QStringLiteral("animalerie"), QStringLiteral("produit pour animaux")},
    };
    return shelves;
}

// Shelf names are typed on the offer sites with any capitals; only A to Z are folded, so that
// the accented names of the table are compared as they are written there.
QString asciiLower(QString text)
{
    for (QChar &c : text)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() + ('a' - 'A'));
    return text;
}

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Picks one part, column `part` (0 to 2), from a row chosen uniformly by bounded(size). An empty
// table gives a null string, so its sentence keeps only the blanks around the missing parts.
QString draw(const PartTable &table, int part, QRandomGenerator &random)
{
    if (table.isEmpty()) return QString();
    return table.at(int(random.bounded(quint32(table.size()))))[part];
}

// One sentence: the three parts of `table`, each drawn on its own, joined by blanks; the fourth
// sentence puts its length condition before the last part.
QString threeParts(const PartTable &table, QRandomGenerator &random, const QString &beforeLast = QString())
{
    // Each part is a separate draw, so one sentence usually mixes rows: from (a1,a2,a3) and
    // (b1,b2,b3) it may give «a1 b2 a3».
    const QString first = draw(table, 0, random);
    const QString second = draw(table, 1, random);
    const QString third = draw(table, 2, random);
    QString s = first + Blank + second + Blank;
    // The test is on null, not empty, so the first three sentences get no extra blank. With parts
    // «a», «b», «c» and «10 lignes maximum» the fourth sentence ends «a b 10 lignes maximum c».
    if (!beforeLast.isNull()) s += beforeLast + Blank;
    return s + third;
}

const std::array<QString, 3> &partFields()
{
    static const std::array<QString, 3> fields = {field::GmiList1, field::GmiList2, field::GmiList3};
    return fields;
}

} // namespace

const QStringList &helpLines()
{
    static const QStringList lines = {
        QStringLiteral("Aide sur le GMI (Générateur de Motifs d'Insatisfaction)"),
        QString(),
        QStringLiteral("Le GMI  vous permet de rédiger plus rapidement vos motifs d'insatisfaction pour les SOR en générant "),
        QStringLiteral("des phrases différentes. "),
        QString(),
        QStringLiteral("Pour générer des phrases différentes sans ouvrir la fenêtre GMI, maintenez la touche CTRL appuyée tout "),
        QStringLiteral("en cliquant sur le bouton 'lancer GMI'."),
        QString(),
        QStringLiteral("Chacune des 4 phrases est composée de 3 parties parmi 10 possibilités, ce qui donne environ 4000 "),
        QStringLiteral("phrases différentes."),
        QString(),
        QStringLiteral("Le GMI ne rédige pas les motifs d'insatisfaction, c'est à vous de les rajouter."),
        QString(),
        QStringLiteral("Vous pouvez modifier, rajouter la ponctuation et même personnaliser les phrases types en les modifiant "),
        QStringLiteral("directement dans les tables. (voir dans utilitaires maintenance tables GMI)"),
        QString(),
        QStringLiteral("Il est impératif de ne pas modifier la structure des tables, elles contiennent 3 colonnes et 10 lignes, il "),
        QStringLiteral("ne faut pas en rajouter ou en enlever."),
        QString(),
        QStringLiteral("Il est également conseillé de s'assurer de la cohérence des morceaux de phrases modifiés entre eux."),
        QString(),
        QStringLiteral("Le GMI a été conçu, tout comme ce logiciel, pour vous faire gagner du temps dans le traitement des "),
        QStringLiteral(" ODR."),
        QString(),
        QString(),
    };
    return lines;
}

QString LengthCondition::text() const
{
    // The few-lines case wins over any number still in the other boxes. Otherwise «10», «lignes»,
    // «minimum» give «10 lignes minimum», and empty boxes still leave their blanks.
    if (few == FewLines) return FewLines;
    return number + Blank + unit + Blank + bound;
}

QString productType(const QString &shelf)
{
    // Only A to Z are folded. The «rayon» cut then removes six characters, the word and its blank,
    // so «Rayon Frais» becomes «frais».
    QString text = asciiLower(shelf);
    // Only a leading «rayon » is dropped: "rayon" further in belongs to the name («magasin bio
    // naturalia (rayon frais)»).
    if (text.startsWith(QLatin1String("rayon"))) text = text.mid(6);
    // The first exact match wins: «frais» returns «produit frais».
    for (const auto &[name, type] : knownShelves())
        if (text == name) return type;
    // An unknown shelf loses one final «s» only. «conserves de légumes» is no exact match, so it
    // gives «produit de conserves de légume».
    if (text.endsWith(QLatin1Char('s'))) text.chop(1);
    return QStringLiteral("produit de ") + text;
}

// Seven blanks match no shelf and do not end in «s», so the result is «produit de » followed by
// the seven blanks.
QString unreadableShelfType() { return productType(QString(7, QLatin1Char(' '))); }

LengthCondition lengthCondition(const QString &offerLength)
{
    const QString &o = offerLength;
    LengthCondition c;
    // Without a digit there is no length to state either.
    const auto firstDigit = std::find_if(o.cbegin(), o.cend(), isDigit);
    // In these cases only `few` is set; number, unit and bound stay empty.
    if (o.isEmpty() || o.contains(QLatin1String("pas de longueur")) || o.contains(FewLines) || firstDigit == o.cend()) {
        c.few = FewLines;
        return c;
    }
    // The word tests are case-sensitive. When both bounds appear «maximum» wins, and when both
    // units appear «lignes» wins. A text that names no unit leaves the unit empty.
    if (o.contains(QLatin1String("minimum"))) c.bound = QStringLiteral("minimum");
    if (o.contains(QLatin1String("maximum"))) c.bound = QStringLiteral("maximum");
    if (o.contains(QLatin1String("mots"))) c.unit = QStringLiteral("mots");
    if (o.contains(QLatin1String("lignes"))) c.unit = QStringLiteral("lignes");
    // The number ends at the last digit of the eleven characters from the first one, and is
    // the three characters up to it: «entre 5 et 10 lignes» gives « 10».
    const QString window = o.mid(int(firstDigit - o.cbegin()), 11);
    // The window starts on a digit, so the loop always stops. «50 mots» gives last digit index 1,
    // start 0 and the number «50».
    int last = int(window.size()) - 1;
    while (!isDigit(window.at(last))) --last;
    const int start = std::max(0, last - 2);
    c.number = window.mid(start, last - start + 1);
    // A length stated without a bound is read as a maximum.
    if (c.bound.isEmpty()) c.bound = QStringLiteral("maximum");
    return c;
}

// With no open table or no current record, the product name stays empty, the type is the
// seven-blank form and the length is «quelques lignes».
Parameters parametersOf(const Table &produits)
{
    Parameters p;
    if (!produits.isOpen() || produits.recNo() < 0) {
        p.productType = unreadableShelfType();
        p.length = lengthCondition(QString());
        return p;
    }
    p.productName = produits.text(field::ProductName);
    p.productType = productType(produits.text(field::Department));
    p.length = lengthCondition(produits.text(field::Offer2));
    return p;
}

// Twelve draws happen in a fixed order, three per table from sor1 to sor4, so the same seed,
// tables and parameters always give the same text.
QString generate(const PartTables &tables, const Parameters &parameters, QRandomGenerator &random)
{
    const QString first = threeParts(tables[0], random) + Blank + parameters.productName;
    const QString second = threeParts(tables[1], random);
    const QString third = threeParts(tables[2], random);
    const QString fourth = QStringLiteral("votre ") + parameters.productType + Blank
                           + threeParts(tables[3], random, parameters.length.text());
    return first + Blank + second + Blank + third + Blank + fourth;
}

QString openPartTables(Workspace &ws)
{
    // Only tables opened by this call are listed. A failure closes those and leaves open any table
    // that was open before the call.
    QList<Table *> opened;
    auto fail = [&](int n, const QString &why) {
        for (Table *t : opened) t->close();
        return QStringLiteral("La table %1 du GMI est absente ou illisible : %2\nLe programme va s'arrêter.")
            .arg(QDir::toNativeSeparators(QStringLiteral("sor/sor%1.dbf").arg(n)), why);
    };
    // Returns at the first failing table, so the message names one file, such as sor/sor2.dbf,
    // with the platform's separators.
    for (int n = 1; n <= 4; ++n) {
        Table &t = ws.sor(n);
        if (!t.isOpen()) {
            // Never created here: the tables come with the program.
            if (!t.exists()) return fail(n, QStringLiteral("le fichier n'existe pas."));
            try {
                t.open();
            } catch (const StoreError &e) {
                return fail(n, e.message());
            }
            opened << &t;
        }
        // Tables that were already open are checked for the three columns too. A table just opened
        // that lacks one is in `opened` and gets closed.
        for (const QString &f : partFields())
            if (!t.hasField(f)) return fail(n, QStringLiteral("la colonne %1 manque.").arg(f));
    }
    return QString();
}

PartTables readPartTables(Workspace &ws)
{
    PartTables tables;
    // Table n fills tables[n-1] in record order. GmiList1 to GmiList3 become parts 0 to 2, the
    // order draw uses. A table with no records leaves its PartTable empty.
    for (int n = 1; n <= 4; ++n) {
        const Table &t = ws.sor(n);
        const int rows = t.recordCount();
        for (int r = 0; r < rows; ++r)
            tables[n - 1] << PartRow{t.valueAt(r, field::GmiList1).toString(), t.valueAt(r, field::GmiList2).toString(),
                                     t.valueAt(r, field::GmiList3).toString()};
    }
    return tables;
}

} // namespace kerbo::gmi
