#pragma once
// Product pictures: downloading a sheet's picture from the offer site into the Web tab's
// preview, storing it as the sheet's row of `visuels`, and replacing it from the clipboard.
// The preview's state lives here (picture, no-picture mark, shown or hidden); the widgets
// follow `previewChanged`.
#include "sheets/SheetPicture.h"

#include <QImage>
#include <QString>

class QNetworkAccessManager;

namespace kerbo {

class SheetSelection;
class Workspace;

// Where a sheet's picture is fetched from: the maker's scans by sheet number, the principal
// partner's photos by photo number.
QString makerPictureAddress(const QString &makerHost, const QString &makerSheetNumber);
QString principalPictureAddress(const QString &principalHost, const QString &photoNumber);
// The photo of a principal partner offer is named by the offer number less its first 2 characters.
QString photoNumberOfOffer(const QString &offerNumber);

// Fetches `address` and decodes it as a JPEG. Waits in a local loop that leaves user input
// queued; a request silent for `timeoutMs` is abandoned. A null image on any failure (network,
// HTTP status, body that is not a picture).
QImage downloadPicture(QNetworkAccessManager &network, const QString &address, int timeoutMs);

class Pictures : public SheetPicture {
    Q_OBJECT
public:
    static constexpr int defaultTimeoutMs = 10000;

    // `selection` names the sheet "Copie visuel" copies to.
    Pictures(Workspace &ws, const SheetSelection &selection, QObject *parent = nullptr);
    ~Pictures() override;

    // "Bloquer les visuels" (blocked()): no download and no picture stored while set.
    int timeoutMs() const { return m_timeoutMs; }
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    QNetworkAccessManager &network() { return *m_network; }

    // The Web tab's preview (`Image4`).
    QImage preview() const { return m_preview; }
    bool noPicture() const { return m_noPicture; }
    bool previewShown() const { return m_previewShown; }
    void setPreviewShown(bool shown);
    // Forgets the preview's picture and mark (a capture starts).
    void clearPreview();

    // The maker's picture of sheet number `sheetNumber`, and the principal partner's photo.
    // Both true when a picture arrived; nothing is fetched while blocked.
    bool fetchMakerPicture(const QString &sheetNumber);
    bool fetchPrincipalPhoto(const QString &photoNumber);

    // The preview becomes the picture of the current row of `Produits`,
    // replacing any row of the same name. `Quiet` is the maker's and pasted-text captures:
    // no message, and a picture that cannot be copied leaves the row without a picture.
    enum class Messages { Shown, Quiet };
    bool storePreviewAsSheetPicture(Messages messages = Messages::Shown);

    // As a sheet's picture does; the Web tab's preview is shown, or hidden while blocked.
    bool pasteSheetPicture() override;

    // "Copie visuel" of the Web tab: `pasteSheetPicture` for the selection's remembered sheet,
    // which becomes the current row; the new picture is shown in the preview too. "Produit non trouvé." when no sheet has that name.
    bool copyVisual();

signals:
    void previewChanged();

private:
    bool download(const QString &address);

    Workspace &m_ws;
    const SheetSelection &m_selection;
    QNetworkAccessManager *m_network;
    bool m_downloading = false;
    int m_timeoutMs = defaultTimeoutMs;
    QImage m_preview;
    bool m_noPicture = false;
    bool m_previewShown = true;
};

} // namespace kerbo
