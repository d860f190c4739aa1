#pragma once
// The personal list: the working list of the mini-sheets turned into a shopping list of chosen
// columns, as a rich-text document shown in the editor window (`Ma liste.rtf`) or as a workbook
// (`maliste.xls`). The choice of columns is kept in `params/Select.txt`.
#include "letters/EditorSession.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>

class QTextDocument;

namespace kerbo {

class SettingsFiles;
class Table;
class Workspace;
struct Workbook;

// The fifteen boxes of "Sélection des données", in their order (the order of Select.txt).
struct ListColumn {
    QString caption; // the box's caption
    QString field;   // the working list's field it shows
};
constexpr int kListColumnCount = 15;
const std::array<ListColumn, kListColumnCount> &listColumns();
// Box numbers (from 0) in the order both outputs write their columns.
const std::array<int, kListColumnCount> &listOutputOrder();

using ColumnChoice = std::array<bool, kListColumnCount>;
inline const QString kSelectFile = QStringLiteral("params/Select.txt");
// A line reading exactly "oui" ticks its box; anything else, a missing line or file, does not.
ColumnChoice readColumnChoice(const QStringList &lines);
ColumnChoice loadColumnChoice(const SettingsFiles &settings);
QStringList columnChoiceLines(const ColumnChoice &choice);
// " Enregistrer ma sélection"; a file that cannot be written is left as it was, silently.
bool saveColumnChoice(const SettingsFiles &settings, const ColumnChoice &choice);

// "Ma liste du  " and the day.
QString listTitle(const QDate &today);
// The proof of purchase in a word: "preuve=OUI", "preuve=NON" or "preuve=à vérifier".
QString proofWord(const QString &proof);
// A plain decimal number: "2,5", "2,35".
QString plainAmount(double amount);

// The text list's lines, one per row of the working list in its order and filter: two blanks
// and the value for each ticked column with a value.
QStringList textListLines(const Table &list, const ColumnChoice &choice);
// The document: the bold title, a line of two blanks, then each line followed by a line of two
// blanks, in "Times new roman" 10 with paragraph indents of 10.
void fillTextList(QTextDocument &document, const QDate &today, const QStringList &lines);

// What the text list needs of the editor window TForm5.
class ListEditorPort {
public:
    virtual ~ListEditorPort() = default;
    virtual QTextDocument &listDocument() = 0;
    // The document now in the window is saved on leaving under `savePath` (absolute).
    virtual void prepareDocument(const QString &saveFolder, const QString &savePath) = 0;
    virtual void setCaption(const QString &caption) = 0;
    virtual void setSelectorFont(const QString &family, int pointSize) = 0;
    virtual EditorResult showModal() = 0;
};
inline const QString kListEditorCaption = QStringLiteral("Editeur de liste");
QString textListPath(const Workspace &ws); // `Ma liste.rtf` in the working folder

// "Générer ma liste texte": the list built into the editor and shown. A letter prepared before
// is not counted as sent because this document was saved.
EditorResult showTextList(Workspace &ws, const Table &list, const ColumnChoice &choice, ListEditorPort &editor);

// The workbook: A1 the title, B1 and C1 the product's web address, the rows from row 4, column A
// the product name when ticked, the other ticked columns from B on. The price as a plain number,
// "0 €" when it has none.
Workbook personalListWorkbook(const Table &list, const ColumnChoice &choice, const QDate &today);
QString workbookPath(const Workspace &ws); // `maliste.xls` in the working folder
// "Générer ma liste sur Excel": the workbook written over `maliste.xls` in one go, and then only
// the same name in other letter cases removed. False after a message when it cannot be written
// (every earlier file kept).
bool writePersonalWorkbook(Workspace &ws, const Table &list, const ColumnChoice &choice);
// "Voir Ma liste": the workbook opened with the program the desktop has for it; false after a
// message when there is no workbook or no such program.
bool openPersonalWorkbook(Workspace &ws);
QString noWorkbookMessage();
QString noSpreadsheetMessage();

} // namespace kerbo
