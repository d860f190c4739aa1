#pragma once
// Deleting a product sheet never loses it: its picture goes to the one-row picture buffer, the
// sheet to the one-row undo buffer and to the archives, and only then is it deleted. The pair
// is always run in this order (picture first) on the current sheet of the product table.
#include <QString>

namespace kerbo {

class Table;

// `SupprimeVisuel`: the picture row of the current sheet's name (found ignoring case) is copied
// into `visuels2`, emptied first, then deleted from `visuels`. False when the sheet had no
// picture row. A failed copy into the buffer does not stop the deletion.
bool SupprimeVisuel(Table &produits, Table &visuels, Table &visuels2);

// `SupprimeFicheProduit2`: the current sheet is copied into `produits2`, emptied first (a failed
// copy is ignored), then into `Archives` replacing an archived sheet of the same name, and then
// deleted from `produits`. When the archive copy fails the sheet stays where it was.
void SupprimeFicheProduit2(Table &produits, Table &produits2, Table &archives);

// Both halves for the sheet named `name` (ignoring case), as a captured sheet that replaces it
// does: the picture half's failure is ignored, the sheet half's is raised. False when no sheet
// has that name.
bool SupprimeFicheNommee(const QString &name, Table &produits, Table &visuels, Table &visuels2, Table &produits2,
                         Table &archives);

} // namespace kerbo
