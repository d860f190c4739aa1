#pragma once
// A sheet's picture: its row of `visuels`, replaced by a new picture or by the clipboard's.
// "Bloquer les visuels" stops every replacement while it is set.
#include <QImage>
#include <QObject>
#include <QString>

namespace kerbo {

class Workspace;

inline const QString kPictureSheetNotFound = QStringLiteral("Produit non trouvé.");

class SheetPicture : public QObject {
    Q_OBJECT
public:
    explicit SheetPicture(Workspace &ws, QObject *parent = nullptr);
    ~SheetPicture() override;

    bool blocked() const { return m_blocked; }
    void setBlocked(bool blocked) { m_blocked = blocked; }

    // The rows of `visuels` named `name` (ignoring case) give way to one holding `picture` (no
    // picture when it is null), in one transaction: a refused picture keeps the old rows. With
    // `keepRowWithoutPicture`, a refused picture still leaves a row without a picture.
    bool replaceRow(const QString &name, const QString &number, const QImage &picture, bool keepRowWithoutPicture);

    // The clipboard's picture replaces the current sheet's picture. The clipboard is checked
    // first: on any failure the previous picture stays as it was.
    virtual bool pasteSheetPicture();
    // The picture the last paste stored.
    QImage lastStored() const { return m_lastStored; }

signals:
    // The picture of a sheet was stored or replaced (the sheet panels show it again).
    void sheetPictureChanged();

private:
    Workspace &m_ws;
    bool m_blocked = false;
    QImage m_lastStored;
};

} // namespace kerbo
