#pragma once
// The Web tab's product picture: the preview `Image4` in its frame `Panel13`, the enlarged view
// `Image20` in `Panel64`, "Bloquer les visuels" and "Copie visuel". The pieces are children of
// the Web tab's page, placed at fixed positions; they show the state kept by `Pictures`.
#include <QObject>

class QCheckBox;
class QFrame;
class QImage;
class QLabel;
class QPushButton;
class QWidget;

namespace kerbo {

class Pictures;

class VisualPreview : public QObject {
    Q_OBJECT
public:
    VisualPreview(Pictures &pictures, QWidget *page);

    QFrame *previewFrame() const { return m_previewFrame; }
    QLabel *previewPicture() const { return m_previewPicture; }
    QFrame *enlargedFrame() const { return m_enlargedFrame; }
    QLabel *enlargedPicture() const { return m_enlargedPicture; }
    QCheckBox *blockBox() const { return m_block; }
    QPushButton *copyButton() const { return m_copy; } // `RbButton27`

    // Moves the preview frame, "Bloquer les visuels" and "Copie visuel" together; the frame's
    // top left corner goes to (left, top), the two controls under it.
    void placeAt(int left, int top);

    // Double-click on `Image4`: the enlarged view opens, or everything goes back to its size.
    void togglePreviewSize();
    // Back to the small preview (double-click on the enlarged view, Web tab shown).
    void shrinkPreview();
    // "Copie visuel", as its click does.
    void copyVisual();

signals:
    // Around "Copie visuel": before the clipboard is read (pop-up blocking, the sheet text
    // kept) and once the picture was stored or refused.
    void copyVisualStarting();
    void copyVisualFinished(bool stored);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showPreview();

    Pictures &m_pictures;
    QFrame *m_previewFrame = nullptr;
    QLabel *m_previewPicture = nullptr;
    QFrame *m_enlargedFrame = nullptr;
    QLabel *m_enlargedPicture = nullptr;
    QCheckBox *m_block = nullptr;
    QPushButton *m_copy = nullptr;
};

// Shows `image` in `label`, scaled to fit while keeping its proportions.
void showScaledPicture(QLabel *label, const QImage &image);

} // namespace kerbo
