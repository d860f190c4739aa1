#pragma once
// The user's community identity: pseudo, department and e-mail, kept in the Workspace and in
// params/Pseudo.txt, Dept.txt and Email.txt (each written whole when the user stores it).
#include <QString>
#include <QStringList>

namespace kerbo {

class Workspace;

// The messages the pseudo test gives, in order; none when the pseudo may connect (3 to 20
// characters among letters, digits, "-" and "'").
QStringList pseudoProblems(const QString &pseudo);

// Trimmed; a single digit 1 to 9 becomes "01" to "09"; anything else is kept.
QString normalizeDepartment(const QString &dept);

void storePseudo(Workspace &ws, const QString &pseudo);
// Normalized first; returns what was stored.
QString storeDepartment(Workspace &ws, const QString &dept);
void storeEmail(Workspace &ws, const QString &email);

// At start: which prompts the window shows. A pseudo of 3 characters or more is written back to
// its file; the department is normalized (in memory).
struct MissingIdentity {
    bool pseudo = false;
    bool department = false;
};
MissingIdentity startIdentity(Workspace &ws);

} // namespace kerbo
