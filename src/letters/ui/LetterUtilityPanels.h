#pragma once
// The letters' panels of the "Utilitaires" tab: the stamp price ("Valeur timbre"), viewing a
// saved letter ("Courriers") and the postal tracking of a sent one ("Suivi du courrier").
#include "letters/LetterUtilities.h"

#include <QGroupBox>

class QLineEdit;
class QPushButton;

namespace kerbo {

class LetterEditor;
class Workspace;

// "Valeur timbre": the price of one stamp, shown afresh each time the tab is shown and stored by
// "  Valider", which the user enables by clicking in (or typing into) the box.
class StampPricePanel : public QGroupBox {
    Q_OBJECT
public:
    explicit StampPricePanel(Workspace &ws, QWidget *parent = nullptr);

    // The box shows the first line of params/Timbre.txt (written with "0,48"
    // when it cannot be read).
    void stampPrice();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void writeStampPrice();

    Workspace &m_ws;
    QLineEdit *m_box;
    QPushButton *m_validate;
};

// "Courriers": "Voir courriers" opens a saved letter in the letter editor. The letter is saved
// back onto its own file if the user asks; viewing never records a claim.
class LetterViewPanel : public QGroupBox {
    Q_OBJECT
public:
    LetterViewPanel(Workspace &ws, LetterEditor &editor, QWidget *parent = nullptr);

    void viewLetter();

private:
    Workspace &m_ws;
    LetterEditor &m_editor;
    LetterViewing m_viewing;
};

// "Suivi du courrier": "Voir suivi" copies the tracking number and opens the postal service's
// tracking page, where the user pastes it.
class PostalTrackingPanel : public QGroupBox {
    Q_OBJECT
public:
    explicit PostalTrackingPanel(Workspace &ws, QWidget *parent = nullptr);

    void openTracking();

private:
    Workspace &m_ws;
    QLineEdit *m_number;
};

} // namespace kerbo
