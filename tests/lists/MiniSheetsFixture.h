/*
 * Builds a workspace in a temporary folder and fills its product table with sheets stored the way
 * capture stores them, so the list tests start from known rows. ListsFolder owns the folder, the
 * fake services and the workspace, built in that member order because each later member takes a
 * path from the folder. add() writes one SheetSpec as a full row, with its barcode picture and a
 * product number copied from the row's own order number. The free functions run command-line tools
 * through QProcess and parse what they print: pdfinfo gives page counts, pdftotext word boxes in
 * millimetres, pdftoppm page images, and zbarimg decoded barcodes.
 */
#pragma once
// A working folder with its tables ready and sheets to put in the mini-sheet lists, and readers
// of what the lists print and write: poppler for PDF pages, zbarimg for barcodes.
#include "TempWorkDir.h"
#include "app/Startup.h"
#include "common/Doubles.h"
#include "sheets/Ean13.h"
#include "store/Table.h"
#include "workspace/Workspace.h"

#include <QDate>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <optional>

namespace kerbo::test {

// A sheet of the product table, as capture leaves it. Null values stay empty in the table.
struct SheetSpec {
    // Has no default, so SheetSpec{name} sets only the name and leaves every other field at the
    // defaults below.
    QString name;
    QVariant offer1 = QStringLiteral("1er achat remboursé");
    QVariant department = QStringLiteral("Rayon frais");
    QVariant closing = QDate(2027, 1, 31);
    QVariant rating = 10;
    QVariant shops = QStringLiteral("Carrefour, Leclerc");
    QVariant price = 2.35;
    // Also decides GencodDefaut in add(): thirteen digits become the 17-character spaced form.
    QString code; // 13 digits; empty: "0000000000000", no picture
    QString proof = QStringLiteral("Attention ! Preuve d'achat spécifique nécessaire.");
    QString remarks;
    // Kept as text with a decimal comma; the createList test reads this default back as the amount
    // 15.42.
    QVariant francs = QStringLiteral("15,42");
};

// Thirteen digits of a code that scans: twelve given, the check digit computed.
inline QString ean13(const QString &twelve)
{
    // Digits at even positions weigh 1 and digits at odd positions weigh 3; the input needs at
    // least twelve characters, or at() goes out of range.
    int sum = 0;
    for (int i = 0; i < 12; ++i) sum += (twelve.at(i).unicode() - '0') * (i % 2 ? 3 : 1);
    // The outer % 10 turns a sum that is already a multiple of ten into check digit 0 instead of
    // 10; for "301762042200" the sum is 57, so the check digit is 3.
    return twelve + QString::number((10 - sum % 10) % 10);
}

// "3 017 620 422 003": the 17-character form of a default code.
inline QString spacedCode(const QString &digits)
{
    // Groups the digits 1-3-3-3-3 with four spaces, so thirteen digits give 17 characters; a
    // shorter input only gives shorter groups.
    return digits.left(1) + QLatin1Char(' ') + digits.mid(1, 3) + QLatin1Char(' ') + digits.mid(4, 3) + QLatin1Char(' ') +
           digits.mid(7, 3) + QLatin1Char(' ') + digits.mid(10, 3);
}

struct ListsFolder {
    // Declared first because the next two members are built from its paths.
    TempWorkDir dir;
    FakeServices fakes{dir.file(QStringLiteral("pdf"))};
    Workspace ws{dir.path(), fakes.services()};
    // Creates the tables before any add() or list object uses them.
    ListsFolder() { prepareWorkspace(ws); }
    Table &p() { return ws.produits(); }

    void add(const SheetSpec &s)
    {
        Table &t = p();
        // Starts a new record; every setValue below edits this record until the post.
        t.append();
        t.setValue(QStringLiteral("NomProduit"), s.name);
        t.setValue(QStringLiteral("TyOffre"), QStringLiteral("ODR"));
        // A fixed creation line, which the report test looks for on the printed sheet.
        t.setValue(QStringLiteral("Cree"), QStringLiteral("Fiche créé le : 05/01/2027"));
        t.setValue(QStringLiteral("Preuve"), s.proof);
        t.setValue(QStringLiteral("Offre1"), s.offer1);
        t.setValue(QStringLiteral("Offre2"), QStringLiteral("Conditions de l'offre"));
        t.setValue(QStringLiteral("Piece1"), QStringLiteral("Code-barre original"));
        t.setValue(QStringLiteral("Piece2"), QStringLiteral("Ticket de caisse"));
        t.setValue(QStringLiteral("Piece3"), QStringLiteral("RIB"));
        t.setValue(QStringLiteral("Piece4"), QStringLiteral("Coupon"));
        t.setValue(QStringLiteral("Timbre"), QStringLiteral("Timbre remboursé"));
        t.setValue(QStringLiteral("Rayon"), s.department);
        t.setValue(QStringLiteral("DateLimite"), s.closing);
        t.setValue(QStringLiteral("Interet"), s.rating);
        t.setValue(QStringLiteral("Enseigne"), s.shops);
        t.setValue(QStringLiteral("PrixEuro"), s.price);
        t.setValue(QStringLiteral("PrixFranc"), s.francs);
        t.setValue(QStringLiteral("Remarques"), s.remarks);
        // Every sheet gets 2 claims left, the value the report prints after "Reste:".
        t.setValue(QStringLiteral("Reste"), 2);
        t.setValue(QStringLiteral("Gencod1"), s.code);
        t.setValue(QStringLiteral("GencodDefaut"), s.code.isEmpty() ? QStringLiteral("0000000000000") : spacedCode(s.code));
        // Called while the record is still being edited and after both code fields are set, so the
        // picture goes into the same post.
        storeBarcodePicture(t);
        t.post();
        // NumOrdre is read only after the first post, so NumProduit gets the number the store gave
        // this row; the first sheet added ends up with "1", which the createList test checks.
        t.edit();
        t.setValue(QStringLiteral("NumProduit"), t.text(QStringLiteral("NumOrdre")));
        // Writes the copied number in a second post.
        t.post();
    }
    void add(const QString &name) { add(SheetSpec{name}); }

    QStringList names(Table &t)
    {
        QStringList out;
        // Reads the rows by index in the table's current order, so the result shows any sort,
        // filter or selection applied to the list.
        for (int i = 0; i < t.recordCount(); ++i) out << t.valueAt(i, QStringLiteral("NomProduit")).toString();
        return out;
    }
};

inline QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    // Waits up to two minutes; a tool that never finishes yields a marker text instead of output,
    // and the parsers below then find nothing in it.
    if (!p.waitForFinished(120000)) return QStringLiteral("(%1 did not finish)").arg(program);
    // Only standard output is kept; whatever the tool writes to standard error is dropped.
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline int pdfPages(const QString &pdf)
{
    static const QRegularExpression pages(QStringLiteral(R"(Pages:\s+(\d+))"));
    const auto m = pages.match(run(QStringLiteral("pdfinfo"), {pdf}));
    // -1 when pdfinfo printed no page count, for example when the file could not be read.
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// A word of a PDF with its box in millimetres from its page's corner, and its page from 1.
struct PdfWord {
    QString text;
    // Zero until pdfWords meets the first page tag.
    int page = 0;
    QRectF mm;
};

inline QList<PdfWord> pdfWords(const QString &pdf)
{
    // 72 points to the inch over 25.4 mm to the inch; for example, xMin 72 becomes 25.4 mm.
    constexpr double kPtPerMm = 72.0 / 25.4;
    // "-" makes pdftotext write its bounding-box HTML to standard output, which run() returns.
    const QString html = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    // Page tags and word tags are matched by one alternation, so they come out in document order
    // and the page counter stays in step with the words.
    static const QRegularExpression token(QStringLiteral(
        R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    QList<PdfWord> out;
    int page = 0;
    for (auto it = token.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        // Each page tag moves the following words onto the next page, counted from 1.
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            ++page;
            continue;
        }
        QString text = m.captured(5);
        // Turns the XML entities pdftotext writes back into their characters, so texts with
        // apostrophes or quotes compare equal to the expected phrases.
        text.replace(QStringLiteral("&apos;"), QStringLiteral("'")).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        text.replace(QStringLiteral("&quot;"), QStringLiteral("\"")).replace(QStringLiteral("&lt;"), QStringLiteral("<"));
        text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
        // Dividing each corner point by kPtPerMm converts both coordinates, and the rectangle is
        // built from its top-left and bottom-right corners.
        out << PdfWord{text, page,
                       QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()) / kPtPerMm,
                              QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()) / kPtPerMm)};
    }
    return out;
}

// The words of `phrase` in a row on `page`, as one box; nothing when not there.
inline std::optional<PdfWord> findPhrase(const QList<PdfWord> &words, const QString &phrase, int page = 0)
{
    // Repeated spaces are skipped. Each part must equal one whole PDF word, so "Prix :" matches
    // only when the colon was extracted as a word of its own.
    const QStringList parts = phrase.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // The bound keeps the whole window of parts inside the list.
    for (int i = 0; i + parts.size() <= words.size(); ++i) {
        // Page 0 means any page; otherwise words on other pages are skipped.
        if (page && words[i].page != page) continue;
        bool match = true;
        for (int j = 0; j < parts.size() && match; ++j) match = words[i + j].text == parts[j];
        if (!match) continue;
        // The first match wins. Its box joins the first and last word boxes, so a phrase split
        // over two lines gets a box that covers both.
        return PdfWord{phrase, words[i].page, words[i].mm.united(words[i + parts.size() - 1].mm)};
    }
    return std::nullopt;
}

// Page `page` (from 1) drawn in grey at 10 dots a millimetre.
inline QImage pdfPage(const QString &pdf, int page)
{
    // A prefix; -singlefile makes pdftoppm add only ".png" to it, which gives the path read below.
    const QString out = pdf + QStringLiteral("-p%1").arg(page);
    // 254 dots per inch is 254 / 25.4 = 10 dots per millimetre, the scale that inkBox and the
    // dotted-line check rely on.
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("254"), QStringLiteral("-gray"),
                                     QStringLiteral("-png"), QStringLiteral("-f"), QString::number(page),
                                     QStringLiteral("-l"), QString::number(page), QStringLiteral("-singlefile"), pdf, out});
    // A null image when pdftoppm wrote nothing.
    return QImage(out + QStringLiteral(".png"));
}

// Every barcode an independent reader finds on a page ("EAN-13:<digits>" each).
inline QStringList pdfBarcodes(const QString &pdf, int page)
{
    // A different prefix from pdfPage's, so the two images of one page never overwrite each other.
    const QString out = pdf + QStringLiteral("-scan%1").arg(page);
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("200"), QStringLiteral("-gray"),
                                     QStringLiteral("-png"), QStringLiteral("-f"), QString::number(page),
                                     QStringLiteral("-l"), QString::number(page), QStringLiteral("-singlefile"), pdf, out});
    // -q leaves only one "TYPE:data" line per symbol found.
    QStringList codes = run(QStringLiteral("zbarimg"), {QStringLiteral("-q"), out + QStringLiteral(".png")})
                            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Sorted so that tests can compare against a sorted expected list, whatever order the reader
    // found the symbols in.
    codes.sort();
    return codes;
}

} // namespace kerbo::test
