#include "SheetLifecycle.h"
#include "SheetDisplay.h"

#include "common/Locale.h"
#include "community/Identif.h"
#include "store/Table.h"
#include "store/TableBatch.h"
#include "workspace/Workspace.h"

#include <QHash>
#include <QSignalBlocker>
#include <optional>

namespace kerbo {

namespace {

const QString kNomProduit = QStringLiteral("NomProduit");

// Empties a buffer table and leaves it open for the copy. An open buffer is emptied in place:
// closing it would drop a transaction it is part of (kerbo-import's groups).
void emptyBuffer(Table &buffer)
{
    if (!buffer.isOpen()) buffer.open();
    buffer.empty();
}

} // namespace

bool SupprimeVisuel(Table &produits, Table &visuels, Table &visuels2)
{
    const QString name = produits.text(kNomProduit);
    if (!visuels.isOpen()) visuels.open();
    if (!visuels.locate(kNomProduit, name, Table::IgnoreCase)) return false;
    try {
        emptyBuffer(visuels2);
        visuels2.copyFrom(visuels, Table::CopyScope::CurrentRow, Table::CopyMode::Append);
    } catch (const StoreError &) {
        // the buffer only serves the undo; the deletion goes on
    }
    visuels.remove();
    return true;
}

void SupprimeFicheProduit2(Table &produits, Table &produits2, Table &archives)
{
    try {
        emptyBuffer(produits2);
        produits2.copyFrom(produits, Table::CopyScope::CurrentRow, Table::CopyMode::Append);
    } catch (const StoreError &) {
        // the undo buffer may miss this sheet; the archives keep it
    }
    if (!archives.isOpen()) archives.open();
    archives.copyFrom(produits, Table::CopyScope::CurrentRow, Table::CopyMode::AppendUpdate);
    archives.post();
    produits.remove();
}

bool SupprimeFicheNommee(const QString &name, Table &produits, Table &visuels, Table &visuels2, Table &produits2,
                         Table &archives)
{
    if (!produits.locate(kNomProduit, name, Table::IgnoreCase)) return false;
    try {
        SupprimeVisuel(produits, visuels, visuels2);
    } catch (const StoreError &) {
        // a picture that cannot be removed does not keep the sheet from being replaced
    }
    SupprimeFicheProduit2(produits, produits2, archives);
    return true;
}

namespace {

const QString kAttention = QStringLiteral("Attention !");

void openIfClosed(Table &t)
{
    if (!t.isOpen()) t.open();
}

} // namespace

bool SupprimeFicheCourante(Workspace &ws)
{
    Table &produits = ws.produits();
    openIfClosed(produits);
    if (produits.isEmpty()) return false;
    const QString name = produits.text(kNomProduit);
    if (!ws.services().dialogs.question(kAttention, QStringLiteral("Supprimer la fiche ") + name + QStringLiteral(" ?")))
        return false;
    try {
        SupprimeVisuel(produits, ws.visuels(), ws.visuels2());
    } catch (const StoreError &) {
        // a picture that cannot be moved does not keep the sheet
    }
    try {
        SupprimeFicheProduit2(produits, ws.produits2(), ws.archives());
    } catch (const StoreError &e) {
        ws.services().dialogs.error(e.message());
        return false;
    }
    ws.sheets.restoreEnabled = ws.sheets.recoverEnabled = true;
    return true;
}

namespace {
void restoreFromBuffers(Workspace &ws)
{
    Table &produits = ws.produits();
    Table &produits2 = ws.produits2();
    openIfClosed(produits);
    openIfClosed(produits2);
    produits2.first();
    const QString name = produits2.text(kNomProduit);
    try {
        produits.copyFrom(produits2, Table::CopyScope::AllRows, Table::CopyMode::Append);
        // The buffer has no room for the product identifier: it is made again from the address.
        if (!name.isEmpty() && produits.locate(kNomProduit, name)) storeSheetIdentif(produits);
    } catch (const StoreError &) {
        // already back (restored twice), or the buffer is unreadable: the picture may still come back
    }
    try {
        openIfClosed(ws.visuels2());
        openIfClosed(ws.visuels());
        ws.visuels().copyFrom(ws.visuels2(), Table::CopyScope::AllRows, Table::CopyMode::Append);
    } catch (const StoreError &) {
    }
    if (!name.isEmpty()) produits.locate(kNomProduit, name);
    ws.sheets.restoreEnabled = ws.sheets.recoverEnabled = false;
}
} // namespace

void RestaureFiche(Workspace &ws)
{
    restoreFromBuffers(ws);
}

void RecupereFiche(Workspace &ws)
{
    restoreFromBuffers(ws);
    for (Table *buffer : {&ws.produits2(), &ws.visuels2()}) {
        try {
            emptyBuffer(*buffer);
        } catch (const StoreError &) {
        }
    }
}

int SupprimeFichesPerimees(Workspace &ws)
{
    Table &produits = ws.produits();
    Table &visuels = ws.visuels();
    Table &archives = ws.archives();
    for (Table *t : {&produits, &visuels, &archives}) openIfClosed(*t);
    const QDate today = ws.services().clock.today();
    // In the order of the list, so that the buffers keep the last sheet the user would expect.
    const QString index = produits.indexName().toLower();
    const QString order = index == QLatin1String("idxnumordre")     ? QStringLiteral("NumOrdre DESC")
                          : index == QLatin1String("idxdatelimite") ? QStringLiteral("DateLimite")
                          : index == QLatin1String("idxinteret")    ? QStringLiteral("Interet DESC")
                          : index == QLatin1String("idxnomproduit") ? QStringLiteral("kfold(NomProduit)")
                                                                    : QStringLiteral("NomProduit");
    const QList<QVariantList> expired = produits.query(
        QStringLiteral("SELECT NomProduit FROM Produits WHERE DateLimite IS NOT NULL AND DateLimite <> '' "
                       "AND DateLimite < ? ORDER BY %1, rowid").arg(order),
        {today.toString(Qt::ISODate)});
    int count = 0;
    // Picture rows by folded name, read once: a case-blind lookup per sheet would read them all.
    QHash<QString, QString> pictureNames;
    if (!expired.isEmpty())
        for (const QVariantList &r : visuels.query(QStringLiteral("SELECT NomProduit FROM visuels")))
            pictureNames.insert(r.value(0).toString().toCaseFolded(), r.value(0).toString());
    if (!expired.isEmpty()) {
        // Lists follow the tables once, at the end, rather than at each of a thousand deletions.
        const QSignalBlocker b1(produits), b2(visuels), b3(archives), b4(ws.produits2()), b5(ws.visuels2());
        // Only the last sheet deleted is kept in the undo buffers: they are filled once, at the end.
        std::optional<QString> lastSheet, lastPicture;
        {
            // The archives are made safe first: a sheet is never gone from both tables.
            TableBatch batch{{&archives, &produits, &visuels}};
            for (const QVariantList &row : expired) {
                const QString name = row.value(0).toString();
                if (!produits.locate(kNomProduit, name)) continue;
                try {
                    archives.copyFrom(produits, Table::CopyScope::CurrentRow, Table::CopyMode::AppendUpdate);
                    produits.remove();
                } catch (const StoreError &) {
                    continue; // this sheet stays; the others go on
                }
                ++count;
                lastSheet = name;
                const QString picture = pictureNames.value(name.toCaseFolded());
                if (picture.isEmpty()) continue;
                try {
                    // The earlier picture left for the buffer is not the last one any more.
                    if (lastPicture && visuels.locate(kNomProduit, *lastPicture)) visuels.remove();
                    lastPicture = picture;
                } catch (const StoreError &) {
                }
            }
            // The last picture found was left in place for its buffer copy.
            if (lastPicture && visuels.locate(kNomProduit, *lastPicture)) {
                try {
                    emptyBuffer(ws.visuels2());
                    ws.visuels2().copyFrom(visuels, Table::CopyScope::CurrentRow, Table::CopyMode::Append);
                } catch (const StoreError &) {
                }
                visuels.remove();
            }
            if (lastSheet && archives.locate(kNomProduit, *lastSheet)) {
                try {
                    emptyBuffer(ws.produits2());
                    ws.produits2().copyFrom(archives, Table::CopyScope::CurrentRow, Table::CopyMode::Append);
                } catch (const StoreError &) {
                }
            }
            batch.commit();
        }
    }
    for (Table *t : {&produits, &visuels, &archives, &ws.produits2(), &ws.visuels2()})
        if (t->isOpen()) t->refresh();
    if (!expired.isEmpty()) produits.first();
    if (count > 0) ws.sheets.recoverEnabled = true;
    ws.sheets.restoreEnabled = false; // only the last sheet purged is in the buffer
    ws.services().dialogs.message(QStringLiteral("Terminé !"),
                                  QString::number(count) + QStringLiteral(" fiche(s) ont été supprimées."));
    return count;
}

bool SupprimeVisuelCourant(Workspace &ws)
{
    const QString numProduit = ws.produits().text(QStringLiteral("NumProduit"));
    if (numProduit.isEmpty()) return false;
    Table &visuels = ws.visuels();
    openIfClosed(visuels);
    if (!visuels.locate(QStringLiteral("NumProduit"), numProduit, Table::IgnoreCase)) return false;
    visuels.remove();
    return true;
}

bool SupprimeFicheProduit(Workspace &ws, const QString &resteShown)
{
    // A count that cannot be read (empty, not a number) counts as exhausted: asking costs a
    // click, keeping a sheet with nothing left to claim clutters every list.
    bool readable = false;
    const int reste = resteShown.trimmed().toInt(&readable);
    if (readable && reste != 0) return false;
    if (!ws.services().dialogs.question(
            kAttention, QStringLiteral("Reste vide, supprimer la fiche produit après l'impression de l'enveloppe ?")))
        return false;
    SupprimeFicheProduit2(ws.produits(), ws.produits2(), ws.archives());
    ws.sheets.restoreEnabled = ws.sheets.recoverEnabled = true;
    return true;
}

void DebuteFicheManuelle(Workspace &ws, const QString &proof, const QString &offerKind)
{
    Table &produits = ws.produits();
    openIfClosed(produits);
    // The highest number, not the last row's: in most orders the last row is not the newest
    // and its number would be given twice.
    const QList<QVariantList> top = produits.query(QStringLiteral("SELECT MAX(NumOrdre) FROM Produits"));
    const int last = top.isEmpty() ? 0 : top.first().value(0).toInt();
    int reste = -1;
    Table &comptes = ws.comptes();
    try {
        openIfClosed(comptes);
        if (!comptes.isEmpty()) reste = comptes.integer(QStringLiteral("NbComptes"));
    } catch (const StoreError &) {
    }
    produits.insert();
    ComboBox2Change(produits, proof);
    ComboBox3Change(produits, offerKind);
    const QString date = formatDate(ws.services().clock.today());
    const auto set = [&](const char *field, const QVariant &value) { produits.setValue(QString::fromLatin1(field), value); };
    set("Cree", QStringLiteral("Fiche créé le : ") + date);
    set("PrixEuro", 0.0);
    set("Timbre", QStringLiteral("Timbre remboursé : sur demande"));
    set("DateLimite", QDate(1999, 11, 11));
    set("Piece1", QStringLiteral("- ") + ws.accounts.ribParDefaut);
    set("Piece2", QStringLiteral("- le ticket, prix entouré"));
    set("Piece3", QStringLiteral("- code-barres découpé"));
    set("Rayon", QStringLiteral("Rayon "));
    if (reste >= 0) set("Reste", reste);
    set("NumProduit", QStringLiteral("FM") + QString::number(last + 1));
    ws.sheets.manualSheetOpen = true;
}

bool ValideFicheManuelle(Workspace &ws)
{
    Table &produits = ws.produits();
    if (!ws.sheets.manualSheetOpen) return true;
    if (produits.state() != Table::State::Insert) {
        ws.sheets.manualSheetOpen = false;
        return true;
    }
    if (produits.text(kNomProduit).trimmed().isEmpty()) produits.setValue(kNomProduit, QStringLiteral("XXXX"));
    try {
        // The rating box is not bounded while the row is new: it is, before the row is stored.
        boundRating(produits);
        produits.post();
    } catch (const StoreError &e) {
        // Kept open with what was typed: the user corrects the name and validates again.
        ws.services().dialogs.message(kAttention, e.message(), Dialogs::Icon::Warning);
        return false;
    }
    ws.sheets.manualSheetOpen = false;
    return true;
}

void AbandonneFicheManuelle(Workspace &ws)
{
    if (!ws.sheets.manualSheetOpen) return;
    ws.sheets.manualSheetOpen = false;
    if (ws.produits().state() == Table::State::Insert) ws.produits().cancel();
}

bool SupprimeFicheArchivee(Workspace &ws)
{
    Table &archives = ws.archives();
    openIfClosed(archives);
    if (archives.isEmpty()) return false;
    // Gone for good: one click must not do it unasked.
    if (!ws.services().dialogs.question(kAttention, QStringLiteral("Supprimer définitivement la fiche archivée ") +
                                                        archives.text(kNomProduit) + QStringLiteral(" ?")))
        return false;
    archives.remove();
    return true;
}

bool RestaureFicheArchivee(Workspace &ws)
{
    Table &archives = ws.archives();
    Table &produits = ws.produits();
    openIfClosed(archives);
    openIfClosed(produits);
    if (archives.isEmpty()) return false;
    const QString archivedName = archives.text(kNomProduit);
    if (!produits.locate(kNomProduit, archivedName, Table::IgnoreCase)) {
        TableBatch batch{{&archives, &produits}};
        produits.copyFrom(archives, Table::CopyScope::CurrentRow, Table::CopyMode::Append);
        archives.remove();
        batch.commit();
        produits.locate(kNomProduit, archivedName);
        return true;
    }
    if (!ws.services().dialogs.question(kAttention, QStringLiteral("Cet enregistrement existe déjà ! Voulez-vous le remplacer ?")))
        return false;
    // The two change places: the current sheet is archived in place of the one brought back.
    const QString currentName = produits.text(kNomProduit);
    const QVariantList archived = archives.currentRow();
    const QList<FieldDef> fields = archives.fields();
    {
        TableBatch batch{{&archives, &produits}};
        archives.copyFrom(produits, Table::CopyScope::CurrentRow, Table::CopyMode::AppendUpdate);
        produits.edit();
        for (int i = 0; i < fields.size() && i < archived.size(); ++i) {
            if (fields[i].type == FieldType::AutoNumber || !produits.hasField(fields[i].name)) continue;
            produits.setValue(fields[i].name, archived[i]);
        }
        produits.post();
        // Same name to the letter: the copy above already took the archived row's place.
        if (currentName != archivedName && archives.locate(kNomProduit, archivedName)) archives.remove();
        batch.commit();
    }
    archives.refresh();
    produits.locate(kNomProduit, archivedName);
    return true;
}

} // namespace kerbo
