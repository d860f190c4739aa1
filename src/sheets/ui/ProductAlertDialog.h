#pragma once
// The product alert window (TForm2): a date, a number of days before it, and the message that
// the alert companion will show on that day for the current sheet. It is made once and shown on
// demand; closing it only hides it.
#include "sheets/ProductAlert.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;

namespace kerbo {

class ProductAlertDialog : public QDialog {
    Q_OBJECT
public:
    explicit ProductAlertDialog(Workspace &ws, QWidget *parent = nullptr);

    // Fills the window from the current sheet and today's date. Every showing does it, so a
    // test may call show() instead of the blocking exec().
    void prepare();
    ProductAlert &alert() { return m_alert; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showMessage();
    void validate();

    Workspace &m_ws;
    ProductAlert m_alert;
    QLineEdit *m_product = nullptr;
    QLineEdit *m_shops = nullptr;
    QDateEdit *m_date = nullptr;
    QComboBox *m_days = nullptr;
    QPlainTextEdit *m_message = nullptr;
};

} // namespace kerbo
