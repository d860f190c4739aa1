#pragma once
// "Aperçu mini-fiches": the current row of the working list in read-only boxes laid out like a
// printed mini-sheet, with its barcode. The three captions and the picture stay hidden until a
// list is made.
#include "store/ui/FieldBinder.h"

#include <QGroupBox>

class QLabel;

namespace kerbo {

class Table;

class MiniSheetPreview : public QGroupBox {
    Q_OBJECT
public:
    MiniSheetPreview(Table &list, QWidget *parent = nullptr);
    // The captions "Prix:", "Date limite :", "Reste:", and the barcode picture.
    void showCaptions(bool captions, bool picture);
    QLabel *barcode() const { return m_barcode; }

private:
    void showRow();
    Table &m_list;
    FieldBinder m_binder;
    QList<QLabel *> m_captions;
    QLabel *m_barcode = nullptr;
};

} // namespace kerbo
