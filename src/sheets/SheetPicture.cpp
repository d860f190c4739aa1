/*
 * Keeps sheet pictures in visuels. replaceRow swaps every row of a sheet's name for one new row
 * inside a transaction. The paste path checks the blocked flag, the current sheet's name and the
 * clipboard before calling it, then remembers the pasted picture and signals the change.
 */
#include "SheetPicture.h"

#include "common/Titles.h"
#include "store/Fields.h"
#include "store/Table.h"
#include "workspace/Workspace.h"

namespace kerbo {

namespace {

const QString kClipboardNotConform =
    QStringLiteral("Il n'y a pas d'image dans le presse-papier ou  l'image n'est pas conforme.");

} // namespace

SheetPicture::SheetPicture(Workspace &ws, QObject *parent) : QObject(parent), m_ws(ws) {}

SheetPicture::~SheetPicture() = default;

bool SheetPicture::replaceRow(const QString &name, const QString &number, const QImage &picture,
                              bool keepRowWithoutPicture)
{
    Table &visuels = m_ws.visuels();
    visuels.ensureOpen();
    // The old row goes only when the new one is stored: a refused picture keeps the old one.
    visuels.beginTransaction();
    try {
        while (visuels.locate(field::ProductName, name, Table::IgnoreCase)) visuels.remove();
        visuels.append();
        visuels.setValue(field::ProductName, name);
        visuels.setValue(field::ProductId, number);
        if (!picture.isNull()) visuels.setPicture(field::ProductPicture, picture);
        visuels.post();
        visuels.commitTransaction();
        return true;
    } catch (const StoreError &) {
        // The rollback brings back the rows removed above.
        visuels.rollbackTransaction();
    }
    if (!keepRowWithoutPicture || picture.isNull()) return false;
    // A refused picture is tried once more without a picture: the call passes false and a null
    // image, so it cannot recurse again.
    return replaceRow(name, number, QImage(), false);
}

bool SheetPicture::pasteSheetPicture()
{
    if (m_blocked) return false;
    Dialogs &dialogs = m_ws.services().dialogs;
    Table &produits = m_ws.produits();
    const QString name = produits.isOpen() ? produits.text(field::ProductName) : QString();
    if (name.isEmpty()) {
        dialogs.message(title::Warning, kPictureSheetNotFound, Dialogs::Icon::Warning);
        return false;
    }
    const QImage picture = m_ws.services().clipboard.image();
    // An empty clipboard and a failed store give the same message; no fallback is asked for, so a
    // failure keeps the old row.
    if (picture.isNull() || !replaceRow(name, produits.text(field::ProductId), picture, false)) {
        dialogs.message(title::Warning, kClipboardNotConform, Dialogs::Icon::Warning);
        return false;
    }
    m_lastStored = picture;
    emit sheetPictureChanged();
    return true;
}

} // namespace kerbo
