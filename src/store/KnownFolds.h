#pragma once
// The case-folded texts a column may hold, kept beside the connection: a look-up ignoring case
// that cannot find anything (a new sheet's name, nearly always) is answered without comparing
// every row. The set only ever errs on the side of "may hold": rows written here add their
// texts and deletions remove nothing; what another connection commits, a rollback or an error
// empties it, and the next look-up reads the column again.
#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QVariant>

namespace kerbo {

class KnownFolds {
public:
    // `version` is the file's data version as this connection sees it: another connection's
    // commit changes it.
    void check(qint64 version)
    {
        if (version != m_version) forget();
        m_version = version;
    }
    bool has(int column) const { return m_columns.contains(column); }
    void fill(int column, QSet<QByteArray> folds) { m_columns.insert(column, std::move(folds)); }
    bool mayHold(int column, const QString &value) const;
    void noteRow(const QVariantList &values);
    void forget()
    {
        m_columns.clear();
        m_version = -1;
    }

private:
    QHash<int, QSet<QByteArray>> m_columns;
    qint64 m_version = -1;
};

} // namespace kerbo
