#pragma once
// What the sheet panels show beside the fields of the current sheet: the proof banner, the
// bounds of the rating, the two pickers of a sheet typed by hand, the product picture, the
// place of the remarks, and the captions of the sort orders.
#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

namespace kerbo {

class Table;

struct ProofBanner {
    QString text;
    QColor colour;
};

// The banner of a proof text, the first rule that matches winning. A proof
// that matches no rule is shown as it stands, in black, so that a sheet never shows the
// warning of the sheet seen before it.
ProofBanner bannerForProof(const QString &proof);

// Keeps the rating of the current row between 1 and 20 (an empty one becomes 1).
// Nothing happens on a table without rows; a row being inserted is bounded as `boundRating`
// does, without being stored.
void keepRatingInBounds(Table &sheets);
// A rating typed on the row being edited or inserted is brought within 1 to 20; an empty one
// stays empty. The row is not posted.
void boundRating(Table &sheets);

// The pickers shown while a sheet is typed by hand.
QStringList proofChoices();     // `ComboBox2`
QStringList offerKindChoices(); // `ComboBox3`
// The chosen proof goes into `Preuve`. The row must be in Edit or Insert.
void applyProof(Table &sheets, const QString &proof);
// The chosen kind goes into `Offre1`, with its `TyOffre` and `Offre2`.
void applyOfferKind(Table &sheets, const QString &kind);

// The picture of `visuels` whose `NumProduit` is the sheet's (ignoring case);
// a null image when there is none.
QImage sheetPicture(const Table &sheets, Table &visuels);

// Where the remarks field sits in the sheet panel: under the documents when the sheet has
// some, in their place when `Piece1` is empty.
QRect remarksGeometry(bool hasDocuments, int left, int width);

// Sort orders of the sheet lists: index name and caption of the list's panel.
enum class SheetSort { Newest, Alphabetical, Urgent, Rating };
QString sortIndex(SheetSort sort);
QString webCaption(SheetSort sort);      // "   Offres (…)"; Rating has none on that tab
QString productsCaption(SheetSort sort); // "   Liste des offres (…)"

} // namespace kerbo
