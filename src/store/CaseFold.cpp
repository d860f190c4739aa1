// The SQL functions and collation that fold case for the native tables, beyond SQLite's
// ASCII-only NOCASE: kfold(text), kmatch(a, b) and the collation KFOLD.
#include "CaseFold.h"

#include <QByteArray>
#include <QString>

namespace kerbo {

namespace {

// Plain ASCII, by far the common case, is folded on the bytes without leaving UTF-8.
bool isAscii(const unsigned char *p, int n)
{
    for (int i = 0; i < n; ++i)
        if (p[i] & 0x80) return false;
    return true;
}

// Folds the character at u[i] when it is ASCII or Latin-1 (the letters of French words), as
// QString::toCaseFolded does: À to Þ but × move up by 0x20, the micro sign (which folds to a
// Greek letter) and every other character are left to QString (false). `size` is the length
// of the character in bytes, the same folded or not. A name looked up ignoring case is
// compared with every name of the table: this keeps that scan in the bytes.
inline bool foldedLatin1At(const unsigned char *u, int n, int i, unsigned &code, int &size)
{
    const unsigned char c = u[i];
    if (c < 0x80) {
        code = c >= 'A' && c <= 'Z' ? c + 32u : c;
        size = 1;
        return true;
    }
    if (i + 1 >= n) return false;
    const unsigned char next = u[i + 1];
    if (next < 0x80 || next > 0xBF) return false;
    if (c == 0xC3) {
        code = 0xC0u + (next - 0x80u);
        if (code <= 0xDE && code != 0xD7) code += 0x20;
    } else if (c == 0xC2 && next != 0xB5) {
        code = next; // U+0080..U+00BF have no case
    } else {
        return false;
    }
    size = 2;
    return true;
}

bool foldLatin1(const unsigned char *u, int n, QByteArray &out)
{
    out.resize(n);
    char *o = out.data();
    unsigned code;
    int size;
    for (int i = 0; i < n; i += size) {
        if (!foldedLatin1At(u, n, i, code, size)) return false;
        if (size == 1) {
            o[i] = char(code);
        } else {
            o[i] = char(0xC0 | (code >> 6));
            o[i + 1] = char(0x80 | (code & 0x3F));
        }
    }
    return true;
}

const unsigned char *textOf(sqlite3_value *v, int &n)
{
    static const unsigned char empty[] = "";
    if (sqlite3_value_type(v) == SQLITE_NULL) {
        n = 0;
        return empty;
    }
    const unsigned char *u = sqlite3_value_text(v);
    n = sqlite3_value_bytes(v);
    return u ? u : empty;
}

QString folded(const unsigned char *u, int n)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(u), n).toCaseFolded();
}

void foldFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    int n = 0;
    const unsigned char *u = textOf(argv[0], n);
    thread_local QByteArray bytes;
    if (foldLatin1(u, n, bytes)) {
        sqlite3_result_text(ctx, bytes.constData(), n, SQLITE_TRANSIENT);
        return;
    }
    const QByteArray f = folded(u, n).toUtf8();
    sqlite3_result_text(ctx, f.constData(), int(f.size()), SQLITE_TRANSIENT);
}

// kmatch(a, b) is kfold(a) = kfold(b), without making either: the characters are folded one by
// one and the first difference ends it (most names differ from the one looked for at once).
// Folding maps each character to one character, so a difference between two characters both
// folded here is a difference of the folded texts.
void matchFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    int na = 0, nb = 0;
    const unsigned char *a = textOf(argv[0], na);
    const unsigned char *b = textOf(argv[1], nb);
    // The bytes both texts share from their start need no folding; the comparison of
    // characters starts with the character in which they part.
    int i = 0;
    while (i < na && i < nb && a[i] == b[i]) ++i;
    if (i == na && i == nb) {
        sqlite3_result_int(ctx, 1);
        return;
    }
    const auto continues = [](const unsigned char *t, int n, int k) { return k < n && (t[k] & 0xC0) == 0x80; };
    while (i > 0 && (continues(a, na, i) || continues(b, nb, i))) --i; // back to that character's start
    int j = i;
    unsigned ca, cb;
    int sa, sb;
    while (i < na && j < nb) {
        if (a[i] == b[j] && a[i] < 0x80) { // the same ASCII character: nothing to fold
            ++i;
            ++j;
            continue;
        }
        if (!foldedLatin1At(a, na, i, ca, sa) || !foldedLatin1At(b, nb, j, cb, sb)) {
            sqlite3_result_int(ctx, folded(a + i, na - i) == folded(b + j, nb - j));
            return;
        }
        if (ca != cb) {
            sqlite3_result_int(ctx, 0);
            return;
        }
        i += sa;
        j += sb;
    }
    // One text ended: the other is equal only when it ended too (no character folds to nothing).
    sqlite3_result_int(ctx, i == na && j == nb);
}

int nocaseCollation(void *, int l1, const void *s1, int l2, const void *s2)
{
    const auto *a = static_cast<const unsigned char *>(s1);
    const auto *b = static_cast<const unsigned char *>(s2);
    if (isAscii(a, l1) && isAscii(b, l2)) {
        for (int i = 0; i < l1 && i < l2; ++i) {
            const int x = (a[i] >= 'A' && a[i] <= 'Z') ? a[i] + 32 : a[i];
            const int y = (b[i] >= 'A' && b[i] <= 'Z') ? b[i] + 32 : b[i];
            if (x != y) return x < y ? -1 : 1;
        }
        return l1 < l2 ? -1 : (l1 > l2 ? 1 : 0);
    }
    const QString x = QString::fromUtf8(static_cast<const char *>(s1), l1).toCaseFolded();
    const QString y = QString::fromUtf8(static_cast<const char *>(s2), l2).toCaseFolded();
    return QString::compare(x, y);
}

} // namespace

QByteArray foldedUtf8(const char *u, int n)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(u ? u : "");
    QByteArray out;
    if (foldLatin1(bytes, n, out)) return out;
    return folded(bytes, n).toUtf8();
}

void registerCaseFolding(sqlite3 *db)
{
    sqlite3_create_function(db, "kfold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, foldFunction, nullptr, nullptr);
    sqlite3_create_function(db, "kmatch", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, matchFunction, nullptr, nullptr);
    sqlite3_create_collation(db, "KFOLD", SQLITE_UTF8, nullptr, nocaseCollation);
}

} // namespace kerbo
