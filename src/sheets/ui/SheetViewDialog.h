#pragma once
// "Fiche produit": every field of the current sheet, read-only, with its barcode picture.
#include <QDialog>
#include <QMap>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace kerbo {

class SheetSelection;
class Workspace;

inline const QString kNoSheetToShow = QStringLiteral("Aucune fiche à afficher : choisissez une fiche dans la liste des produits.");

class SheetViewDialog : public QDialog {
    Q_OBJECT
public:
    SheetViewDialog(Workspace &ws, SheetSelection &selection, QWidget *parent = nullptr);

    // Makes the selection's remembered sheet current and shows its fields; false (boxes
    // emptied) when Produits holds no sheet of that name. Raises StoreError.
    bool load();
    // " Voir fiche": load() then the window, modally. False when there was nothing to show,
    // which the user is told, as a table failure is.
    bool showCurrentSheet();

    // The box showing a field, for tests and for the tab that owns the window.
    QWidget *box(const QString &field) const;

private:
    QLineEdit *line(const QString &field, const QString &accessibleName);
    QLabel *caption(const QString &text, QWidget *buddy);
    void clear();

    Workspace &m_ws;
    SheetSelection &m_selection;
    QMap<QString, QLineEdit *> m_lines;
    QPlainTextEdit *m_notes = nullptr;
    QLabel *m_barcode = nullptr;
};

} // namespace kerbo
