#pragma once
// The "Aperçu-impression" panel of the Min-visuels tab: a white 210 × 297 pixel rectangle
// standing for the sheet, with the page's pictures as thumbnails of 40 × 49 pixels (stretched to
// fit) at fixed places counted from the panel's corner.
#include <QGroupBox>
#include <QImage>
#include <QList>
#include <QRect>

namespace kerbo {

class MiniVisualsPageView : public QGroupBox {
    Q_OBJECT
public:
    explicit MiniVisualsPageView(QWidget *parent = nullptr);

    void setThumbnails(const QList<QImage> &pictures);
    QList<QImage> thumbnails() const { return m_thumbnails; }

    // Place k (0 to 15) and the sheet, in the panel's pixels.
    static QRect thumbnailPlace(int place);
    static QRect sheetRect();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<QImage> m_thumbnails;
};

} // namespace kerbo
