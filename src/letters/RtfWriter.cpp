// Writes the subset of rich text the letter editor can set, in the form WordPad writes it, so that
// every word processor reads it back and so that reading and writing again gives the same bytes.
#include "Rtf.h"
#include "RtfCommon.h"

#include <QColor>
#include <QHash>
#include <QMarginsF>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextList>
#include <QVariant>
#include <cmath>

namespace kerbo::rtf {
namespace {

// The first family named in the format wins; a format with no family, or an empty first name,
// falls back to the document's default font, so every run maps to some font-table entry.
QString familyOf(const QTextCharFormat &f, const QTextDocument &doc)
{
    const QStringList families = f.fontFamilies().toStringList();
    if (!families.isEmpty() && !families.first().isEmpty()) return families.first();
    return doc.defaultFont().family();
}

// RTF sizes are in half points: 10.5 pt gives 21 and 12 pt gives 24. An unset size (zero or less)
// falls back to the document's default font, then to 12 pt.
int halfPointsOf(const QTextCharFormat &f, const QTextDocument &doc)
{
    qreal pt = f.fontPointSize();
    if (pt <= 0) pt = doc.defaultFont().pointSizeF();
    if (pt <= 0) pt = 12;
    return int(std::lround(pt * 2));
}

// One point is 20 twips, rounded: 2.5 pt gives 50 and 72 pt gives 1440.
int twips(qreal points) { return int(std::lround(points * 20)); }

// Makes one pass to number fonts and colours, then a second that writes header, tables and
// paragraphs into out_; a Writer is used once, through run().
class Writer {
public:
    explicit Writer(const QTextDocument &doc) : doc_(doc) {}

    QByteArray run()
    {
        // The tables must be complete first, because both are written ahead of the text that
        // refers to them.
        collectTables();
        out_.reserve(doc_.characterCount() * 2 + 512);
        out_ += "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1036{\\fonttbl";
        for (int i = 0; i < fonts_.size(); ++i) {
            out_ += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset0 ";
            // The space after \fcharset0 already ends the control word, so the family name follows
            // without another.
            needSpace_ = false;
            text(fonts_.at(i));
            out_ += ";}";
        }
        // The symbol entry comes after the collected families and only when some paragraph is in a
        // list; its index is fonts_.size(), so it never takes a family's number.
        if (bullets_) out_ += "{\\f" + QByteArray::number(symbolFont()) + "\\fnil\\fcharset2 Symbol;}";
        out_ += "}\r\n";
        if (!colours_.isEmpty()) {
            // Entry 0 is left empty: colourIndex gives 0 to text with no colour of its own and
            // numbers real colours from 1.
            out_ += "{\\colortbl ;";
            for (const QRgb c : colours_)
                out_ += "\\red" + QByteArray::number(qRed(c)) + "\\green" + QByteArray::number(qGreen(c)) +
                        "\\blue" + QByteArray::number(qBlue(c)) + ';';
            out_ += "}\r\n";
        }
        const QVariant margins = doc_.property(MarginsProperty);
        // Page size and margins are written only when the document carries the margins property;
        // the paper size is fixed and each margin goes through twips.
        if (margins.canConvert<QMarginsF>() && margins.isValid()) {
            const QMarginsF m = margins.value<QMarginsF>();
            out_ += "\\paperw11906\\paperh16838\\margl" + QByteArray::number(twips(m.left())) + "\\margr" +
                    QByteArray::number(twips(m.right())) + "\\margt" + QByteArray::number(twips(m.top())) +
                    "\\margb" + QByteArray::number(twips(m.bottom())) + "\r\n";
        }
        out_ += "\\viewkind4\\uc1";
        // Forces a space before any plain character that follows the header's last control word.
        needSpace_ = true;
        for (QTextBlock b = doc_.begin(); b.isValid(); b = b.next()) paragraph(b);
        out_ += "}\r\n";
        return out_;
    }

private:
    struct Chars {
        // -1 matches no real value, so a fresh Chars makes the first setChars write every control
        // word; cur_ then keeps what the output last set, across paragraph ends, so later runs
        // write only what changed.
        int font = -1, halfPoints = -1, colour = -1;
        int bold = -1, italic = -1, underline = -1;
    };

    int symbolFont() const { return int(fonts_.size()); }

    // Returns the family's existing number or appends it; numbers follow first use, so the same
    // document always gives the same table.
    int fontIndex(const QTextCharFormat &f)
    {
        const QString family = familyOf(f, doc_);
        auto it = fontIndex_.constFind(family);
        if (it != fontIndex_.cend()) return *it;
        fonts_.append(family);
        fontIndex_.insert(family, int(fonts_.size()) - 1);
        return int(fonts_.size()) - 1;
    }

    int colourIndex(const QTextCharFormat &f)
    {
        // 0 is the empty first entry of the colour table.
        if (!f.hasProperty(QTextFormat::ForegroundBrush)) return 0;
        // Alpha is forced opaque so colours differing only in alpha share one key and one entry.
        const QRgb c = f.foreground().color().rgb() | 0xff000000u;
        auto it = colourIndex_.constFind(c);
        if (it != colourIndex_.cend()) return *it;
        colours_.append(c);
        // Stores size() after appending, so the first colour gets 1, above the table's empty entry
        // 0.
        colourIndex_.insert(c, int(colours_.size()));
        return int(colours_.size());
    }

    // Fonts and colours are numbered in order of first use, which makes the output depend only on
    // what the document shows.
    void collectTables()
    {
        for (QTextBlock b = doc_.begin(); b.isValid(); b = b.next()) {
            if (b.textList()) bullets_ = true;
            if (b.length() <= 1) {
                fontIndex(b.charFormat());
                colourIndex(b.charFormat());
            }
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextFragment frag = it.fragment();
                if (!frag.isValid()) continue;
                fontIndex(frag.charFormat());
                colourIndex(frag.charFormat());
            }
        }
        // Makes sure the table has an entry 0 for \deff0 to name.
        if (fonts_.isEmpty()) fontIndex(QTextCharFormat());
    }

    // Every control word ends with needSpace_ set, so plain() puts the delimiting space before
    // text that would otherwise read as part of the word or its number.
    void word(const char *w, int value)
    {
        out_ += w;
        out_ += QByteArray::number(value);
        needSpace_ = true;
    }
    void word(const char *w)
    {
        out_ += w;
        needSpace_ = true;
    }

    void setChars(const QTextCharFormat &f)
    {
        Chars c;
        c.font = fontIndex(f);
        c.colour = colourIndex(f);
        c.halfPoints = halfPointsOf(f, doc_);
        c.bold = f.fontWeight() >= QFont::DemiBold ? 1 : 0;
        c.italic = f.fontItalic() ? 1 : 0;
        c.underline = f.fontUnderline() ? 1 : 0;
        // Only differences from cur_ are written: going from a bold 12 pt run to a plain 12 pt run
        // writes only \b0.
        if (c.font != cur_.font) word("\\f", c.font);
        if (c.colour != cur_.colour) word("\\cf", c.colour);
        if (c.halfPoints != cur_.halfPoints) word("\\fs", c.halfPoints);
        if (c.bold != cur_.bold) word(c.bold ? "\\b" : "\\b0");
        if (c.italic != cur_.italic) word(c.italic ? "\\i" : "\\i0");
        if (c.underline != cur_.underline) word(c.underline ? "\\ul" : "\\ulnone");
        cur_ = c;
    }

    void paragraph(const QTextBlock &b)
    {
        const QTextBlockFormat f = b.blockFormat();
        // \pard resets paragraph properties, so alignment, indents and the list marker are written
        // again for every paragraph; left alignment is the reset value and gets no word.
        word("\\pard");
        const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
        if (a & Qt::AlignJustify) word("\\qj");
        else if (a & Qt::AlignHCenter) word("\\qc");
        else if (a & (Qt::AlignRight | Qt::AlignTrailing)) word("\\qr");
        // Zero twips writes nothing; a negative value, such as a hanging first line, is written as
        // it is.
        if (const int li = twips(f.leftMargin())) word("\\li", li);
        if (const int ri = twips(f.rightMargin())) word("\\ri", ri);
        if (const int fi = twips(f.textIndent())) word("\\fi", fi);
        if (b.textList()) {
            const QByteArray sym = QByteArray::number(symbolFont());
            // The \pntext group carries the marker as plain text for readers that ignore the \pn
            // destination; both draw the same character from the symbol entry.
            out_ += "{\\pntext\\f" + sym + "\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf" + sym + "\\pnindent0{\\pntxtb\\'b7}}";
            // The group ends with a brace, so text that follows needs no delimiting space.
            needSpace_ = false;
        }
        // An empty paragraph has no fragments; its block format still sets the characters before
        // \par, matching what collectTables counted.
        if (b.length() <= 1) setChars(b.charFormat());
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.isValid()) continue;
            setChars(frag.charFormat());
            text(frag.text());
        }
        // Paragraph end with CRLF; needSpace_ is cleared because the line break already delimits.
        out_ += "\\par\r\n";
        needSpace_ = false;
    }

    void plain(char c)
    {
        // A space only when the last thing written was a control word.
        if (needSpace_) out_ += ' ';
        needSpace_ = false;
        out_ += c;
    }

    void text(const QString &s)
    {
        static const char hex[] = "0123456789abcdef";
        for (const QChar ch : s) {
            const char16_t u = ch.unicode();
            // The three RTF special characters are escaped with a backslash, and an escape needs
            // no delimiter after it.
            if (u == '\\' || u == '{' || u == '}') {
                out_ += '\\';
                out_ += char(u);
                needSpace_ = false;
            } else if (u == '\t') {
                word("\\tab");
            } else if (u == 0x2028 || u == '\n') {
                word("\\line");
            } else if (u >= 0x20 && u < 0x7f) {
                plain(char(u));
            } else if (u < 0x20 || u == QChar::ObjectReplacementCharacter || u == 0x2029) {
                continue; // no text of its own
            } else if (const int b = toCp1252(u); b >= 0) {
                out_ += "\\'";
                out_ += hex[b >> 4];
                out_ += hex[b & 15];
                needSpace_ = false;
            } else {
                out_ += "\\u" + QByteArray::number(int(qint16(u))) + '?';
                needSpace_ = false;
            }
        }
    }

    const QTextDocument &doc_;
    QByteArray out_;
    QStringList fonts_;
    QHash<QString, int> fontIndex_;
    QList<QRgb> colours_;
    QHash<QRgb, int> colourIndex_;
    bool bullets_ = false;
    bool needSpace_ = false;
    Chars cur_;
};

} // namespace

// Each call builds a fresh Writer, so nothing carries over between documents.
QByteArray write(const QTextDocument &doc) { return Writer(doc).run(); }

} // namespace kerbo::rtf
