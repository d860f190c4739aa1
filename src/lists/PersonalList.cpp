/*
 * Turns the working list into the personal shopping list in two forms: text lines laid into a
 * rich-text document that the editor window shows, and a one-sheet workbook written to the working
 * folder. Both forms walk the list's rows by position and visit the boxes in listOutputOrder,
 * keeping only ticked boxes. valueText formats dates and prices the same way for both. The ticks
 * are read from and saved to the settings file as one "oui" or "non" line per box, in the order of
 * listColumns. openPersonalWorkbook only opens a file that an earlier write left; without one it
 * warns.
 */
#include "PersonalList.h"

#include "common/Locale.h"
#include "common/Seams.h"
#include "common/Sites.h"
#include "common/Titles.h"
#include "refunds/Workbook.h"
#include "store/Fields.h"
#include "store/SettingsFiles.h"
#include "store/Table.h"
#include "workspace/Workspace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace kerbo {

namespace {

// Only a line equal to kYes, exactly, reads back as ticked.
const QString kYes = QStringLiteral("oui");
const QString kNo = QStringLiteral("non");
// Two blanks: the separator before each value in a text line, and the spacer paragraph between
// entries.
const QString kBlankLine = QStringLiteral("  ");
const QString kWorkbookName = QStringLiteral("maliste.xls");
// proofWord recognises only these two exact texts; any other proof text, even one differing only
// in case or spacing, becomes "à vérifier".
const QString kProofNeeded = QStringLiteral("Attention ! Preuve d'achat spécifique nécessaire.");
const QString kNoProof = QStringLiteral("Aucune preuve d'achat spécifique n'est réclamée.");
// The product name's box, which the workbook always writes in column A, whatever its place in the
// output order.
constexpr int kBoxName = 0;
constexpr int kTextListPointSize = 10;
constexpr double kIndent = 10;

// The columns of the working list, found once per list.
QList<int> fieldColumns(const Table &list)
{
    // Entry i belongs to box i of listColumns. A negative entry means the list lacks that field,
    // and both outputs test for it.
    QList<int> out;
    for (const ListColumn &c : listColumns()) out << list.findField(c.field);
    return out;
}

// A value of the list as the outputs write it; empty when it has none.
QString valueText(const QVariant &v, const QString &field)
{
    // A null value gives an empty text, which the text list skips. Prices go through plainAmount,
    // so 2.5 becomes "2,5".
    if (v.isNull()) return QString();
    if (field == field::ClosingDate) return formatDate(v.toDate());
    if (field == field::PriceEuro) return plainAmount(v.toDouble());
    return v.toString();
}

} // namespace

const std::array<ListColumn, kListColumnCount> &listColumns()
{
    // Built once, on the first call. Its order is the order of the settings file's lines, and
    // listOutputOrder refers to boxes by their index here.
    static const std::array<ListColumn, kListColumnCount> columns{{
        {QStringLiteral("Nom du produit"), field::ProductName},
        {QStringLiteral("Type d'offre"), field::OfferType},
        {QStringLiteral("Preuve d'achat"), field::Proof},
        {QStringLiteral("Date fiche"), field::Created},
        {QStringLiteral("Rayon"), field::Department},
        {QStringLiteral("Enseigne"), field::Shops},
        {QStringLiteral("Prix"), field::PriceEuro},
        {QStringLiteral("Note du produit"), field::Rating},
        {QStringLiteral("Reste"), field::Remaining},
        {QStringLiteral("Date limite"), field::ClosingDate},
        {QStringLiteral("Gencod défaut"), field::DefaultBarcode},
        {QStringLiteral("Gencod 1"), field::barcode(1)},
        {QStringLiteral("Gencod 2"), field::barcode(2)},
        {QStringLiteral("Gencod 3"), field::barcode(3)},
        {QStringLiteral("Gencod 4"), field::barcode(4)},
    }};
    return columns;
}

const std::array<int, kListColumnCount> &listOutputOrder()
{
    // Name, department, sheet date, offer type, proof, price, the five codes, shops, note,
    // claims left, closing date.
    static const std::array<int, kListColumnCount> order{0, 4, 3, 1, 2, 6, 10, 11, 12, 13, 14, 5, 7, 8, 9};
    return order;
}

ColumnChoice readColumnChoice(const QStringList &lines)
{
    ColumnChoice choice{};
    // Box i reads line i. Fewer than fifteen lines leaves the remaining boxes unticked.
    for (int i = 0; i < kListColumnCount; ++i) choice[i] = SettingsFiles::line(lines, i) == kYes;
    return choice;
}

ColumnChoice loadColumnChoice(const SettingsFiles &settings)
{
    // A missing file unticks every box and is not written until the user saves.
    return readColumnChoice(settings.read(kSelectFile).value_or(QStringList()));
}

QStringList columnChoiceLines(const ColumnChoice &choice)
{
    QStringList lines;
    // Fifteen lines in box order, so that readColumnChoice reads them back line for line.
    for (bool ticked : choice) lines << (ticked ? kYes : kNo);
    return lines;
}

bool saveColumnChoice(const SettingsFiles &settings, const ColumnChoice &choice)
{
    return settings.write(kSelectFile, columnChoiceLines(choice));
}

QString listTitle(const QDate &today)
{
    return QStringLiteral("Ma liste du  ") + formatDate(today);
}

QString proofWord(const QString &proof)
{
    if (proof == kProofNeeded) return QStringLiteral("preuve=OUI");
    if (proof == kNoProof) return QStringLiteral("preuve=NON");
    return QStringLiteral("preuve=à vérifier");
}

QString plainAmount(double amount)
{
    // Shortest digits that still give the value back, with the French decimal comma and no
    // trailing zeros: 2.50 gives "2,5".
    return frenchLocale().toString(amount, 'f', QLocale::FloatingPointShortest);
}

QStringList textListLines(const Table &list, const ColumnChoice &choice)
{
    QStringList lines;
    // A closed list gives no lines, and fillTextList then writes only the title and one blank
    // line.
    if (!list.isOpen()) return lines;
    const QList<int> columns = fieldColumns(list);
    const int count = list.recordCount();
    for (int pos = 0; pos < count; ++pos) {
        const QVariantList row = list.rowAt(pos);
        QString line;
        for (int box : listOutputOrder()) {
            // Unticked boxes, and fields the list does not have, add nothing.
            if (!choice[box] || columns[box] < 0) continue;
            const QString &fieldName = listColumns()[box].field;
            QString text = valueText(row.value(columns[box]), fieldName);
            if (text.isEmpty()) continue; // a field without value adds nothing, not even its blanks
            // The proof becomes its word. The price gets the euro sign with no space between, so
            // 2.35 gives "2,35€".
            if (fieldName == field::Proof) text = proofWord(text);
            else if (fieldName == field::PriceEuro) text += QStringLiteral("€");
            // With the name "Lait" and the price 1.2 ticked, the line reads "  Lait  1,2€".
            line += kBlankLine + text;
        }
        // A row whose ticked fields are all empty still adds an empty line, so there is one line
        // for each row.
        lines << line;
    }
    return lines;
}

void fillTextList(QTextDocument &document, const QDate &today, const QStringList &lines)
{
    // Cleared first, so the document holds only this list.
    document.clear();
    QTextCursor cursor(&document);
    QTextBlockFormat block;
    block.setTextIndent(kIndent);
    block.setRightMargin(kIndent);
    QTextCharFormat regular;
    regular.setFontFamilies({kLetterFontName});
    regular.setFontPointSize(kTextListPointSize);
    regular.setFontWeight(QFont::Normal);
    QTextCharFormat bold = regular;
    bold.setFontWeight(QFont::Bold);
    cursor.setBlockFormat(block);
    // The first block's character format is bold so the title is bold; the later blocks get the
    // regular format through insertBlock.
    cursor.setBlockCharFormat(bold);
    cursor.insertText(listTitle(today), bold);
    auto add = [&](const QString &text) {
        cursor.insertBlock(block, regular);
        cursor.insertText(text, regular);
    };
    add(kBlankLine);
    for (const QString &line : lines) {
        add(line);
        add(kBlankLine);
    }
}

QString textListPath(const Workspace &ws)
{
    return QDir(ws.workDir()).filePath(QStringLiteral("Ma liste.rtf"));
}

EditorResult showTextList(Workspace &ws, const Table &list, const ColumnChoice &choice, ListEditorPort &editor)
{
    // The date comes from the workspace clock, so the title follows that clock and not the
    // system's.
    fillTextList(editor.listDocument(), ws.services().clock.today(), textListLines(list, choice));
    editor.setSelectorFont(kLetterFontName, kTextListPointSize);
    // A document, not a letter: saving it never counts a letter as sent.
    editor.prepareDocument(ws.workDir(), textListPath(ws));
    editor.setCaption(kListEditorCaption);
    return editor.showModal();
}

Workbook personalListWorkbook(const Table &list, const ColumnChoice &choice, const QDate &today)
{
    Workbook book = workbook::singleSheet();
    WorkbookSheet &sheet = book.sheets.first();
    sheet.setText(QStringLiteral("A1"), listTitle(today));
    sheet.setText(QStringLiteral("B1"), sites::productUrl);
    sheet.setText(QStringLiteral("C1"), sites::productUrl);
    // Even a closed list gives a workbook with the title and the two address cells.
    if (!list.isOpen()) return book;
    const QList<int> columns = fieldColumns(list);
    const int count = list.recordCount();
    for (int pos = 0; pos < count; ++pos) {
        const QVariantList row = list.rowAt(pos);
        // Row 0 goes to sheet row 4, so rows 2 and 3 stay empty.
        const QString rowNumber = QString::number(pos + 4);
        // The letter moves on only for ticked boxes other than the name. With name, price and
        // closing date ticked: A name, B price, C closing date.
        char letter = 'B';
        for (int box : listOutputOrder()) {
            if (!choice[box]) continue;
            const QString &fieldName = listColumns()[box].field;
            // Unlike the text list, a field the list lacks still takes its column and leaves the
            // cell empty.
            const QVariant v = columns[box] < 0 ? QVariant() : row.value(columns[box]);
            QString text = valueText(v, fieldName);
            // A null price, or a price field the list lacks, is written as "0 €".
            if (fieldName == field::PriceEuro && v.isNull()) text = QStringLiteral("0 €");
            const QChar column = box == kBoxName ? QLatin1Char('A') : QLatin1Char(letter++);
            sheet.setText(column + rowNumber, text);
        }
    }
    return book;
}

QString workbookPath(const Workspace &ws)
{
    return QDir(ws.workDir()).filePath(kWorkbookName);
}

bool writePersonalWorkbook(Workspace &ws, const Table &list, const ColumnChoice &choice)
{
    const Workbook book = personalListWorkbook(list, choice, ws.services().clock.today());
    QString error;
    // When writing fails, the warning shows the writer's error text, and no file is removed.
    if (!workbook::write(book, workbookPath(ws), &error)) {
        ws.services().dialogs.message(title::Warning, error, Dialogs::Icon::Warning);
        return false;
    }
    // Only once the new list is safe: the same name spelt otherwise goes, so that one list alone
    // answers to it.
    const QDir dir(ws.workDir());
    // Hidden and system files are listed too. For example, "MaListe.XLS" is removed and
    // "maliste.xls" is kept.
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (name != kWorkbookName && name.compare(kWorkbookName, Qt::CaseInsensitive) == 0) QFile::remove(dir.filePath(name));
    return true;
}

QString noWorkbookMessage()
{
    return QStringLiteral("Le fichier maliste.xls n'existe pas : générez d'abord votre liste sur Excel.");
}

QString noSpreadsheetMessage()
{
    return QStringLiteral("Aucun tableur n'est présent sur votre ordinateur pour ouvrir maliste.xls, vous pouvez "
                          "utiliser le mode texte.");
}

bool openPersonalWorkbook(Workspace &ws)
{
    const QString path = workbookPath(ws);
    Dialogs &dialogs = ws.services().dialogs;
    // A folder bearing the workbook's name also counts as no workbook.
    if (!QFileInfo(path).isFile()) {
        dialogs.message(title::Warning, noWorkbookMessage(), Dialogs::Icon::Warning);
        return false;
    }
    // The desktop service finding no program to open the file leads to the spreadsheet message.
    if (!ws.services().desktop.openFile(path)) {
        dialogs.message(title::Warning, noSpreadsheetMessage(), Dialogs::Icon::Warning);
        return false;
    }
    return true;
}

} // namespace kerbo
