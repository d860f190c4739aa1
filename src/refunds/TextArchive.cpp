/*
 * Appends refund claims as tab-separated text lines to an RTF archive document and shows it in the
 * editor. archiveToText loads the existing document into the editor's document, or starts an empty
 * one. It then adds a header when the document is new, a dated title, one line per claim in the
 * table's row order and a totals line, and opens the modal editor. For archive runs, the placed
 * claims leave the table only when the editor reports having written the document to its own path.
 * Copy runs never remove anything. openTextDocument shows the same documents without adding
 * claims.
 */
#include "TextArchive.h"

#include "Ledger.h"
#include "common/Locale.h"
#include "common/Titles.h"
#include "letters/Rtf.h"
#include "store/Fields.h"
#include "store/ReportErrors.h"
#include "store/Table.h"
#include "store/TableBatch.h"
#include "workspace/Workspace.h"

#include <QFileInfo>
#include <QFont>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace kerbo {

namespace {

const QString kFontName = QStringLiteral("Arial");
constexpr int kFontSize = 9;
constexpr int kFirstIndent = 10;

// Appends paragraphs in the archive's font; a new document's first paragraph is filled rather
// than followed.
class DocumentWriter {
public:
    // The cursor starts at the end, so lines follow any loaded content.
    DocumentWriter(QTextDocument &doc, bool fresh) : m_cursor(&doc), m_fresh(fresh)
    {
        m_cursor.movePosition(QTextCursor::End);
    }
    void line(const QString &text, bool bold = false)
    {
        QTextCharFormat chars;
        chars.setFontFamilies({kFontName});
        chars.setFontPointSize(kFontSize);
        chars.setFontWeight(bold ? QFont::Bold : QFont::Normal);
        QTextBlockFormat block;
        block.setTextIndent(kFirstIndent);
        // In a fresh document the existing empty block takes the first line, so the document does
        // not open with a blank paragraph; later lines each open a new block.
        if (m_fresh) {
            m_cursor.setBlockFormat(block);
            m_cursor.setBlockCharFormat(chars);
            m_fresh = false;
        } else {
            m_cursor.insertBlock(block, chars);
        }
        // Empty text still makes a block, which serves as a blank line.
        if (!text.isEmpty()) m_cursor.insertText(text, chars);
    }

private:
    QTextCursor m_cursor;
    bool m_fresh;
};

// The run's document in the editor's document: read when it exists (false, after a message,
// when it does not read), otherwise a new empty one in the archive's font. `fresh` tells which.
bool readDocument(Workspace &ws, QTextDocument &doc, const QString &path, bool *fresh)
{
    *fresh = !QFileInfo::exists(path);
    // fresh depends only on whether the file exists; clearing drops whatever the editor's document
    // held before.
    if (*fresh) {
        doc.clear();
        doc.setDefaultFont(QFont(kFontName, kFontSize));
        return true;
    }
    QString error;
    // A load failure shows a message and returns false, and callers stop without adding anything.
    if (rtf::load(path, doc, &error)) return true;
    ws.services().dialogs.message(title::Warning, EditorSession::openFailure(path, error), Dialogs::Icon::Warning);
    return false;
}

// An unset amount gives an empty field rather than zero.
QString plainAmount(const std::optional<double> &v) { return v ? shortDecimal(*v) : QString(); }

bool samePath(const QString &a, const QString &b)
{
    // Compares absolute paths, so a relative and an absolute spelling of the same file match.
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

QString report(TextRun run, int n)
{
    // n < 2 takes the singular, so 0 and 1 read alike.
    if (run == TextRun::Copy)
        return QString::number(n) + (n < 2 ? QStringLiteral(" rembours copié.") : QStringLiteral(" rembours ont été copiés."));
    return QString::number(n) + (n < 2 ? QStringLiteral(" rembours archivé.") : QStringLiteral(" rembours ont été archivés."));
}

// The claims placed in the document leave the ledger together.
void removeClaims(Workspace &ws, Table &t, const QStringList &keys)
{
    TableBatch batch({&t});
    try {
        // A key no longer found is skipped instead of failing the batch.
        for (const QString &key : keys)
            if (t.locate(field::ClaimKey, key)) t.remove();
        batch.commit();
    } catch (const StoreError &e) {
        // On failure the batch is rolled back, the table refreshed and the error shown, so no
        // exception reaches archiveToText.
        batch.rollback();
        t.refresh();
        ws.services().dialogs.error(e.message());
    }
}

} // namespace

QString documentHeader()
{
    return QStringLiteral("Nom produit\t\t\t\t\tDate d'envoi\tCompte\t\t      Mt prévu\tDate rembours\tMt réel");
}

QString runTitle(const QDate &today)
{
    return QStringLiteral("Remboursements du  ") + formatDate(today);
}

QString documentClaimLine(const TextClaim &c, int width, int blanks)
{
    // The name is cut to width characters; a shorter one gets two spaces per missing character
    // plus one, then blanks more. For "Yaourt" at width 33 with blanks 16, missing is 27 and fill
    // is 55, so 71 spaces come before the tab.
    const QString name = c.productName.left(width);
    const int missing = width - int(name.size());
    const int fill = missing > 0 ? 1 + 2 * missing : 0;
    const QChar tab = QLatin1Char('\t');
    return name + QString(fill + blanks, QLatin1Char(' ')) + tab + formatDate(c.sentDate) + tab + c.accountName + tab +
           plainAmount(c.expectedAmount) + tab + formatDate(c.refundDate) + tab + QStringLiteral("   ") +
           plainAmount(c.receivedAmount);
}

QString documentTotalsLine(const QString &expectedTotal, const QString &receivedTotal, bool newDocument)
{
    return QString(144, QLatin1Char(' ')) + QStringLiteral("Total prévu : ") + expectedTotal +
           QString(newDocument ? 18 : 5, QLatin1Char(' ')) + QStringLiteral("Total réel : ") + receivedTotal;
}

QString documentPath(const Workspace &ws, TextDocumentFile which)
{
    return ws.path(which == TextDocumentFile::Copy ? QStringLiteral("CopieRembours.rtf")
                                                   : QStringLiteral("ArchivesRembours.rtf"));
}

int archiveToText(Ledger &ledger, ArchiveEditorPort &editor, TextRun run)
{
    Workspace &ws = ledger.workspace();
    Dialogs &dialogs = ws.services().dialogs;
    Table &t = ledger.table();
    const bool archive = run != TextRun::Copy;
    const QString path = documentPath(ws, archive ? TextDocumentFile::Archives : TextDocumentFile::Copy);
    QTextDocument &doc = editor.archiveDocument();
    bool fresh = false;
    QStringList keys;
    int placed = 0;
    std::optional<DocumentWriter> writer;
    try {
        // Totals are refreshed before the claims are read, and written only after the claim loop.
        ledger.refreshTotals();
        // An unreadable document ends the run with -1 before anything is added.
        if (!readDocument(ws, doc, path, &fresh)) return -1;
        writer.emplace(doc, fresh);
        // A new document gets the bold header and a blank line; an existing one gets two blank
        // lines that part this run from the last.
        if (fresh) {
            writer->line(documentHeader(), true);
            writer->line(QString());
        } else {
            writer->line(QString());
            writer->line(QString());
        }
        writer->line(runTitle(ws.services().clock.today()), true);
        writer->line(QString());
        // Column indexes are looked up once; rows are then read by position through rowAt rather
        // than by stepping the cursor.
        auto col = [&t](const QString &name) { return t.findField(name); };
        const int cKey = col(field::ClaimKey), cProduct = col(field::ProductName), cAccount = col(field::Name),
                  cSent = col(field::SentDate), cRefunded = col(field::RefundDate),
                  cExpected = col(field::ExpectedAmount), cReceived = col(field::RefundedAmount);
        // Archive and copy documents use different name widths and padding.
        const int width = archive ? 33 : 32, blanks = archive ? 16 : 11;
        const int count = t.recordCount();
        for (int pos = 0; pos < count; ++pos) {
            const QVariantList row = t.rowAt(pos);
            const QVariant received = row.value(cReceived);
            // ArchiveRefunded skips rows without a received amount; the other runs take every row.
            if (run == TextRun::ArchiveRefunded && received.isNull()) continue;
            TextClaim claim{row.value(cProduct).toString(), row.value(cAccount).toString(), row.value(cSent).toDate(),
                            row.value(cRefunded).toDate(), std::nullopt, std::nullopt};
            if (!row.value(cExpected).isNull()) claim.expectedAmount = row.value(cExpected).toDouble();
            if (!received.isNull()) claim.receivedAmount = received.toDouble();
            writer->line(documentClaimLine(claim, width, blanks));
            writer->line(QString());
            // Keys of the placed claims, used only if an archive run's document is saved.
            keys << row.value(cKey).toString();
            ++placed;
        }
    } catch (const StoreError &e) {
        dialogs.error(e.message());
        return -1;
    }
    // The report counts the placed claims and appears before the editor opens.
    dialogs.message(QStringLiteral("Archivage terminé !"), report(run, placed));
    // fresh picks the gap between the two totals: 18 spaces in a new document, 5 in an existing
    // one.
    writer->line(documentTotalsLine(ledger.expectedTotalText(), ledger.receivedTotalText(), fresh), true);
    editor.setSelectorFont(kFontName, kFontSize);
    editor.prepareDocument(ws.workDir(), path);
    const EditorResult result = editor.showModal();
    // Copy runs, and archive runs that placed nothing, end here with the count.
    if (!archive || keys.isEmpty()) return placed;
    bool written = false;
    // Only a save to the archive's own path counts; saving under another name or printing leaves
    // the claims in the table.
    for (const QString &w : result.written) written = written || samePath(w, path);
    if (!written) {
        // Printing is not keeping: only the written document holds the claims.
        dialogs.message(title::Warning,
                        QStringLiteral("Le document n'a pas été enregistré : les remboursements restent dans la table."),
                        Dialogs::Icon::Warning);
        return placed;
    }
    removeClaims(ws, t, keys);
    // Totals follow the removal; an error there is shown instead of thrown.
    runReportingErrors(dialogs, [&] { ledger.refreshTotals(); });
    return placed;
}

bool openTextDocument(Workspace &ws, ArchiveEditorPort &editor, TextDocumentFile which)
{
    const QString path = documentPath(ws, which);
    QTextDocument &doc = editor.archiveDocument();
    bool fresh = false;
    if (!readDocument(ws, doc, path, &fresh)) return false;
    // A new document gets the header and the dated title, as a run would start it.
    if (fresh) {
        DocumentWriter writer(doc, true);
        writer.line(documentHeader(), true);
        writer.line(QString());
        writer.line(runTitle(ws.services().clock.today()), true);
    }
    editor.setSelectorFont(kFontName, kFontSize);
    editor.prepareDocument(ws.workDir(), path);
    editor.showModal();
    // True whether or not the user saved in the editor.
    return true;
}

} // namespace kerbo
