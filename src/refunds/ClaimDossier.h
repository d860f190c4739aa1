#pragma once
// The claim dossier: one PDF file in courriers/ holding what an offer's site asks to upload for
// one claim. The claim letter first, laid out as it prints (its text stays text), then every
// scan saved for the claim (scans/<NomRembours>*.jpg, in name order), each alone on an A4 page,
// as large as it fits with its proportions kept, and the product sheet last, drawn as the sheet
// printing draws it. Whatever piece is missing is left out and named in the message.
#include <QString>
#include <QStringList>

namespace kerbo {

class Printer;
class Workspace;
struct ClaimRecord;

// "<claim key> dossier.pdf", without path separators: "Yaourt nature x8 MA dossier.pdf".
QString dossierFileName(const QString &claimKey);
QString dossierFilePath(const QString &workDir, const QString &claimKey);

// The scans of the claim: the JPEG files of scans/ whose name begins with the claim key, not
// followed by a letter (the key of another account's initials), in name order, letter case
// aside both times, as absolute paths.
QStringList claimScans(const QString &workDir, const QString &claimKey);

// The letter's file: courriers/ and the name the claim recorded, else the name a letter of this
// offer and account is saved under.
QString claimLetterPath(const QString &workDir, const ClaimRecord &claim);

struct ClaimDossier {
    bool written = false;
    QString path;
    QString error;         // why nothing was written
    bool letter = false;   // pieces that went in
    int scans = 0;
    bool sheet = false;
    QStringList missing;   // what was left out, as the message names it
};

// Writes the dossier of `claim` through the printer's PDF writer (atomically).
ClaimDossier writeClaimDossier(Workspace &ws, const ClaimRecord &claim);

// Where it was written, the pieces left out, and the question whether to open it.
QString dossierQuestion(const ClaimDossier &dossier);
QString noClaimForDossierMessage();

// "Dossier PDF" for the claim `claimKey` of Rembours3: asks before replacing an earlier dossier,
// writes it, tells where and what is missing, and opens it with the desktop on Yes. True when
// written.
bool makeClaimDossier(Workspace &ws, const QString &claimKey);

} // namespace kerbo
