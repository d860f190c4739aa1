/*
 * Checks the community identity and keeps each part both in the Workspace and in its own one-line
 * settings file; each store function updates memory first, then writes the file.
 */
#include "Identity.h"

#include "workspace/Workspace.h"

namespace kerbo {

namespace {
bool allowedInPseudo(QChar c)
{
    const char16_t u = c.unicode();
    // Only ASCII letters and digits pass, so an accented letter makes the pseudo invalid.
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '-' || u == '\'';
}
} // namespace

QStringList pseudoProblems(const QString &pseudo)
{
    QStringList problems;
    // An empty pseudo gets only this message, since the character loop has nothing to test.
    if (pseudo.size() < 3) problems << QStringLiteral("Votre pseudo doit contenir au moins 3 lettres !");
    if (pseudo.size() > 20) problems << QStringLiteral("Votre pseudo doit être de 20 caractères maximum !");
    for (const QChar c : pseudo) {
        if (!allowedInPseudo(c)) {
            problems << QStringLiteral("Votre pseudo contient des caractères invalides !");
            // One message, however many characters are wrong.
            break;
        }
    }
    return problems;
}

QString normalizeDepartment(const QString &dept)
{
    const QString d = dept.trimmed();
    // "5" becomes "05"; "0", "2A" and "75" are kept as trimmed.
    if (d.size() == 1 && d[0] >= QLatin1Char('1') && d[0] <= QLatin1Char('9')) return QLatin1Char('0') + d;
    return d;
}

void storePseudo(Workspace &ws, const QString &pseudo)
{
    ws.community.pseudo = pseudo;
    ws.settings().write(QStringLiteral("params/Pseudo.txt"), {pseudo});
}

QString storeDepartment(Workspace &ws, const QString &dept)
{
    ws.community.dept = normalizeDepartment(dept);
    ws.settings().write(QStringLiteral("params/Dept.txt"), {ws.community.dept});
    return ws.community.dept;
}

void storeEmail(Workspace &ws, const QString &email)
{
    ws.community.email = email;
    ws.settings().write(QStringLiteral("params/Email.txt"), {email});
}

MissingIdentity startIdentity(Workspace &ws)
{
    MissingIdentity prompts;
    if (ws.community.pseudo.size() < 3) prompts.pseudo = true;
    else storePseudo(ws, ws.community.pseudo);
    // Only the pseudo is written back here; the normalized department stays in memory.
    ws.community.dept = normalizeDepartment(ws.community.dept);
    prompts.department = ws.community.dept.isEmpty();
    return prompts;
}

} // namespace kerbo
