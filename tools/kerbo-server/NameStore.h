#pragma once
// The product names users gave, kept in one SQLite file: every name shared is a row, and a
// product's proposed name is the one given most often (the latest on a tie).
#include <QString>

struct sqlite3;

namespace kerbo::server {

struct SharedName {
    QString identif, name, sentOn, closingOn, dept, offerKind;
};

class NameStore {
public:
    // ":memory:" keeps nothing after the process.
    explicit NameStore(const QString &path);
    ~NameStore();
    NameStore(const NameStore &) = delete;
    NameStore &operator=(const NameStore &) = delete;

    bool isOpen() const { return m_db != nullptr; }
    QString error() const { return m_error; }

    bool add(const SharedName &entry);
    // Empty when nobody named this product.
    QString mostGiven(const QString &identif) const;

private:
    sqlite3 *m_db = nullptr;
    QString m_error;
};

} // namespace kerbo::server
