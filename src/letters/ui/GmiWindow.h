#pragma once
// The GMI's two pieces of the letters tab: its window TFormGMI, where the user checks the boxes
// the sentences are built around before generating, and the help panel that explains it.
#include "letters/Gmi.h"

#include <QDialog>
#include <QFrame>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kerbo {

class GmiWindow : public QDialog {
    Q_OBJECT
public:
    explicit GmiWindow(QWidget *parent = nullptr);

    // Shows `parameters` in the six boxes and the window modally, "Générer" focused. True when
    // the user generated: `parameters` then holds the boxes as the user left them.
    bool ask(gmi::Parameters &parameters);

    void showParameters(const gmi::Parameters &parameters);
    gmi::Parameters shownParameters() const;

private:
    QLineEdit *m_name = nullptr;
    QLineEdit *m_type = nullptr;
    QLineEdit *m_number = nullptr;
    QLineEdit *m_unit = nullptr;
    QLineEdit *m_bound = nullptr;
    QLineEdit *m_few = nullptr;
    QPushButton *m_generate = nullptr;
    QPushButton *m_cancel = nullptr;
};

// The help on the GMI, hidden until its button is clicked; the "[X]" or a click on the text
// hides it again.
class GmiHelpPanel : public QFrame {
    Q_OBJECT
public:
    // Placed on `tab`, above its other controls when shown.
    explicit GmiHelpPanel(QWidget *tab);
    // The button that shows the panel (hint "Aide sur le GMI"), made in `parent`.
    QAbstractButton *makeButton(QWidget *parent);
    // At left 240, top 128 of the tab.
    void showHelp();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPlainTextEdit *m_text = nullptr;
    QLabel *m_close = nullptr;
};

} // namespace kerbo
