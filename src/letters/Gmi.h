#pragma once
// The GMI ("Générateur de Motifs d'Insatisfaction"): four sentences for the free text of a
// "satisfait ou remboursé" letter, each made of three parts drawn from the sentence-part tables
// sor1 to sor4, around the product's name, a product type taken from its shelf and the length
// the offer asks for. The user still writes the reasons themselves.
#include <QList>
#include <QString>
#include <QStringList>
#include <array>

class QRandomGenerator;

namespace kerbo {

class Table;
class Workspace;

namespace gmi {

inline const QString WindowCaption = QStringLiteral("GMI : Générateur de Motifs d'Insatisfaction");
inline const QString FewLines = QStringLiteral("quelques lignes");

// The help panel of the letters tab, line by line (blanks at the ends are part of the text).
const QStringList &helpLines();

// The rows of one sentence-part table: each row is the three parts LISTE1, LISTE2, LISTE3.
using PartRow = std::array<QString, 3>;
using PartTable = QList<PartRow>;
using PartTables = std::array<PartTable, 4>; // sor1 to sor4

// The length boxes of the generator's window (EditConditions3 to EditConditions6).
struct LengthCondition {
    QString number; // up to three characters
    QString unit;    // "mots" or "lignes"
    QString bound;   // "minimum" or "maximum"
    QString few;     // "quelques lignes" when the offer sets no length
    bool operator==(const LengthCondition &) const = default;
    // As the fourth sentence says it: "quelques lignes", or «10 lignes minimum».
    QString text() const;
};

// What the window shows before generating, and the user may change.
struct Parameters {
    QString productName; // Editnomproduit
    QString productType; // Edittypeproduit
    LengthCondition length;
};

// Shelf name (Rayon) → product type phrase: «Rayon Frais» gives «produit frais», «Biscuits»
// «biscuit», «Conserves de légumes» «produit de conserves de légume».
QString productType(const QString &shelf);
// The product type when the shelf cannot be read: built from seven blanks.
QString unreadableShelfType();
// The offer's length text (Offre2) → the four length boxes.
LengthCondition lengthCondition(const QString &offerLength);
// The boxes for the current row of Produits; a field that cannot be read counts as missing.
Parameters parametersOf(const Table &produits);

// The four sentences, on one line. Every part is drawn on its own, every row present equally
// likely, all from `random`; a table without rows gives empty parts.
QString generate(const PartTables &tables, const Parameters &parameters, QRandomGenerator &random);

// Opens sor/sor1.dbf to sor/sor4.dbf. Empty when all four are open and hold LISTE1 to LISTE3;
// otherwise the French message naming the first that is missing or unreadable, and none of
// them is left open (nothing is created or written).
QString openPartTables(Workspace &ws);
// The rows of the four open tables, read without moving their current rows.
PartTables readPartTables(Workspace &ws);

} // namespace gmi
} // namespace kerbo
