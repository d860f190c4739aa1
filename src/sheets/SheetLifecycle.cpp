#include "SheetLifecycle.h"

#include "store/Table.h"

namespace kerbo {

namespace {

const QString kNomProduit = QStringLiteral("NomProduit");

// Empties a buffer table and leaves it open for the copy.
void emptyBuffer(Table &buffer)
{
    buffer.close();
    buffer.empty();
    buffer.open();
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

} // namespace kerbo
