#pragma once
// The mini-sheet lists: the choice of sheets (one line per candidate sheet, bound to it by its
// name), the working list `tableliste` built from the lines checked, its sort orders, the
// product filter and the shop selection, and the count line. Both sub-tabs of "Mini-fiches"
// ("Mini fiches" and "Liste perso") share one object of this class.
#include <QDate>
#include <QList>
#include <QObject>
#include <QString>

namespace kerbo {

class Table;
class Workspace;

// One line of the choice list: the sheet it stands for and what its columns show.
struct MiniSheetCandidate {
    QString name;        // the sheet's key; the line is bound to the sheet by it
    QString department;  // empty when it cannot be read
    QString closingDate; // dd/mm/yyyy, empty when it cannot be read
    QString rating;      // "10" when it cannot be read
    QString shops;
    bool checked = true;
};

// The sort orders of the "Triés par" panel, in its order.
enum class ListSort { Name, Department, ClosingDate, Newest, Rating, Shops };
QString sortIndexName(ListSort sort); // empty for the key ("Nom produit")

// The criteria of "Filtrer les produits", each with its tick box.
struct ProductFilter {
    bool byDepartment = false;
    QString department; // as typed in "Rayon:"
    bool byClosingDate = false;
    QDate before;       // "Date limite inf à:"
    bool byRating = false;
    QString rating;     // as typed in "Note sup à"
};

// The department's part of the filter: the typed text in lower case; a text beginning with
// "rayon" loses its first six characters (all of them when it has no more).
QString departmentFilterText(const QString &typed);
// The filter expression, terms joined by " and " in the order date, note, department; typed
// texts are constants with their quotes doubled. Empty when nothing is ticked.
QString productFilterExpression(const ProductFilter &filter);
// The note criterion needs a whole number (or nothing).
bool ratingTextIsValid(const QString &typed);
QString ratingTextMessage(const QString &typed);

// "Nb produits :" before any list; then the number of rows and of pages (seven a page).
inline const QString kNoListCountLine = QStringLiteral("Nb produits :");
QString countLine(int rows);
QString personalCountLine(int rows); // the "Liste perso" label: "Nb produits : n"
int miniSheetPageCount(int rows);

// Makes the working list when missing, or anew when its file has an older layout (a narrower
// name or default code), and opens it.
void ensureWorkingList(Table &list);

class MiniSheetLists : public QObject {
    Q_OBJECT
public:
    explicit MiniSheetLists(Workspace &ws, QObject *parent = nullptr);

    Table &workingList();
    const QList<MiniSheetCandidate> &candidates() const { return m_candidates; }

    // State of the tab, as the buttons and panels show it.
    bool loaded() const { return m_loaded; }                // "Tout décocher", "Créer liste"
    bool choosing() const { return m_choosing; }            // the choice list is in front
    bool listMade() const { return m_listMade; }            // print and the two generate buttons
    bool sortFilterEnabled() const { return m_sortFilter; } // sort and filter controls
    bool filtered() const { return m_filtered; }            // "Annuler" in place of " Filtrer"
    bool shopSelected() const { return m_shopSelected; }    // the shop selection's cancel shown
    bool captionsShown() const { return m_captions; }       // preview captions and barcode
    ListSort sort() const { return m_sort; }
    QString countLine() const { return m_countLine; }
    QString personalCountLine() const { return m_personalCountLine; }

    // Showing the tab: sorting and filtering wait for the next list.
    void enterTab();
    // "Charger les produits": the working list emptied and closed, the choice list filled with
    // every sheet whose Offre1 is not "Offre bon plan" (none of them read with its pictures),
    // each line checked.
    void loadCandidates();
    void setChecked(int line, bool checked);
    // "Tout décocher"
    void uncheckAll();
    // "Créer liste": the working list emptied and refilled, in one transaction, with the sheets
    // of the checked lines, in key order; an engine error leaves the list as it was.
    void createList();
    // The radio buttons of "Triés par".
    void sortBy(ListSort sort);
    // " Filtrer": false, after a message, when the note is not a number (the list as it was).
    bool applyFilter(const ProductFilter &filter);
    // "Annuler": the list made again from the checks, unfiltered.
    void cancelFilter();
    // "Valider" of "Selectionner l'enseigne": the rows whose shops do not hold the text (any
    // case) leave the working list, in one transaction; an empty text keeps no row.
    void selectShop(const QString &shop);
    // "Annuler selection enseigne": the list made again from the checks, unfiltered.
    void cancelShopSelection();

signals:
    void candidatesChanged(); // the choice list was filled again
    void stateChanged();      // any of the state above, the count lines included

private:
    void updateCount();
    void rebuild();

    Workspace &m_ws;
    QList<MiniSheetCandidate> m_candidates;
    bool m_loaded = false;
    bool m_choosing = true;
    bool m_listMade = false;
    bool m_sortFilter = false;
    bool m_filtered = false;
    bool m_shopSelected = false;
    bool m_captions = false;
    ListSort m_sort = ListSort::Name;
    QString m_countLine = kNoListCountLine;
    QString m_personalCountLine = kNoListCountLine;
};

} // namespace kerbo
