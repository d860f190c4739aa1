#include "Rib.h"

#include "workspace/Workspace.h"

#include <optional>

namespace kerbo {

namespace {

// A decimal number's remainder modulo 97, nothing when the text is empty or holds anything but
// ASCII digits. Working digit by digit keeps any length exact.
std::optional<int> valueMod97(const QString &digits)
{
    if (digits.isEmpty()) return std::nullopt;
    int r = 0;
    for (QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
        r = (r * 10 + (c.unicode() - '0')) % 97;
    }
    return r;
}

// (r x 10^places + value) mod 97, value being already reduced.
int append(int r, int places, int value)
{
    for (int i = 0; i < places; ++i) r = (r * 10) % 97;
    return (r + value) % 97;
}

} // namespace

QChar letterDigit(QChar c)
{
    if (c < QLatin1Char('A') || c > QLatin1Char('Z')) return c;
    const int p = c.unicode() - 'A' + 1;
    const int digit = c <= QLatin1Char('R') ? (p - 1) % 9 + 1 : (p - 1) % 9 + 2;
    return QChar('0' + digit);
}

QString numericAccountNumber(const QString &accountNumber)
{
    QString out = accountNumber.left(11);
    for (QChar &c : out) c = letterDigit(c);
    return out;
}

QString ribKey(const QString &bankCode, const QString &branchCode, const QString &accountNumber)
{
    if (accountNumber.size() != 11) return QString();
    const QString d = numericAccountNumber(accountNumber);
    const auto e = valueMod97(bankCode), g = valueMod97(branchCode);
    const auto p1 = valueMod97(d.left(5)), p2 = valueMod97(d.mid(5));
    if (!e || !g || !p1 || !p2) return QString();
    // The remainder of bank code, branch code (five places), account number (5 + 6 places);
    // the key completes the number followed by two more digits to a multiple of 97.
    int r = *e;
    r = append(r, 5, *g);
    r = append(r, 5, *p1);
    r = append(r, 6, *p2);
    const int key = 97 - (3 * r) % 97;
    return QStringLiteral("%1").arg(key, 2, 10, QLatin1Char('0'));
}

bool ribIsDefault(const Workspace &ws)
{
    return ws.accounts.ribParDefaut == QLatin1String("RIB");
}

void setDefaultBankDocument(Workspace &ws, bool rib)
{
    ws.accounts.ribParDefaut = rib ? QStringLiteral("RIB") : QStringLiteral("RIP");
    // A failed write is silent: the choice still holds for this run.
    ws.settings().write(QStringLiteral("params/ribsav.txt"), {ws.accounts.ribParDefaut});
}

} // namespace kerbo
