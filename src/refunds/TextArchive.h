#pragma once
// Rich-text archives of the refund claims: `CopieRembours.rtf` (claims copied, kept in the
// ledger) and `ArchivesRembours.rtf` (claims that left it), in the working folder. A run appends
// one block to the document and shows it in the editor window TForm5; an archived claim leaves
// the ledger only once the editor has written the document under its name.
#include "letters/EditorSession.h"

#include <QDate>
#include <QString>
#include <optional>

class QTextDocument;

namespace kerbo {

class Ledger;
class Workspace;

enum class TextRun {
    Copy,            // "Copier rembours ": every claim in view, kept
    ArchiveRefunded, // "Archiver rembours": the claims in view with a received amount
    ArchiveAll,      // "Tout archiver   ": every claim in view
};

enum class TextDocumentFile { Copy, Archives };

// What the runs need of the editor window.
class ArchiveEditorPort {
public:
    virtual ~ArchiveEditorPort() = default;
    virtual QTextDocument &archiveDocument() = 0;
    // The document now in the window is saved under `savePath` (absolute), its own name.
    virtual void prepareDocument(const QString &saveFolder, const QString &savePath) = 0;
    virtual void setSelectorFont(const QString &family, int pointSize) = 0;
    virtual EditorResult showModal() = 0;
};

// One claim as a document line shows it.
struct TextClaim {
    QString productName, accountName;
    QDate sentDate, refundDate;
    std::optional<double> expectedAmount, receivedAmount;
};

// The document's lines, to the blank.
QString documentHeader();
QString runTitle(const QDate &today);
// `width` characters of the name at most, a fill for a shorter one (one blank, then two per
// missing character), `blanks` blanks, then the five values each after a tab.
QString documentClaimLine(const TextClaim &claim, int width, int blanks);
QString documentTotalsLine(const QString &expectedTotal, const QString &receivedTotal, bool newDocument);
// The document of a run, in the working folder.
QString documentPath(const Workspace &ws, TextDocumentFile which);

// A run over the claims in view (the ledger's filter and order): the block appended, the report,
// the editor shown; then, for an archive, the claims placed in the document leave the ledger if
// the editor wrote it under its name, or stay with a warning. Returns the number of claims placed
// in the document, -1 when an existing document could not be read (nothing changed).
int archiveToText(Ledger &ledger, ArchiveEditorPort &editor, TextRun run);

// The "Cop." and "Arch." buttons of the "Texte" panel: the document in the editor, saved under
// its own name; a missing one starts with the header and today's title. False when an existing
// document could not be read (the message has been shown).
bool openTextDocument(Workspace &ws, ArchiveEditorPort &editor, TextDocumentFile which);

} // namespace kerbo
