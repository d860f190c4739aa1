/*
 * Reads the text layout of a statement and draws it. parseStatementLayout splits each line into
 * tokens, requires the signature line first, and turns title, font, text, line and box
 * instructions into LayoutItem values; each text takes the font set by the latest font line. Every
 * fault throws LayoutError naming the file and the line. loadStatementLayout reads the file as
 * UTF-8 before parsing, and renderStatement fills the placeholders through the caller's lookup and
 * places each item on the page in millimetres.
 */
#include "StatementLayout.h"

#include "common/PagePlacement.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace kerbo {

namespace {

// Upper bounds for every x and y read from a layout, in millimetres; the lower bound is 0.
constexpr double kPageWidth = 210, kPageHeight = 297; // A4 portrait, mm
constexpr double kSmallestPointSize = 4; // a text shrunk to fit its width stays readable
// The first line that is neither blank nor a comment must be this word followed by the token 1.
const QString kSignature = QStringLiteral("kerbo-releve");

struct Token {
    QString text;
    bool quoted = false;
};

class LineParser {
public:
    // The file name and the 1-based line number are kept only for the error messages.
    LineParser(QString fileName, int lineNumber) : m_file(std::move(fileName)), m_line(lineNumber) {}

    // Always throws, so callers need no return after a failure.
    [[noreturn]] void fail(const QString &why) const
    {
        throw LayoutError(QStringLiteral("Le fichier de présentation « %1 » est incorrect, ligne %2 : %3")
                              .arg(m_file)
                              .arg(m_line)
                              .arg(why));
    }

    // Tokens are separated by white space. A quoted token may hold spaces, and a doubled quote
    // inside it gives one quote: "say ""hi""" gives say "hi". A quote inside an unquoted token is
    // kept as plain text.
    QList<Token> tokens(const QString &line) const
    {
        QList<Token> out;
        int i = 0;
        const int n = int(line.size());
        while (i < n) {
            if (line[i].isSpace()) {
                ++i;
                continue;
            }
            Token t;
            if (line[i] == QLatin1Char('"')) {
                t.quoted = true;
                ++i;
                bool closed = false;
                while (i < n) {
                    if (line[i] == QLatin1Char('"')) {
                        if (i + 1 < n && line[i + 1] == QLatin1Char('"')) {
                            t.text += QLatin1Char('"');
                            i += 2;
                            continue;
                        }
                        ++i;
                        closed = true;
                        break;
                    }
                    t.text += line[i++];
                }
                // The line ended before the closing quote.
                if (!closed) fail(QStringLiteral("guillemet non fermé"));
            } else {
                while (i < n && !line[i].isSpace()) t.text += line[i++];
            }
            out << t;
        }
        return out;
    }

    double number(const Token &t, double min, double max) const
    {
        bool ok = false;
        const double v = t.text.toDouble(&ok);
        if (t.quoted || !ok) fail(QStringLiteral("nombre attendu au lieu de « %1 »").arg(t.text));
        if (v < min || v > max) fail(QStringLiteral("la valeur %1 sort des limites (%2 à %3)").arg(t.text).arg(min).arg(max));
        return v;
    }

    // Only a lower bound: extra tokens are left to the options or the style flags.
    void count(const QList<Token> &t, int atLeast, const QString &form) const
    {
        if (t.size() < atLeast) fail(QStringLiteral("il manque des valeurs (forme attendue : %1)").arg(form));
    }

private:
    QString m_file;
    int m_line;
};

// Checks the placeholders of a text and writes each field with its own spelling.
QString checkPlaceholders(const QString &text, const QStringList &known, const LineParser &p)
{
    // Each {name} is trimmed and matched against the known names without regard to case, then
    // rewritten in the known spelling: "{ nom }" becomes "{Nom}". When several names match, the
    // last one wins. An empty name or an unknown one fails, and so does a "{" without a later "}".
    QString out;
    int i = 0;
    while (i < text.size()) {
        const int open = int(text.indexOf(QLatin1Char('{'), i));
        if (open < 0) {
            out += text.mid(i);
            break;
        }
        const int close = int(text.indexOf(QLatin1Char('}'), open));
        if (close < 0) p.fail(QStringLiteral("accolade non fermée dans « %1 »").arg(text));
        const QString name = text.mid(open + 1, close - open - 1).trimmed();
        QString spelled;
        for (const QString &k : known)
            if (k.compare(name, Qt::CaseInsensitive) == 0) spelled = k;
        if (spelled.isEmpty()) p.fail(QStringLiteral("champ inconnu « %1 »").arg(name));
        out += text.mid(i, open - i) + QLatin1Char('{') + spelled + QLatin1Char('}');
        i = close + 1;
    }
    return out;
}

// These defaults apply to texts placed before the first font line.
struct FontState {
    QString family = QStringLiteral("Arial");
    double size = 10;
    bool bold = false;
    bool italic = false;
};

void parseOptions(const QList<Token> &t, int from, LayoutItem &item, const LineParser &p)
{
    // Each option is key=value. The key and the value are both lowercased, and the value is
    // everything after the first "=".
    for (int i = from; i < t.size(); ++i) {
        const QString key = t[i].text.section(QLatin1Char('='), 0, 0).toLower();
        const QString value = t[i].text.section(QLatin1Char('='), 1).toLower();
        if (t[i].quoted || !t[i].text.contains(QLatin1Char('='))) p.fail(QStringLiteral("option inconnue « %1 »").arg(t[i].text));
        // align and width apply to texts only, pen to lines and boxes only; any other pairing is
        // an unknown option.
        if (key == QLatin1String("align") && item.kind == LayoutItem::Kind::Text) {
            if (value == QLatin1String("left")) item.align = Qt::AlignLeft;
            else if (value == QLatin1String("center")) item.align = Qt::AlignHCenter;
            else if (value == QLatin1String("right")) item.align = Qt::AlignRight;
            else p.fail(QStringLiteral("alignement inconnu « %1 » (left, center ou right)").arg(value));
        } else if (key == QLatin1String("width") && item.kind == LayoutItem::Kind::Text) {
            // The value is wrapped in an unquoted token, so the usual number checks and limits
            // apply.
            item.width = p.number({value}, 0, kPageWidth);
        } else if (key == QLatin1String("pen") && item.kind != LayoutItem::Kind::Text) {
            item.pen = p.number({value}, 0, 10);
        } else {
            p.fail(QStringLiteral("option inconnue « %1 »").arg(t[i].text));
        }
    }
}

} // namespace

// Names come in order of first use, without duplicates. Because parsing rewrote them, they carry
// the known fields' spelling.
QStringList StatementLayout::fields() const
{
    QStringList out;
    for (const LayoutItem &item : items) {
        int i = 0;
        while ((i = int(item.text.indexOf(QLatin1Char('{'), i))) >= 0) {
            const int close = int(item.text.indexOf(QLatin1Char('}'), i));
            if (close < 0) break;
            const QString name = item.text.mid(i + 1, close - i - 1);
            if (!out.contains(name)) out << name;
            i = close + 1;
        }
    }
    return out;
}

StatementLayout parseStatementLayout(const QString &text, const QStringList &knownFields, const QString &fileName)
{
    StatementLayout layout;
    FontState font;
    bool signed_ = false;
    // Windows line ends are normalised. Line numbers in messages count blank and comment lines as
    // well.
    const QStringList lines = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(QLatin1Char('\n'));
    for (int n = 0; n < lines.size(); ++n) {
        const QString line = lines[n].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        const LineParser p(fileName, n + 1);
        const QList<Token> t = p.tokens(line);
        // A quoted first token never matches an instruction, so it ends as an unknown one.
        const QString directive = t[0].quoted ? QString() : t[0].text.toLower();
        if (!signed_) {
            if (directive != kSignature || t.size() < 2 || t[1].text != QLatin1String("1"))
                p.fail(QStringLiteral("ce n'est pas une présentation de relevé (« %1 1 » attendu en tête)").arg(kSignature));
            signed_ = true;
            continue;
        }
        if (directive == QLatin1String("title")) {
            p.count(t, 2, QStringLiteral("title \"titre\""));
            // The title is taken as written; tokens after it are ignored.
            layout.title = t[1].text;
        } else if (directive == QLatin1String("font")) {
            p.count(t, 3, QStringLiteral("font famille taille [bold] [italic]"));
            font.family = t[1].text;
            font.size = p.number(t[2], 1, 200);
            // Each font line resets the styles, so bold and italic must be repeated on every font
            // line that wants them.
            font.bold = font.italic = false;
            for (int i = 3; i < t.size(); ++i) {
                const QString flag = t[i].text.toLower();
                if (flag == QLatin1String("bold")) font.bold = true;
                else if (flag == QLatin1String("italic")) font.italic = true;
                else p.fail(QStringLiteral("style inconnu « %1 » (bold ou italic)").arg(t[i].text));
            }
        } else if (directive == QLatin1String("text")) {
            p.count(t, 4, QStringLiteral("text x y \"texte\" [align=...] [width=...]"));
            LayoutItem item;
            item.kind = LayoutItem::Kind::Text;
            item.from = {p.number(t[1], 0, kPageWidth), p.number(t[2], 0, kPageHeight)};
            if (!t[3].quoted) p.fail(QStringLiteral("texte entre guillemets attendu au lieu de « %1 »").arg(t[3].text));
            item.text = checkPlaceholders(t[3].text, knownFields, p);
            item.family = font.family;
            item.pointSize = font.size;
            item.bold = font.bold;
            item.italic = font.italic;
            parseOptions(t, 4, item, p);
            layout.items << item;
        } else if (directive == QLatin1String("line") || directive == QLatin1String("box")) {
            const bool box = directive == QLatin1String("box");
            p.count(t, 5, box ? QStringLiteral("box x y largeur hauteur [pen=...]") : QStringLiteral("line x1 y1 x2 y2 [pen=...]"));
            LayoutItem item;
            item.kind = box ? LayoutItem::Kind::Box : LayoutItem::Kind::Line;
            item.from = {p.number(t[1], 0, kPageWidth), p.number(t[2], 0, kPageHeight)};
            // For a box these are its width and height; for a line they are the second end point.
            // Both use the page bounds.
            item.to = {p.number(t[3], 0, kPageWidth), p.number(t[4], 0, kPageHeight)};
            parseOptions(t, 5, item, p);
            layout.items << item;
        } else {
            p.fail(QStringLiteral("instruction inconnue « %1 »").arg(t[0].text));
        }
    }
    // A file holding only blank or comment lines has no signature.
    if (!signed_)
        throw LayoutError(QStringLiteral("Le fichier de présentation « %1 » est vide.").arg(fileName));
    return layout;
}

StatementLayout loadStatementLayout(const QString &path, const QStringList &knownFields)
{
    const QString name = QFileInfo(path).fileName();
    // Existence is tested apart from reading so that a missing file and an unreadable one get
    // different messages; a folder fails the isFile test.
    if (!QFileInfo(path).exists())
        throw LayoutError(QStringLiteral("Le fichier de présentation du relevé « %1 » est introuvable dans le dossier "
                                         "du programme (%2).").arg(name, QFileInfo(path).absolutePath()));
    QFile f(path);
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly))
        throw LayoutError(QStringLiteral("Le fichier de présentation du relevé « %1 » ne peut pas être lu.").arg(name));
    // A layout is a few kilobytes; anything far larger is not one.
    const QByteArray bytes = f.read(1 << 20);
    // Bytes beyond the first mebibyte are not read, so a longer file is parsed cut short.
    return parseStatementLayout(QString::fromUtf8(bytes), knownFields, name);
}

QString fillPlaceholders(const QString &text, const std::function<QString(const QString &)> &value)
{
    QString out;
    int i = 0;
    // Each {name} becomes value(name). From an unclosed "{" on, the rest is copied as it is: "N°
    // {Numero}/{X" gives "N° 12/{X" when the lookup returns 12.
    while (i < text.size()) {
        const int open = int(text.indexOf(QLatin1Char('{'), i));
        const int close = open < 0 ? -1 : int(text.indexOf(QLatin1Char('}'), open));
        if (close < 0) {
            out += text.mid(i);
            break;
        }
        out += text.mid(i, open - i) + value(text.mid(open + 1, close - open - 1));
        i = close + 1;
    }
    return out;
}

void renderStatement(const StatementLayout &layout, const std::function<QString(const QString &)> &value,
                     QPainter &painter, QPagedPaintDevice &device)
{
    PagePlacement page(painter, device);
    const QSizeF paper = page.pageMm();
    for (const LayoutItem &item : layout.items) {
        if (item.kind == LayoutItem::Kind::Text) {
            // Without a width, the text may run to the right edge of the paper; its box always
            // runs down to the bottom.
            const double width = item.width > 0 ? item.width : paper.width() - item.from.x();
            const QRectF box(item.from, QSizeF(width, paper.height() - item.from.y()));
            // A long name or address in a column is drawn smaller rather than cut.
            page.text(box, fillPlaceholders(item.text, value),
                      PagePlacement::font(item.family, item.pointSize, item.bold, item.italic), item.align,
                      item.width > 0 ? kSmallestPointSize : 0);
        } else if (item.kind == LayoutItem::Kind::Line) {
            page.line(item.from, item.to, item.pen);
        } else {
            // The box's second pair is its size, not a corner.
            page.frame(QRectF(item.from, QSizeF(item.to.x(), item.to.y())), item.pen);
        }
    }
}

} // namespace kerbo
