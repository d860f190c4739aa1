#include "Accounts.h"

#include "store/Fields.h"
#include "store/Table.h"

#include <algorithm>
#include <limits>

namespace kerbo {

QString displayedAccountNumber(const QString &accountNumber)
{
    const QString gap = QStringLiteral("  ");
    return accountNumber.mid(1, 1) + gap + accountNumber.mid(2, 3) + gap + accountNumber.mid(5, 2) + gap +
           accountNumber.mid(7, 1);
}

QString proposedNumber(const Table &comptes)
{
    if (!comptes.isOpen() || !comptes.hasField(field::AccountCount)) return QStringLiteral("1");
    // An empty number is refused at validation (the key cannot be blank), so the first account
    // of an empty table is proposed 1 rather than nothing.
    if (comptes.isEmpty()) return QStringLiteral("1");
    if (comptes.isNull(field::AccountCount)) return QString();
    return QString::number(comptes.integer(field::AccountCount) + 1);
}

bool removeSampleAccount(Table &comptes)
{
    if (!comptes.locate(field::Name, kSampleAccountName, Table::IgnoreCase)) return false;
    comptes.remove();
    return true;
}

namespace {

// Puts the view in key order over every row for the walk, and gives the user's view back after.
class KeyOrderWalk {
public:
    explicit KeyOrderWalk(Table &t) : m_t(t), m_index(t.indexName()), m_filtered(t.filtered())
    {
        if (!m_index.isEmpty()) m_t.setIndexName(QString());
        if (m_filtered) m_t.setFiltered(false);
    }
    ~KeyOrderWalk()
    {
        try {
            if (!m_index.isEmpty()) m_t.setIndexName(m_index);
            if (m_filtered) m_t.setFiltered(true);
        } catch (const StoreError &) {
            // The numbers are stored; only the view's order is lost.
        }
    }

private:
    Table &m_t;
    QString m_index;
    bool m_filtered;
};

void storeNumbers(Table &t, int position, int number, int count)
{
    t.moveTo(position);
    t.edit();
    t.setValue(field::AccountNumber, number);
    t.setValue(field::AccountCount, count);
    t.post();
}

} // namespace

void renumberAccounts(Table &comptes)
{
    comptes.post(); // the change being typed is stored as the walk starts
    KeyOrderWalk walk(comptes);
    const int n = comptes.recordCount();
    if (n == 0) return;
    const int column = std::max(0, comptes.findField(field::AccountNumber));
    qint64 lowest = 1, highest = n;
    for (int i = 0; i < n; ++i) {
        const qint64 v = comptes.rowAt(i).value(column).toLongLong();
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    // Every row first gets a number outside the range the table holds, then its position. The
    // order of the steps keeps the rows in the same order and no key ever repeats on the way.
    if (highest + n < std::numeric_limits<int>::max()) {
        for (int i = n - 1; i >= 0; --i) storeNumbers(comptes, i, int(highest + 1 + i), n);
        for (int i = 0; i < n; ++i) storeNumbers(comptes, i, i + 1, n);
    } else if (lowest - n > std::numeric_limits<int>::min()) {
        for (int i = 0; i < n; ++i) storeNumbers(comptes, i, int(lowest - n + i), n);
        for (int i = n - 1; i >= 0; --i) storeNumbers(comptes, i, i + 1, n);
    } else {
        throw StoreError(QStringLiteral("Les numéros des comptes sont hors limites : renumérotation impossible."));
    }
    comptes.last();
}

void storeAccountChange(Table &edited, Table &comptes)
{
    // The number is the account's key: an emptied "Numéro" is refused, the change stays to be
    // completed.
    const bool editing = edited.state() == Table::State::Edit || edited.state() == Table::State::Insert;
    if (editing && edited.isNull(field::AccountNumber))
        throw StoreError(QStringLiteral("Le numéro du compte ne peut pas rester vide."));
    // An occasional account's change would otherwise wait for the next move of its table.
    edited.post();
    renumberAccounts(comptes);
}

} // namespace kerbo
