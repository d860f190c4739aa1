#include "SheetLifecycle.h"
#include "SheetDisplay.h"

#include "common/Locale.h"
#include "common/Titles.h"
#include "community/Identif.h"
#include "store/Fields.h"
#include "store/Table.h"
#include "store/TableBatch.h"
#include "workspace/Workspace.h"

#include <QHash>
#include <QSignalBlocker>
#include <optional>

namespace kerbo {

namespace {

// Empties a buffer table and leaves it open for the copy. An open buffer is emptied in place:
// closing it would drop a transaction it is part of (kerbo-import's groups).
void emptyBuffer(Table &buffer)
{
    buffer.ensureOpen();
    buffer.empty();
}

} // namespace

bool bufferAndDeletePicture(Table &produits, Table &visuels, Table &visuels2)
{
    const QString name = produits.text(field::ProductName);
    visuels.ensureOpen();
    if (!visuels.locate(field::ProductName, name, Table::IgnoreCase)) return false;
    try {
        emptyBuffer(visuels2);
        visuels2.copyFrom(visuels, Table::CopyScope::CurrentRow, Table::CopyMode::Append);
    } catch (const StoreError &) {
        // the buffer only serves the undo; the deletion goes on
    }
    visuels.remove();
    return true;
}

void bufferArchiveAndDeleteSheet(Table &produits, Table &produits2, Table &archives)
{
    try {
        emptyBuffer(produits2);
        produits2.copyFrom(produits, Table::CopyScope::CurrentRow, Table::CopyMode::Append);
    } catch (const StoreError &) {
        // the undo buffer may miss this sheet; the archives keep it
    }
    archives.ensureOpen();
    archives.copyFrom(produits, Table::CopyScope::CurrentRow, Table::CopyMode::AppendUpdate);
    archives.post();
    produits.remove();
}

bool deleteSheetNamed(const QString &name, Table &produits, Table &visuels, Table &visuels2, Table &produits2,
                         Table &archives)
{
    if (!produits.locate(field::ProductName, name, Table::IgnoreCase)) return false;
    try {
        bufferAndDeletePicture(produits, visuels, visuels2);
    } catch (const StoreError &) {
        // a picture that cannot be removed does not keep the sheet from being replaced
    }
    bufferArchiveAndDeleteSheet(produits, produits2, archives);
    return true;
}

bool deleteCurrentSheet(Workspace &ws)
{
    Table &produits = ws.produits();
    produits.ensureOpen();
    if (produits.isEmpty()) return false;
    const QString name = produits.text(field::ProductName);
    if (!ws.services().dialogs.question(title::Warning, QStringLiteral("Supprimer la fiche ") + name + QStringLiteral(" ?")))
        return false;
    try {
        bufferAndDeletePicture(produits, ws.visuels(), ws.visuels2());
    } catch (const StoreError &) {
        // a picture that cannot be moved does not keep the sheet
    }
    try {
        bufferArchiveAndDeleteSheet(produits, ws.produits2(), ws.archives());
    } catch (const StoreError &e) {
        ws.services().dialogs.error(e.message());
        return false;
    }
    return true;
}

namespace {
void restoreFromBuffers(Workspace &ws)
{
    Table &produits = ws.produits();
    Table &produits2 = ws.produits2();
    produits.ensureOpen();
    produits2.ensureOpen();
    produits2.first();
    const QString name = produits2.text(field::ProductName);
    try {
        produits.copyFrom(produits2, Table::CopyScope::AllRows, Table::CopyMode::Append);
        // The buffer has no room for the product identifier: it is made again from the address.
        if (!name.isEmpty() && produits.locate(field::ProductName, name)) storeSheetIdentif(produits);
    } catch (const StoreError &) {
        // already back (restored twice), or the buffer is unreadable: the picture may still come back
    }
    try {
        ws.visuels2().ensureOpen();
        ws.visuels().ensureOpen();
        ws.visuels().copyFrom(ws.visuels2(), Table::CopyScope::AllRows, Table::CopyMode::Append);
    } catch (const StoreError &) {
        // the sheet is back; only its picture is missing
    }
    if (!name.isEmpty()) produits.locate(field::ProductName, name);
}
} // namespace

void restoreSheet(Workspace &ws)
{
    restoreFromBuffers(ws);
}

void recoverSheet(Workspace &ws)
{
    restoreFromBuffers(ws);
    for (Table *buffer : {&ws.produits2(), &ws.visuels2()}) {
        try {
            emptyBuffer(*buffer);
        } catch (const StoreError &) {
            // a buffer left full is only emptied again at the next deletion
        }
    }
}

int purgeExpiredSheets(Workspace &ws)
{
    Table &produits = ws.produits();
    Table &visuels = ws.visuels();
    Table &archives = ws.archives();
    for (Table *t : {&produits, &visuels, &archives}) t->ensureOpen();
    const QDate today = ws.services().clock.today();
    // In the order of the list, so that the buffers keep the last sheet the user would expect.
    const QString index = produits.indexName().toLower();
    const QString order = index == QLatin1String("idxnumordre")     ? QStringLiteral("NumOrdre DESC")
                          : index == QLatin1String("idxdatelimite") ? field::ClosingDate
                          : index == QLatin1String("idxinteret")    ? QStringLiteral("Interet DESC")
                          : index == QLatin1String("idxnomproduit") ? QStringLiteral("kfold(NomProduit)")
                                                                    : field::ProductName;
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
                if (!produits.locate(field::ProductName, name)) continue;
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
                    if (lastPicture && visuels.locate(field::ProductName, *lastPicture)) visuels.remove();
                    lastPicture = picture;
                } catch (const StoreError &) {
                    // the earlier picture stays in place: nothing is lost
                }
            }
            // The last picture found was left in place for its buffer copy.
            if (lastPicture && visuels.locate(field::ProductName, *lastPicture)) {
                try {
                    emptyBuffer(ws.visuels2());
                    ws.visuels2().copyFrom(visuels, Table::CopyScope::CurrentRow, Table::CopyMode::Append);
                } catch (const StoreError &) {
                    // the undo buffer misses the picture; the deletion goes on
                }
                visuels.remove();
            }
            if (lastSheet && archives.locate(field::ProductName, *lastSheet)) {
                try {
                    emptyBuffer(ws.produits2());
                    ws.produits2().copyFrom(archives, Table::CopyScope::CurrentRow, Table::CopyMode::Append);
                } catch (const StoreError &) {
                    // the undo buffer misses the sheet; the archives keep it
                }
            }
            batch.commit();
        }
    }
    for (Table *t : {&produits, &visuels, &archives, &ws.produits2(), &ws.visuels2()})
        if (t->isOpen()) t->refresh();
    if (!expired.isEmpty()) produits.first();
    ws.services().dialogs.message(title::Done,
                                  QString::number(count) + QStringLiteral(" fiche(s) ont été supprimées."));
    return count;
}

bool deleteCurrentPicture(Workspace &ws)
{
    const QString productId = ws.produits().text(field::ProductId);
    if (productId.isEmpty()) return false;
    Table &visuels = ws.visuels();
    visuels.ensureOpen();
    if (!visuels.locate(field::ProductId, productId, Table::IgnoreCase)) return false;
    visuels.remove();
    return true;
}

bool offerSheetDeletionAfterClaim(Workspace &ws, const QString &remainingShown)
{
    // A count that cannot be read (empty, not a number) counts as exhausted: asking costs a
    // click, keeping a sheet with nothing left to claim clutters every list.
    bool readable = false;
    const int remaining = remainingShown.trimmed().toInt(&readable);
    if (readable && remaining != 0) return false;
    if (!ws.services().dialogs.question(
            title::Warning, QStringLiteral("Reste vide, supprimer la fiche produit après l'impression de l'enveloppe ?")))
        return false;
    bufferArchiveAndDeleteSheet(ws.produits(), ws.produits2(), ws.archives());
    return true;
}

void startManualSheet(Workspace &ws, const QString &proof, const QString &offerKind)
{
    Table &produits = ws.produits();
    produits.ensureOpen();
    // The highest number, not the last row's: in most orders the last row is not the newest
    // and its number would be given twice.
    const QList<QVariantList> top = produits.query(QStringLiteral("SELECT MAX(NumOrdre) FROM Produits"));
    const int last = top.isEmpty() ? 0 : top.first().value(0).toInt();
    int remaining = -1;
    Table &comptes = ws.comptes();
    try {
        comptes.ensureOpen();
        if (!comptes.isEmpty()) remaining = comptes.integer(field::AccountCount);
    } catch (const StoreError &) {
        // without an account the count of claims left stays empty
    }
    produits.insert();
    applyProof(produits, proof);
    applyOfferKind(produits, offerKind);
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
    if (remaining >= 0) set("Reste", remaining);
    set("NumProduit", QStringLiteral("FM") + QString::number(last + 1));
}

bool validateManualSheet(Workspace &ws)
{
    Table &produits = ws.produits();
    if (produits.state() != Table::State::Insert) return true;
    if (produits.text(field::ProductName).trimmed().isEmpty()) produits.setValue(field::ProductName, QStringLiteral("XXXX"));
    try {
        // The rating box is not bounded while the row is new: it is, before the row is stored.
        boundRating(produits);
        produits.post();
    } catch (const StoreError &e) {
        // Kept open with what was typed: the user corrects the name and validates again.
        ws.services().dialogs.message(title::Warning, e.message(), Dialogs::Icon::Warning);
        return false;
    }
    return true;
}

void abandonManualSheet(Workspace &ws)
{
    if (ws.produits().state() == Table::State::Insert) ws.produits().cancel();
}

bool deleteArchivedSheet(Workspace &ws)
{
    Table &archives = ws.archives();
    archives.ensureOpen();
    if (archives.isEmpty()) return false;
    // Gone for good: one click must not do it unasked.
    if (!ws.services().dialogs.question(title::Warning, QStringLiteral("Supprimer définitivement la fiche archivée ") +
                                                        archives.text(field::ProductName) + QStringLiteral(" ?")))
        return false;
    archives.remove();
    return true;
}

bool restoreArchivedSheet(Workspace &ws)
{
    Table &archives = ws.archives();
    Table &produits = ws.produits();
    archives.ensureOpen();
    produits.ensureOpen();
    if (archives.isEmpty()) return false;
    const QString archivedName = archives.text(field::ProductName);
    if (!produits.locate(field::ProductName, archivedName, Table::IgnoreCase)) {
        TableBatch batch{{&archives, &produits}};
        produits.copyFrom(archives, Table::CopyScope::CurrentRow, Table::CopyMode::Append);
        archives.remove();
        batch.commit();
        produits.locate(field::ProductName, archivedName);
        return true;
    }
    if (!ws.services().dialogs.question(title::Warning, QStringLiteral("Cet enregistrement existe déjà ! Voulez-vous le remplacer ?")))
        return false;
    // The two change places: the current sheet is archived in place of the one brought back.
    const QString currentName = produits.text(field::ProductName);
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
        if (currentName != archivedName && archives.locate(field::ProductName, archivedName)) archives.remove();
        batch.commit();
    }
    archives.refresh();
    produits.locate(field::ProductName, archivedName);
    return true;
}

} // namespace kerbo
