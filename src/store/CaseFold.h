#pragma once
// Case folding inside SQLite for the native tables: filters, orders and look-ups that ignore
// case, for every letter and not ASCII only.
#include <QByteArray>
#include <sqlite3.h>

namespace kerbo {

// kfold(text): the text folded as QString::toCaseFolded does (NULL gives '').
// kmatch(a, b): kfold(a) = kfold(b), stopping at the first difference.
// Collation KFOLD: compares texts folded.
void registerCaseFolding(sqlite3 *db);

// What kfold gives for the UTF-8 text u of n bytes: two texts match ignoring case exactly when
// these are equal.
QByteArray foldedUtf8(const char *u, int n);

} // namespace kerbo
