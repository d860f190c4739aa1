/*
 * Builds the modal, read-only "Fiche produit" window. line() makes each field a read-only line
 * edit and files it in m_lines under its field name, so load() fills every box by walking that map
 * and box() finds any box by name. Visible captions are attached to their boxes as buddies, and
 * every box carries an accessible name. showCurrentSheet() loads first and opens the window only
 * when that works; a missing sheet or a StoreError becomes a message instead.
 */
#include "SheetViewDialog.h"

#include "common/Titles.h"
#include "sheets/Ean13.h"
#include "sheets/SheetPrint.h"
#include "sheets/SheetSelection.h"
#include "store/Fields.h"
#include "store/StoreError.h"
#include "workspace/Workspace.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kerbo {

SheetViewDialog::SheetViewDialog(Workspace &ws, SheetSelection &selection, QWidget *parent)
    : QDialog(parent), m_ws(ws), m_selection(selection)
{
    setObjectName(QStringLiteral("TFicheProduit"));
    setWindowTitle(QStringLiteral("Fiche produit"));
    setModal(true);

    // The heading lines speak for themselves on the sheet; they carry names for screen readers.
    auto *heading = new QVBoxLayout;
    // Each pair is a field name, which is also the object name and the key in m_lines, and an
    // accessible name; no visible caption is made for these.
    const std::pair<const char *, const char *> headingFields[] = {
        {"NomProduit", "Nom du produit"}, {"TyOffre", "Type d'offre"}, {"Cree", "Création"},
        {"Preuve", "Preuve d'achat"},     {"Offre1", "Offre"},         {"Offre2", "Conditions de l'offre"},
        {"Timbre", "Timbre"},             {"Rayon", "Rayon"},          {"PrixIndi", "Prix indiqué"}};
    for (const auto &[field, name] : headingFields) heading->addWidget(line(QLatin1String(field), QString::fromUtf8(name)));
    // field::ProductName has to be one of the names inserted just above, because value() gives
    // null for a key that is not in the map.
    QFont bold = m_lines.value(field::ProductName)->font();
    bold.setBold(true);
    m_lines.value(field::ProductName)->setFont(bold);

    // Groups of lines: the caption names the first box and numbers the others.
    auto group = [this](const QString &title, const QString &stem, int count) {
        auto *box = new QVBoxLayout;
        QString plain = title;
        // Only the numbered names lose the trailing colon. With title "Code-barre(s):", stem
        // "Gencod" and count 4, the boxes are fields Gencod1 to Gencod4, named "Code-barre(s):"
        // for the first and "Code-barre(s) 2" to "Code-barre(s) 4" for the rest.
        if (plain.endsWith(QLatin1Char(':'))) plain.chop(1);
        for (int i = 1; i <= count; ++i) {
            QLineEdit *edit = line(stem + QString::number(i), i == 1 ? title : QStringLiteral("%1 %2").arg(plain).arg(i));
            // Only the first box of a group gets a visible caption, tied to it as its buddy.
            if (i == 1) box->addWidget(caption(title, edit));
            box->addWidget(edit);
        }
        return box;
    };
    auto *left = new QVBoxLayout;
    left->addLayout(heading);
    left->addLayout(group(QStringLiteral("Pièces à joindre"), QStringLiteral("Piece"), 5));
    left->addLayout(group(QStringLiteral("Adresse de l'offre"), QStringLiteral("Adresse"), 6));
    left->addStretch();

    auto *right = new QVBoxLayout;
    auto *facts = new QFormLayout;
    const std::pair<const char *, const char *> captioned[] = {
        {"DateLimite", "Date limite:"}, {"PrixEuro", "Prix:"}, {"PrixFranc", "Prix en F:"}};
    for (const auto &[field, text] : captioned) {
        QLineEdit *edit = line(QLatin1String(field), QString::fromUtf8(text));
        facts->addRow(caption(QString::fromUtf8(text), edit), edit);
    }
    right->addLayout(facts);
    right->addLayout(group(QStringLiteral("Code-barre(s):"), QStringLiteral("Gencod"), 4));
    auto *byDefault = new QFormLayout;
    QLineEdit *defaultCodeField = line(field::DefaultBarcode, QStringLiteral("Gencod défaut:"));
    byDefault->addRow(caption(QStringLiteral("Gencod défaut:"), defaultCodeField), defaultCodeField);
    right->addLayout(byDefault);
    m_barcode = new QLabel(this);
    m_barcode->setObjectName(QStringLiteral("ImageGencod"));
    m_barcode->setAccessibleName(QStringLiteral("Code-barre"));
    m_barcode->setFixedSize(kBarcodeWidth, kBarcodeHeight);
    right->addWidget(m_barcode);
    auto *chains = new QFormLayout;
    QLineEdit *shopField = line(field::Shops, QStringLiteral("Enseigne(s):"));
    chains->addRow(caption(QStringLiteral("Enseigne(s):"), shopField), shopField);
    right->addLayout(chains);
    right->addStretch();

    m_notes = new QPlainTextEdit(this);
    m_notes->setObjectName(QStringLiteral("Remarques"));
    m_notes->setReadOnly(true);
    // Tab moves the focus on rather than being typed into the read-only notes.
    m_notes->setTabChangesFocus(true);
    m_notes->setAccessibleName(QStringLiteral("Notes :"));
    QLabel *notesCaption = caption(QStringLiteral("Notes :"), m_notes);

    auto *close = new QPushButton(QStringLiteral("Fermer"), this);
    // As the default button, Enter anywhere in the window closes it.
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto *columns = new QHBoxLayout;
    // The left column gets three parts of the width and the right column two.
    columns->addLayout(left, 3);
    columns->addLayout(right, 2);
    auto *all = new QVBoxLayout(this);
    all->addLayout(columns);
    all->addWidget(notesCaption);
    all->addWidget(m_notes);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    all->addLayout(buttons);
    resize(760, 680);
}

QLineEdit *SheetViewDialog::line(const QString &field, const QString &accessibleName)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(field);
    edit->setReadOnly(true);
    edit->setAccessibleName(accessibleName);
    // A second line made for the same field name would take the first one's place in the map.
    m_lines.insert(field, edit);
    return edit;
}

QLabel *SheetViewDialog::caption(const QString &text, QWidget *buddy)
{
    auto *label = new QLabel(text, this);
    // Captions are shown as plain text, never read as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setBuddy(buddy);
    return label;
}

QWidget *SheetViewDialog::box(const QString &field) const
{
    // The notes and the barcode picture are not in m_lines, so they are matched by name here; any
    // other unknown name gives null.
    if (field == QLatin1String("Remarques")) return m_notes;
    if (field == QLatin1String("ImageGencod")) return m_barcode;
    return m_lines.value(field);
}

void SheetViewDialog::clear()
{
    for (QLineEdit *edit : std::as_const(m_lines)) edit->clear();
    m_notes->clear();
    m_barcode->clear();
}

bool SheetViewDialog::load()
{
    // Clearing first means a failed look-up leaves empty boxes rather than the previous sheet.
    clear();
    if (!m_selection.goToCurrentSheet()) return false;
    // The values are read only after goToCurrentSheet has made the remembered sheet the current
    // row of Produits.
    const SheetValues sheet = readSheetValues(m_ws.produits());
    for (auto it = m_lines.cbegin(); it != m_lines.cend(); ++it) {
        // Each box shows the text of the field it is filed under, which is its key in the map.
        it.value()->setText(sheet.text(it.key()));
        it.value()->setCursorPosition(0); // a long line shows its beginning
    }
    // Each CR LF pair in the remarks becomes a single line feed before display.
    m_notes->setPlainText(QString(sheet.text(field::Remarks)).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    // A null barcode image leaves the label empty, as clear() left it.
    if (!sheet.barcode.isNull()) m_barcode->setPixmap(QPixmap::fromImage(sheet.barcode));
    return true;
}

bool SheetViewDialog::showCurrentSheet()
{
    try {
        // load() may throw StoreError from the selection or from the read; either failure returns
        // false without opening the window.
        if (!load()) {
            m_ws.services().dialogs.message(title::Warning, kNoSheetToShow, Dialogs::Icon::Warning);
            return false;
        }
    } catch (const StoreError &e) {
        m_ws.services().dialogs.error(e.message());
        return false;
    }
    // exec blocks until the window closes; its result is ignored, and true only means the sheet
    // was shown.
    exec();
    return true;
}

} // namespace kerbo
