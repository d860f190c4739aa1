#pragma once
// The "Enveloppe" panel of the letters tab: how the envelope is fed (two radio buttons under
// their pictures), its width and height, the button that saves them, and the two envelope
// buttons. It only shows and hands over values; the workflow checks, stores and prints.
#include "letters/Envelope.h"

#include <QGroupBox>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kerbo {

class EnvelopeSettingsPanel : public QGroupBox {
    Q_OBJECT
public:
    explicit EnvelopeSettingsPanel(QWidget *parent = nullptr);

    // What the panel shows, as the envelope settings read and write it.
    EnvelopePanel values() const;
    void setValues(const EnvelopePanel &panel);

    QPushButton *saveButton() const { return m_save; }    // RbButton6
    QPushButton *printButton() const { return m_print; }  // BitBtn23
    QPushButton *editButton() const { return m_edit; }    // RbButton4

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QRadioButton *feed(const char *name, const QString &hint, bool vertical);
    QLineEdit *size(const char *name, const QString &label, const QString &start, int row);

    QRadioButton *m_vertical = nullptr;
    QRadioButton *m_horizontal = nullptr;
    QLineEdit *m_width = nullptr;
    QLineEdit *m_height = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_edit = nullptr;
    QGridLayout *m_grid = nullptr;
    QLabel *m_verticalPicture = nullptr;
    QLabel *m_horizontalPicture = nullptr;
};

} // namespace kerbo
