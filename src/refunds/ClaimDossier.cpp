/*
 * Builds one claim's PDF dossier from workspace files: the letter read as RTF from courriers/, the
 * JPEG scans in scans/ matched by the claim key, and the product sheet found by product name in
 * Produits, then Archives. writeClaimDossier gathers the pieces first and notes each one it leaves
 * out. It then hands a render callback to the printer service, which draws the pieces in that
 * order, each starting a new page. makeClaimDossier is the user's entry point: it finds the claim
 * in Rembours3, asks before replacing an existing file, writes the dossier, reports the result and
 * offers to open it.
 */
#include "ClaimDossier.h"

#include "Reminder.h"
#include "common/Seams.h"
#include "common/Titles.h"
#include "letters/Claims.h"
#include "letters/DocumentPrint.h"
#include "letters/Rtf.h"
#include "sheets/SheetPrint.h"
#include "store/Fields.h"
#include "store/Schemas.h"
#include "store/Table.h"
#include "workspace/Workspace.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextDocument>
#include <algorithm>
#include <memory>
#include <optional>

namespace kerbo {

namespace {

// Keeps a claim key or recorded name to a single file name inside its folder: "a/b\c" gives "abc".
QString withoutSeparators(QString text)
{
    text.remove(QLatin1Char('/'));
    text.remove(QLatin1Char('\\'));
    return text;
}

// Paths in the missing-piece messages are shown relative to the work folder, with the platform's
// separators.
QString relative(const QString &workDir, const QString &path)
{
    return QDir::toNativeSeparators(QDir(workDir).relativeFilePath(path));
}

// The sheet of the claim's product: in Produits while it is kept, in Archives once deleted.
std::optional<SheetValues> claimSheet(Workspace &ws, const QString &productName)
{
    // Produits is tried before Archives, so a product present in both gives its kept sheet. A
    // table whose file does not exist is skipped, and no match in either table gives nullopt.
    for (const TableSchema &schema : {schemas::produits(), schemas::archives()}) {
        Table sheets(schema, ws.workDir());
        if (!sheets.exists()) continue;
        sheets.open();
        if (sheets.locate(field::ProductName, productName, Table::IgnoreCase)) return readSheetValues(sheets);
    }
    return std::nullopt;
}

// One picture alone on the page, as large as the printable area lets it be with its proportions
// kept, centred. Drawn at its own pixel size: the PDF keeps every pixel of the scan.
void drawScan(const QImage &scan, QPainter &painter, QPagedPaintDevice &device)
{
    // Example: a 1000×2000 scan on a 500×700 area scales to 350×700 and is placed at x 75, y 0.
    const QSizeF area(device.width(), device.height());
    const QSizeF size = QSizeF(scan.size()).scaled(area, Qt::KeepAspectRatio);
    const QRectF target(QPointF((area.width() - size.width()) / 2, (area.height() - size.height()) / 2), size);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(target, scan);
    painter.restore();
}

} // namespace

QString dossierFileName(const QString &claimKey) { return withoutSeparators(claimKey) + QStringLiteral(" dossier.pdf"); }

QString dossierFilePath(const QString &workDir, const QString &claimKey)
{
    return QDir(QDir(workDir).absoluteFilePath(QStringLiteral("courriers"))).absoluteFilePath(dossierFileName(claimKey));
}

QStringList claimScans(const QString &workDir, const QString &claimKey)
{
    const QDir scans(QDir(workDir).absoluteFilePath(QStringLiteral("scans")));
    // The key is compared, never used as a pattern: brackets or dots in a product name stay text.
    QStringList names;
    for (const QString &name : scans.entryList(QDir::Files)) {
        if (!name.endsWith(QStringLiteral(".jpg"), Qt::CaseInsensitive)) continue;
        // Both tests ignore case, as the later sort does, so "yaourt ma 2.JPG" belongs to the key
        // "Yaourt MA".
        if (!name.startsWith(claimKey, Qt::CaseInsensitive)) continue;
        // "Yaourt MA 2.jpg" is a scan of "Yaourt MA"; "Yaourt MAX.jpg" is another account's.
        if (name.at(claimKey.size()).isLetter()) continue;
        names << name;
    }
    names.sort(Qt::CaseInsensitive);
    QStringList paths;
    for (const QString &name : names) paths << scans.absoluteFilePath(name);
    return paths;
}

QString claimLetterPath(const QString &workDir, const ClaimRecord &claim)
{
    // A claim that recorded no letter file falls back to the name letterFileName builds from the
    // product name and initials. A recorded name has its slashes stripped first.
    const QString name =
        claim.letterFile.isEmpty() ? letterFileName(claim.productName, claim.initials) : withoutSeparators(claim.letterFile);
    return QDir(QDir(workDir).absoluteFilePath(QStringLiteral("courriers"))).absoluteFilePath(name);
}

ClaimDossier writeClaimDossier(Workspace &ws, const ClaimRecord &claim)
{
    ClaimDossier d;
    d.path = dossierFilePath(ws.workDir(), claim.key);
    const QString workDir = ws.workDir();

    // The letter must outlive the render callback below, which reads it by reference while
    // writePdf runs.
    auto letter = std::make_shared<QTextDocument>();
    const QString letterPath = claimLetterPath(workDir, claim);
    // The file must exist and parse as RTF; if either fails, the letter counts as missing.
    d.letter = QFileInfo(letterPath).isFile() && rtf::load(letterPath, *letter);
    if (!d.letter) d.missing << QStringLiteral("le courrier (%1)").arg(relative(workDir, letterPath));

    QList<QImage> scans;
    const QStringList scanFiles = claimScans(workDir, claim.key);
    for (const QString &path : scanFiles) {
        QImageReader reader(path);
        const QImage image = reader.read();
        // An undecodable scan is named in the missing list and left out of the PDF.
        if (image.isNull()) d.missing << QStringLiteral("le scan illisible %1").arg(relative(workDir, path));
        else scans << image;
    }
    d.scans = int(scans.size());
    // The pattern message appears only when no matching file exists. It does not appear when files
    // exist but none of them decodes.
    if (scanFiles.isEmpty())
        d.missing << QStringLiteral("les scans (%1)")
                         .arg(QDir::toNativeSeparators(QStringLiteral("scans/") + claim.key + QStringLiteral("*.jpg")));

    std::optional<SheetValues> sheet;
    try {
        sheet = claimSheet(ws, claim.productName);
    } catch (const StoreError &) {
        // A sheet table that cannot be read leaves the sheet out, as a deleted one would be.
    }
    d.sheet = sheet.has_value();
    if (!d.sheet) d.missing << QStringLiteral("la fiche produit");

    // With no piece at all, nothing is written and written stays false; error carries the message
    // for the caller.
    if (!d.letter && scans.isEmpty() && !d.sheet) {
        d.error = QStringLiteral("Aucune pièce de ce remboursement n'a été trouvée.");
        return d;
    }
    // Runs inside writePdf with the printer's painter. It reads the local letter, scans and sheet
    // by reference, so it must not be kept after this function returns.
    const Printer::Render render = [&](QPainter &painter, QPagedPaintDevice &device) {
        bool pageUsed = false;
        // The device starts on a page, so a new page is requested only after one has been drawn,
        // which avoids a blank first page. A letter, two scans and a sheet give four pages.
        auto nextPage = [&] {
            if (pageUsed) device.newPage();
            pageUsed = true;
        };
        if (d.letter) {
            nextPage();
            renderDocument(*letter, painter, device);
        }
        for (const QImage &scan : scans) {
            nextPage();
            drawScan(scan, painter, device);
        }
        if (sheet) {
            nextPage();
            renderSheet(sheetLayout(SheetHalf::Top, hasDocumentsToEnclose(*sheet)), *sheet, painter, device);
        }
    };
    // Creates courriers/ when it is absent, so the first dossier of a workspace can be written.
    QDir().mkpath(QFileInfo(d.path).absolutePath());
    // The PDF is titled "Dossier " plus the key; d.error is passed to receive writePdf's failure
    // reason.
    d.written = ws.services().printer.writePdf(d.path, QStringLiteral("Dossier ") + claim.key, render, &d.error);
    return d;
}

QString dossierQuestion(const ClaimDossier &d)
{
    QString text = QStringLiteral("Le dossier du remboursement a été enregistré dans %1.").arg(QDir::toNativeSeparators(d.path));
    // Missing pieces are listed in the order they were checked: letter, then scans, then sheet.
    if (!d.missing.isEmpty()) text += QStringLiteral("\nPièces absentes : %1.").arg(d.missing.join(QStringLiteral(", ")));
    return text + QStringLiteral("\nVoulez-vous l'ouvrir ?");
}

QString noClaimForDossierMessage()
{
    return QStringLiteral("Aucun remboursement enregistré pour ce dossier !");
}

bool makeClaimDossier(Workspace &ws, const QString &claimKey)
{
    Dialogs &dialogs = ws.services().dialogs;
    // Read on a cursor of its own: the ledger keeps the claim it shows.
    Table claims(schemas::rembours3(), ws.workDir());
    if (claimKey.isEmpty() || !claims.exists()) {
        dialogs.message(title::Warning, noClaimForDossierMessage(), Dialogs::Icon::Warning);
        return false;
    }
    claims.open();
    // An exact match is tried first, so a claim with the same letter case wins. Only then does a
    // case-blind search run. If both fail, the no-claim warning is shown.
    if (!claims.locate(field::ClaimKey, claimKey) && !claims.locate(field::ClaimKey, claimKey, Table::IgnoreCase)) {
        dialogs.message(title::Warning, noClaimForDossierMessage(), Dialogs::Icon::Warning);
        return false;
    }
    const ClaimRecord claim = readClaimRecord(claims);
    // The path follows the stored key, not the typed one, so a case difference in claimKey does
    // not change the file name.
    const QString path = dossierFilePath(ws.workDir(), claim.key);
    // Declining the replacement returns false before anything is written.
    if (QFileInfo::exists(path) &&
        !dialogs.question(title::Warning, QStringLiteral("Le fichier ") + QFileInfo(path).fileName() +
                                              QStringLiteral(" existe déjà. Voulez-vous le remplacer ?")))
        return false;
    const ClaimDossier d = writeClaimDossier(ws, claim);
    if (!d.written) {
        dialogs.message(title::Warning,
                        QStringLiteral("Le dossier n'a pas pu être enregistré dans %1 : %2")
                            .arg(QDir::toNativeSeparators(d.path), d.error),
                        Dialogs::Icon::Warning);
        return false;
    }
    // Once the file is written, true is returned whether or not the user opens it or the desktop
    // can.
    if (dialogs.question(title::Message, dossierQuestion(d)) && !ws.services().desktop.openFile(d.path))
        dialogs.message(title::Warning,
                        QStringLiteral("Aucun programme n'est prêt à ouvrir les fichiers PDF : le dossier est dans %1.")
                            .arg(QDir::toNativeSeparators(d.path)),
                        Dialogs::Icon::Warning);
    return true;
}

} // namespace kerbo
