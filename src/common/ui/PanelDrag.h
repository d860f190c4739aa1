#pragma once
// A floating panel moved with the mouse: a press on the panel starts the drag, each move while
// it lasts shifts the panel by the pointer's travel, the release ends it. The sheet-text panel
// of the Web tab and the captured-text panel of the Produits tab move this way.
#include <QObject>
#include <QPoint>

class QWidget;

namespace kerbo {

class PanelDrag : public QObject {
    Q_OBJECT
public:
    // Watches `panel` and is owned by it.
    explicit PanelDrag(QWidget *panel);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_panel;
    QPoint m_dragFrom;
    bool m_dragging = false;
};

} // namespace kerbo
