/*
 * Fetches sheet pictures over HTTP into the Web tab's preview, and stores the preview as the
 * picture of the current Produits row. Each fetch goes through download. It refuses to start while
 * another fetch is waiting, clears the no-picture mark, waits on downloadPicture, then records the
 * image and whether it came back null, emitting previewChanged before and after. Storing and
 * pasting rely on the inherited SheetPicture: the preview is routed through the workspace
 * clipboard and written by replaceRow. copyVisual first locates the selection's sheet name in
 * Produits, so the paste goes to that row, then shows lastStored in the preview.
 */
#include "Pictures.h"

#include "sheets/SheetSelection.h"
#include "store/Table.h"
#include "workspace/Workspace.h"
#include "store/Fields.h"
#include "common/Titles.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace kerbo {

namespace {

// Shown in the Shown mode when the clipboard gives back no image after the preview was put on it.
const QString kNoClipboardPicture = QStringLiteral(
    "Il n'y a pas d'image dans le presse-papier, il faut faire un copier-coller du visuel à ajouter.");
// Shown in the Shown mode when replaceRow refuses the picture.
const QString kNotConform = QStringLiteral("Image non conforme, elle n'a pas pu être enregistrée. Vous pouvez la "
                                           "réduire (avec Paint) et la copier par l'onglet Produits.");

} // namespace

// The host is joined as given, with no slash added: host "h" and sheet number "123" give
// "h/odr/scans/123A.jpg".
QString makerPictureAddress(const QString &makerHost, const QString &makerSheetNumber)
{
    return makerHost + QStringLiteral("/odr/scans/") + makerSheetNumber + QStringLiteral("A.jpg");
}

QString principalPictureAddress(const QString &principalHost, const QString &photoNumber)
{
    return principalHost + QStringLiteral("/Photo/Photo") + photoNumber + QStringLiteral(".jpg");
}

// Offer number "AB1234" gives "1234"; a text of two characters or fewer gives an empty number.
QString photoNumberOfOffer(const QString &offerNumber) { return offerNumber.mid(2); }

QImage downloadPicture(QNetworkAccessManager &network, const QString &address, int timeoutMs)
{
    const QUrl url(address);
    // An address that does not parse, or has no scheme, yields a null image without any request
    // being sent.
    if (!url.isValid() || url.scheme().isEmpty()) return {};
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    QNetworkReply *reply = network.get(request);
    // A reply that has already finished, for example after an immediate error, needs no waiting
    // loop.
    if (!reply->isFinished()) {
        // The capture goes on with the picture, so it waits here; clicks and keys stay queued
        // so that the user cannot start a second capture meanwhile.
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    // A reply without an HTTP status reads as 0, so it falls outside 200–299 and gives a null
    // image.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QImage picture;
    if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300)
        picture = QImage::fromData(reply->readAll(), "JPG");
    // The reply is freed once control returns to an event loop, after its body has been read.
    reply->deleteLater();
    return picture;
}

Pictures::Pictures(Workspace &ws, const SheetSelection &selection, QObject *parent)
    : SheetPicture(ws, parent), m_ws(ws), m_selection(selection), m_network(new QNetworkAccessManager(this))
{
}

Pictures::~Pictures() = default;

// Emits only on a real change, so repeated calls with the same value do not redraw the widgets.
void Pictures::setPreviewShown(bool shown)
{
    if (m_previewShown == shown) return;
    m_previewShown = shown;
    emit previewChanged();
}

void Pictures::clearPreview()
{
    m_preview = QImage();
    m_noPicture = false;
    emit previewChanged();
}

bool Pictures::download(const QString &address)
{
    // A download asked for while another is waiting returns false and leaves the preview and its
    // mark untouched.
    if (m_downloading) return false;
    m_noPicture = false;
    emit previewChanged();
    m_downloading = true;
    const QImage picture = downloadPicture(*m_network, address, m_timeoutMs);
    m_downloading = false;
    m_preview = picture;
    // The old preview stays until the result arrives; a failed fetch replaces it with a null image
    // and sets the no-picture mark.
    m_noPicture = picture.isNull();
    emit previewChanged();
    return !picture.isNull();
}

bool Pictures::fetchMakerPicture(const QString &sheetNumber)
{
    if (blocked()) return false;
    const bool ok = download(makerPictureAddress(m_ws.sites.makerHost, sheetNumber));
    // Only the maker's picture shows the preview on success; fetchPrincipalPhoto leaves the shown
    // flag as it is.
    if (ok) setPreviewShown(true);
    return ok;
}

bool Pictures::fetchPrincipalPhoto(const QString &photoNumber)
{
    if (blocked()) return false;
    return download(principalPictureAddress(m_ws.sites.principalHost, photoNumber));
}

bool Pictures::storePreviewAsSheetPicture(Messages messages)
{
    if (blocked()) return false;
    setPreviewShown(true);
    // The preview is shown first, then hidden again when there is nothing to store. An empty
    // product name returns false with the preview left shown.
    if (m_noPicture || m_preview.isNull()) {
        setPreviewShown(false);
        return false;
    }
    Table &produits = m_ws.produits();
    const QString name = produits.text(field::ProductName);
    if (name.isEmpty()) return false;
    const QString number = produits.text(field::ProductId);
    const bool quiet = messages == Messages::Quiet;

    // The picture goes through the clipboard, which holds it afterwards.
    Clipboard &clipboard = m_ws.services().clipboard;
    clipboard.setImage(m_preview);
    // The image read back from the clipboard, not m_preview, is what goes into the row.
    const QImage picture = clipboard.image();
    if (picture.isNull()) {
        // Quiet: replaceRow is given a null image, so the row is left with no picture. Shown: only
        // the message is displayed and the row is not touched.
        if (quiet) {
            replaceRow(name, number, QImage(), false);
            emit sheetPictureChanged();
        } else {
            m_ws.services().dialogs.message(title::Warning, kNoClipboardPicture, Dialogs::Icon::Warning);
        }
        return false;
    }
    // On refusal the preview is also cleared, so the preview no longer shows the refused image.
    if (!replaceRow(name, number, picture, quiet)) {
        if (!quiet) m_ws.services().dialogs.message(title::Warning, kNotConform, Dialogs::Icon::Warning);
        m_preview = QImage();
        emit previewChanged();
        return false;
    }
    emit sheetPictureChanged();
    return true;
}

bool Pictures::pasteSheetPicture()
{
    // The preview is shown exactly when pictures are not blocked; the base class does the paste
    // itself.
    setPreviewShown(!blocked());
    return SheetPicture::pasteSheetPicture();
}

bool Pictures::copyVisual()
{
    Table &produits = m_ws.produits();
    const QString name = m_selection.currentSheetName();
    bool found = false;
    try {
        produits.ensureOpen();
        // A StoreError from opening or searching the table counts as not found. An empty selection
        // name is never searched.
        found = !name.isEmpty() && produits.locate(field::ProductName, name, Table::IgnoreCase);
    } catch (const StoreError &) {
        // an unreadable table finds no sheet: the user is told so just below
    }
    if (!found) {
        m_ws.services().sound.beep();
        m_ws.services().dialogs.message(title::Warning, kPictureSheetNotFound, Dialogs::Icon::Warning);
        return false;
    }
    if (!pasteSheetPicture()) return false;
    // lastStored is what the base class just wrote to the row, so the preview matches the stored
    // picture.
    m_preview = lastStored();
    m_noPicture = false;
    emit previewChanged();
    return true;
}

} // namespace kerbo
