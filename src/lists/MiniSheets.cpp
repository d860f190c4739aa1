#include "MiniSheets.h"

#include "common/Locale.h"
#include "common/Titles.h"
#include "store/Fields.h"
#include "store/Table.h"
#include "store/TableBatch.h"
#include "workspace/Workspace.h"

#include <QSet>
#include <QSignalBlocker>

namespace kerbo {

namespace {

// Sheets carrying a tip rather than a refund are never listed.
const QString kTipOffer = QStringLiteral("Offre bon plan");
constexpr int kSheetsPerPage = 7;

// The candidate sheets in the product table's key order; NULL is not "different" in SQL, so a
// sheet without offer heading is asked for on its own.
QString candidateQuery(const QStringList &columns)
{
    return QStringLiteral("SELECT %1 FROM Produits WHERE %2 IS NULL OR %2 <> ?1 ORDER BY %3")
        .arg(columns.join(QStringLiteral(", ")), field::Offer1, field::ProductName);
}

QString quotedColumn(const QString &name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// A date as the product table stores it (text YYYY-MM-DD), null when it is not one.
QDate storedDate(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDate) return v.toDate();
    return QDate::fromString(v.toString(), Qt::ISODate);
}

QString ratingText(const QVariant &v)
{
    bool ok = false;
    const int n = v.isNull() ? 0 : v.toString().trimmed().toInt(&ok);
    return ok ? QString::number(n) : QStringLiteral("10");
}

bool sameLayout(const QList<FieldDef> &file, const QList<FieldDef> &wanted)
{
    if (file.size() != wanted.size()) return false;
    for (int i = 0; i < file.size(); ++i) {
        if (file[i].name.compare(wanted[i].name, Qt::CaseInsensitive) != 0 || file[i].type != wanted[i].type) return false;
        if (wanted[i].type == FieldType::Text && file[i].width != wanted[i].width) return false;
    }
    return true;
}

// One value of a sheet copied into the new list row. A value the list cannot hold (a franc
// amount written with letters, a damaged date) is left empty: the sheet is listed all the same.
void copyValue(Table &list, const FieldDef &f, const QVariant &value)
{
    if (value.isNull()) return;
    QVariant v = value;
    if (f.type == FieldType::Date) {
        const QDate d = storedDate(value);
        if (!d.isValid()) return;
        v = d;
    }
    try {
        list.setValue(f.name, v);
    } catch (const StoreError &) {
        // left empty, see above
    }
}

QString quotedConstant(QString text)
{
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// Rows written with the list's signals held back (a grid bound to it would be rebuilt after
// every row) are announced once, when the writing ends, however it ends.
struct Announce {
    Table &t;
    ~Announce()
    {
        try {
            if (t.isOpen()) t.refresh();
        } catch (const StoreError &) {
            // The error that ended the writing, if any, is the one the user is told.
        }
    }
};

} // namespace

QString sortIndexName(ListSort sort)
{
    switch (sort) {
    case ListSort::Name: return QString();
    case ListSort::Department: return QStringLiteral("idxRayon");
    case ListSort::ClosingDate: return QStringLiteral("idxDateLimite");
    case ListSort::Newest: return QStringLiteral("idxNumOrdre");
    case ListSort::Rating: return QStringLiteral("idxInteret");
    case ListSort::Shops: return QStringLiteral("idxEnseigne");
    }
    return QString();
}

QString departmentFilterText(const QString &typed)
{
    const QString lower = typed.toLower();
    // Only a leading "rayon" is the word the user may type before the department's name: one
    // found further in ("fruits (rayon frais)") belongs to the name.
    if (!lower.startsWith(QLatin1String("rayon"))) return lower;
    return lower.size() > 6 ? lower.mid(6) : QString();
}

bool ratingTextIsValid(const QString &typed)
{
    if (typed.trimmed().isEmpty()) return true;
    bool ok = false;
    typed.trimmed().toInt(&ok);
    return ok;
}

QString ratingTextMessage(const QString &typed)
{
    return QStringLiteral("La note « %1 » n'est pas un nombre entier : le filtre n'a pas été appliqué.").arg(typed);
}

QString productFilterExpression(const ProductFilter &filter)
{
    QStringList terms;
    if (filter.byClosingDate) terms << QStringLiteral("DateLimite <") + quotedConstant(formatDate(filter.before));
    if (filter.byRating && !filter.rating.trimmed().isEmpty())
        terms << QStringLiteral("Interet >") + quotedConstant(filter.rating.trimmed());
    if (filter.byDepartment)
        terms << QStringLiteral("Rayon =") +
                     quotedConstant(QStringLiteral("Rayon ") + departmentFilterText(filter.department) + QLatin1Char('*'));
    return terms.join(QStringLiteral(" and "));
}

int miniSheetPageCount(int rows)
{
    return rows <= 0 ? 0 : (rows + kSheetsPerPage - 1) / kSheetsPerPage;
}

QString countLine(int rows)
{
    const int pages = miniSheetPageCount(rows);
    return QStringLiteral("Nb produits : ") + QStringLiteral("  ") + QString::number(rows) + QString(10, QLatin1Char(' ')) +
           QString::number(pages) + QLatin1Char(' ') + (pages > 1 ? QStringLiteral("pages ") : QStringLiteral("page"));
}

QString personalCountLine(int rows)
{
    return QStringLiteral("Nb produits : ") + QString::number(rows);
}

void ensureWorkingList(Table &list)
{
    if (list.exists()) {
        list.ensureOpen();
        if (sameLayout(list.fields(), list.schema().fields)) return;
        // A list made by an earlier version: it holds nothing that the next list keeps.
        list.drop();
    }
    list.create();
    list.open();
}

MiniSheetLists::MiniSheetLists(Workspace &ws, QObject *parent) : QObject(parent), m_ws(ws)
{
    m_personalCountLine = QStringLiteral("Nb produits : ");
}

Table &MiniSheetLists::workingList()
{
    return m_ws.tableListe();
}

void MiniSheetLists::enterTab()
{
    m_sortFilter = false;
    emit stateChanged();
}

void MiniSheetLists::loadCandidates()
{
    Table &list = workingList();
    ensureWorkingList(list);
    list.empty();
    list.close();
    m_countLine = kNoListCountLine;
    m_personalCountLine = QStringLiteral("Nb produits : ");
    m_choosing = true;
    m_listMade = false;
    m_sortFilter = false;
    m_captions = false;

    const QStringList columns{quotedColumn(field::ProductName), quotedColumn(field::Department),
                              quotedColumn(field::ClosingDate), quotedColumn(field::Rating), quotedColumn(field::Shops)};
    const QList<QVariantList> rows = m_ws.produits().query(candidateQuery(columns), {kTipOffer});
    QList<MiniSheetCandidate> lines;
    lines.reserve(rows.size());
    for (const QVariantList &r : rows) {
        MiniSheetCandidate c;
        c.name = r.value(0).toString();
        c.department = r.value(1).toString();
        c.closingDate = formatDate(storedDate(r.value(2)));
        c.rating = ratingText(r.value(3));
        c.shops = r.value(4).toString();
        lines << c;
    }
    m_candidates = lines;
    m_loaded = true;
    emit candidatesChanged();
    emit stateChanged();
}

void MiniSheetLists::setChecked(int line, bool checked)
{
    if (line >= 0 && line < m_candidates.size()) m_candidates[line].checked = checked;
}

void MiniSheetLists::uncheckAll()
{
    for (MiniSheetCandidate &c : m_candidates) c.checked = false;
    m_choosing = true;
    m_captions = false;
    emit candidatesChanged();
    emit stateChanged();
}

void MiniSheetLists::rebuild()
{
    Table &list = workingList();
    ensureWorkingList(list);
    QSet<QString> chosen;
    for (const MiniSheetCandidate &c : std::as_const(m_candidates))
        if (c.checked) chosen.insert(c.name);

    const QList<FieldDef> fields = list.fields();
    QStringList columns;
    for (const FieldDef &f : fields) columns << quotedColumn(f.name);
    const QList<QVariantList> rows = m_ws.produits().query(candidateQuery(columns), {kTipOffer});

    const Announce announce{list};
    const QSignalBlocker quiet(&list);
    TableBatch batch({&list});
    list.empty();
    for (const QVariantList &r : rows) {
        if (!chosen.contains(r.value(0).toString())) continue;
        list.append();
        for (int i = 0; i < fields.size(); ++i) copyValue(list, fields[i], r.value(i));
        list.post();
    }
    batch.commit();
    list.setIndexName(QString());
    list.first();
}

void MiniSheetLists::createList()
{
    rebuild();
    Table &list = workingList();
    list.first();
    m_sort = ListSort::Name;
    m_choosing = false;
    m_listMade = true;
    m_sortFilter = true;
    // The rows taken out by a shop selection are back.
    m_shopSelected = false;
    m_captions = !list.text(field::ProductName).isEmpty();
    updateCount();
}

void MiniSheetLists::updateCount()
{
    Table &list = workingList();
    const int n = list.isOpen() ? list.recordCount() : 0;
    m_countLine = kerbo::countLine(n);
    m_personalCountLine = kerbo::personalCountLine(n);
    emit stateChanged();
}

void MiniSheetLists::sortBy(ListSort sort)
{
    Table &list = workingList();
    if (!list.isOpen()) return;
    list.setIndexName(sortIndexName(sort));
    list.first();
    m_sort = sort;
    emit stateChanged();
}

bool MiniSheetLists::applyFilter(const ProductFilter &filter)
{
    if (filter.byRating && !ratingTextIsValid(filter.rating)) {
        m_ws.services().dialogs.message(title::Warning, ratingTextMessage(filter.rating), Dialogs::Icon::Warning);
        return false;
    }
    Table &list = workingList();
    if (!list.isOpen()) return false;
    const QString expression = productFilterExpression(filter);
    list.setFilterIgnoreCase(true);
    list.setFilter(expression);
    list.setFiltered(true);
    list.first();
    m_filtered = true;
    updateCount();
    return true;
}

void MiniSheetLists::cancelFilter()
{
    createList();
    workingList().setFiltered(false);
    workingList().first();
    m_filtered = false;
    updateCount();
}

void MiniSheetLists::selectShop(const QString &shop)
{
    Table &list = workingList();
    if (!list.isOpen()) return;
    const QString wanted = shop.toUpper();
    {
        const Announce announce{list};
        const QSignalBlocker quiet(&list);
        TableBatch batch({&list});
        int pos = 0;
        while (pos < list.recordCount()) {
            list.moveTo(pos);
            // An empty text is in every text: it must keep nothing.
            const bool keep = !wanted.isEmpty() && list.text(field::Shops).toUpper().contains(wanted);
            if (keep) ++pos;
            else list.remove();
        }
        batch.commit();
    }
    list.first();
    m_shopSelected = true;
    updateCount();
}

void MiniSheetLists::cancelShopSelection()
{
    createList();
    workingList().setFiltered(false);
    workingList().first();
    m_filtered = false;
    updateCount();
}

} // namespace kerbo
