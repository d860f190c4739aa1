#pragma once
// The sheet panel: every field of the current sheet of a table, editable in place, with its
// proof banner, barcode and product picture. The "Produits" tab shows Produits in it, the
// "Archives" tab the archives.
#include "store/ui/FieldBinder.h"

#include <QImage>
#include <QWidget>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kerbo {

class Table;
class Workspace;

class SheetPanel : public QWidget {
    Q_OBJECT
public:
    // `withPickers`: the pickers of a sheet typed by hand and "Supprimer le visuel" (Produits).
    SheetPanel(Workspace &ws, Table &table, bool withPickers, QWidget *parent = nullptr);

    Table &table() { return m_table; }
    // Shows the current row again (fields, banner, pictures, place of the remarks).
    void load();
    // Stores what was typed; on a refusal shows the engine's message and returns false.
    bool store();
    // While a search result is shown the sheet is only looked at.
    void setEditable(bool editable);
    bool editable() const { return m_editable; }
    // The pickers replace the offer heading and the proof while a sheet is typed by hand.
    void showPickers(bool shown);
    QComboBox *proofPicker() const { return m_proofPicker; }
    QComboBox *kindPicker() const { return m_kindPicker; }
    QLineEdit *nameField() const { return m_name; }

    // The product picture `Image7`: double-click enlarges it over the panel or brings it back;
    // shrinking brings it back. `Image12` keeps a copy of what it showed
    // before a replacement.
    QLabel *picture() const { return m_picture; }
    QLabel *keptPicture() const { return m_keptPicture; }
    void togglePictureSize();
    void shrinkPicture();
    void keepPicture();
    void showPictures();

signals:
    void pictureDeleted();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *addField(const QString &field, const QString &caption, const QString &objectName, const QRect &label,
                        const QRect &box, const QString &hint = {});
    void buildFields();
    void buildPictures(bool withPickers);
    void placeRemarks();
    void applyReadOnly();
    void showBanner();
    void makeDefaultCode(QLineEdit *line);
    void showScaledPicture();
    void ratingLeft();
    // A picker's choice written into the row being typed by hand, after what was typed.
    void applyPicker(QComboBox *picker, const QString &field, const std::function<void()> &write);

    Workspace &m_ws;
    Table &m_table;
    FieldBinder m_binder;
    bool m_editable = true;
    bool m_storing = false;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_rating = nullptr;
    QLineEdit *m_offer1 = nullptr;
    QLineEdit *m_proof = nullptr;
    QList<QLineEdit *> m_codeLines;
    QList<QWidget *> m_documentArea; // covered by the remarks when the sheet has no documents
    QLabel *m_remarksLabel = nullptr;
    QPlainTextEdit *m_remarks = nullptr;
    QPlainTextEdit *m_banner = nullptr;
    QLabel *m_barcode = nullptr;
    QLabel *m_picture = nullptr;
    QLabel *m_keptPicture = nullptr;
    QImage m_shownPicture;
    QComboBox *m_proofPicker = nullptr;
    QComboBox *m_kindPicker = nullptr;
    QPushButton *m_deletePicture = nullptr;
};

} // namespace kerbo
