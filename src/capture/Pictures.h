#pragma once
// Product pictures: downloading a sheet's picture from the offer site into the Web tab's
// preview, storing it as the sheet's row of `visuels`, and replacing it from the clipboard.
// The preview's state lives here (picture, no-picture mark, shown or hidden); the widgets
// follow `previewChanged`.
#include <QImage>
#include <QObject>
#include <QString>

class QNetworkAccessManager;

namespace kerbo {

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

class Pictures : public QObject {
    Q_OBJECT
public:
    static constexpr int defaultTimeoutMs = 10000;

    explicit Pictures(Workspace &ws, QObject *parent = nullptr);
    ~Pictures() override;

    // "Bloquer les visuels": no download and no picture stored while set.
    bool blocked() const { return m_blocked; }
    void setBlocked(bool blocked);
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

    // `fetchMakerPicture`: the maker's sheet picture of `ws.capture.makerSheetNumber`.
    // `fetchPrincipalPhoto`: the principal partner's photo. Both true when a picture arrived;
    // nothing is fetched while blocked.
    bool fetchMakerPicture();
    bool fetchPrincipalPhoto(const QString &photoNumber);

    // `storePreviewAsSheetPicture`: the preview becomes the picture of the current row of `Produits`,
    // replacing any row of the same name. `Quiet` is the maker's and pasted-text captures:
    // no message, and a picture that cannot be copied leaves the row without a picture.
    enum class Messages { Shown, Quiet };
    bool storePreviewAsSheetPicture(Messages messages = Messages::Shown);

    // `pasteSheetPicture`: the clipboard's picture replaces the current sheet's picture. The
    // clipboard is checked first: on any failure the previous picture stays as it was.
    bool pasteSheetPicture();

    // "Copie visuel" of the Web tab: `pasteSheetPicture` for the sheet named
    // `ws.sheets.currentSheetName`, which becomes the current row; the new picture is shown in
    // the preview too. "Produit non trouvé." when no sheet has that name.
    bool copyVisual();

signals:
    void previewChanged();
    // The picture of a sheet was stored or replaced (the sheet panels show it again).
    void sheetPictureChanged();

private:
    bool download(const QString &address);
    bool replaceRow(const QString &name, const QString &number, const QImage &picture, bool keepRowWithoutPicture);

    Workspace &m_ws;
    QNetworkAccessManager *m_network;
    bool m_blocked = false;
    bool m_downloading = false;
    int m_timeoutMs = defaultTimeoutMs;
    QImage m_preview;
    QImage m_lastStored; // the picture the last replacement stored
    bool m_noPicture = false;
    bool m_previewShown = true;
};

} // namespace kerbo
