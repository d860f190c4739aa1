// Reads rich text from any writer (WordPad, Word, LibreOffice, this program). What is not
// understood is skipped and the text kept. The group stack lives on the heap with a bounded depth
// and every input byte is looked at a fixed number of times, so hostile input cannot exhaust the
// call stack or make the reading slow.
#include "Rtf.h"
#include "RtfCommon.h"

#include <QColor>
#include <QHash>
#include <QMarginsF>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QVariant>
#include <vector>

namespace kerbo::rtf {
namespace {

enum class Dest : unsigned char { Text, Skip, FontTable, ColourTable };

struct Chars {
    int font = -1, halfPoints = 24, colour = 0;
    bool bold = false, italic = false, underline = false;
    bool operator==(const Chars &) const = default;
};

struct Para {
    int li = 0, ri = 0, fi = 0;
    Qt::Alignment align = Qt::AlignLeft;
    bool bullet = false;
};

struct State {
    Dest dest = Dest::Text;
    bool lowFont = true; // \f names the font of plain ANSI text, not of \hich or \dbch text
    int uc = 1;
    Chars chars;
    Para para;
};

// Beyond this depth groups are only counted: their text still reads with the deepest state kept.
constexpr int kMaxDepth = 1024;
constexpr int kListRun = 64;

class Reader {
public:
    Reader(const QByteArray &in, QTextDocument &doc) : in_(in), doc_(doc), cursor_(&doc) {}

    void run()
    {
        // One edit block: without it every insertion lays its whole paragraph out again, and a
        // paragraph of many short runs costs the square of its length.
        cursor_.beginEditBlock();
        stack_.reserve(64);
        stack_.push_back(State{});
        const char *p = in_.constData();
        const qsizetype n = in_.size();
        qsizetype i = 0;
        while (i < n) {
            const unsigned char c = uchar(p[i]);
            if (c == '{') {
                ++i;
                skip_ = 0;
                if (int(stack_.size()) >= kMaxDepth) ++overflow_;
                else stack_.push_back(stack_.back());
                ignorable_ = false;
                continue;
            }
            if (c == '}') {
                ++i;
                skip_ = 0;
                // The document's own group is never left: its last paragraph still needs its
                // properties at the end, and text after a stray brace reads on with them.
                if (overflow_) --overflow_;
                else if (stack_.size() > 2) popGroup();
                ignorable_ = false;
                continue;
            }
            if (c == '\\') {
                i = control(p, n, i + 1);
                continue;
            }
            ++i;
            if (c == '\r' || c == '\n') continue;
            if (c == '\t') {
                character(u'\t');
                continue;
            }
            if (c < 0x20) continue;
            character(fromCp1252(c));
        }
        finish();
        cursor_.endEditBlock();
    }

private:
    State &st() { return stack_.back(); }

    void popGroup()
    {
        const Dest was = st().dest;
        stack_.pop_back();
        if (was == Dest::FontTable && st().dest != Dest::FontTable) defining_ = -1;
    }

    // One character of the current destination; \uN's fallback characters are dropped here.
    void character(char16_t u)
    {
        if (skip_ > 0) {
            --skip_;
            return;
        }
        // Characters that would make blocks or frames of their own, or that no text shows.
        if ((u < 0x20 && u != u'\t') || u == 0xFFFC || u == 0xFDD0 || u == 0xFDD1) return;
        if (u == 0x2029) u = 0x2028;
        State &s = st();
        switch (s.dest) {
        case Dest::Text:
            if (!(s.chars == runChars_)) {
                flush();
                runChars_ = s.chars;
            }
            run_.append(QChar(u));
            break;
        case Dest::FontTable:
            if (u == ';') defining_ = -1;
            else if (defining_ >= 0 && fontNames_[defining_].size() < 256) fontNames_[defining_].append(QChar(u));
            break;
        case Dest::ColourTable:
            if (u == ';') {
                colours_.append(colourSet_ ? QColor(red_, green_, blue_) : QColor());
                red_ = green_ = blue_ = 0;
                colourSet_ = false;
            }
            break;
        case Dest::Skip:
            break;
        }
    }

    qsizetype control(const char *p, qsizetype n, qsizetype i)
    {
        if (i >= n) return i;
        const unsigned char c = uchar(p[i]);
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter) {
            ++i;
            switch (c) {
            case '\\': case '{': case '}': character(c); break;
            case '~': character(0x00A0); break;
            case '_': character(0x2011); break;
            case '*': ignorable_ = true; return i;
            case '\r': case '\n': if (st().dest == Dest::Text) paragraphEnd(); break;
            case '\'': {
                int v = 0, digits = 0;
                while (digits < 2 && i < n) {
                    const int h = hexValue(uchar(p[i]));
                    if (h < 0) break;
                    v = v * 16 + h;
                    ++i;
                    ++digits;
                }
                if (digits == 2) character(fromCp1252(uchar(v)));
                break;
            }
            default: break; // \- \| \: and the like have no text
            }
            ignorable_ = false;
            return i;
        }
        const qsizetype start = i;
        while (i < n && ((p[i] >= 'a' && p[i] <= 'z') || (p[i] >= 'A' && p[i] <= 'Z'))) ++i;
        const QByteArrayView word(p + start, i - start);
        bool hasParam = false, negative = false;
        qint64 param = 0;
        if (i < n && p[i] == '-') {
            negative = true;
            ++i;
        }
        while (i < n && p[i] >= '0' && p[i] <= '9') {
            if (param < 100000000) param = param * 10 + (p[i] - '0');
            hasParam = true;
            ++i;
        }
        if (negative) param = -param;
        if (i < n && p[i] == ' ') ++i;
        if (word == "bin") {
            // Raw bytes follow: skipped whole, never parsed.
            const qint64 len = hasParam && param > 0 ? param : 0;
            return i + qsizetype(qMin<qint64>(len, n - i));
        }
        keyword(word, hasParam, int(param));
        return i;
    }

    static int hexValue(unsigned char c)
    {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    void keyword(QByteArrayView w, bool hasParam, int param)
    {
        const bool ignorable = ignorable_;
        ignorable_ = false;
        State &s = st();
        if (s.dest == Dest::Skip) return;
        // Destinations first: they decide what the rest of the group is.
        if (w == "fonttbl") { s.dest = Dest::FontTable; return; }
        if (w == "colortbl") { s.dest = Dest::ColourTable; return; }
        if (w == "pn") {
            // The bullet belongs to the paragraph around this group, not to the group itself.
            (overflow_ == 0 && stack_.size() >= 2 ? stack_[stack_.size() - 2] : s).para.bullet = true;
            s.dest = Dest::Skip;
            return;
        }
        if (w == "pntext" || w == "listtext" || w == "stylesheet" || w == "info" || w == "pict" ||
            w == "header" || w == "footer" || w == "headerl" || w == "headerr" || w == "headerf" ||
            w == "footerl" || w == "footerr" || w == "footerf" || w == "footnote" || w == "object" ||
            w == "fldinst" || w == "listtable" || w == "listoverridetable" || w == "revtbl" ||
            w == "rsidtbl" || w == "filetbl" || w == "annotation" || w == "xe" || w == "tc" ||
            w == "nonshppict" || w == "themedata" || w == "colorschememapping" || w == "datastore" ||
            w == "latentstyles" || w == "generator" || w == "pgdsctbl" || w == "template" ||
            w == "shp" || w == "shpinst" || w == "sp") {
            s.dest = Dest::Skip;
            return;
        }
        if (w == "fldrslt") return; // the shown text of a field is plain text
        if (ignorable) {
            s.dest = Dest::Skip;
            return;
        }
        if (skip_ > 0) { // a control word stands for one fallback character of \uN
            --skip_;
            return;
        }
        if (s.dest == Dest::FontTable) {
            if (w == "f" && hasParam && param >= 0 && param < 100000) {
                defining_ = fontSlot(param);
            }
            return;
        }
        if (s.dest == Dest::ColourTable) {
            const int v = qBound(0, param, 255);
            if (w == "red") { red_ = v; colourSet_ = true; }
            else if (w == "green") { green_ = v; colourSet_ = true; }
            else if (w == "blue") { blue_ = v; colourSet_ = true; }
            return;
        }
        // Text destination.
        if (w == "par" || w == "sect" || w == "page" || w == "row") { paragraphEnd(); return; }
        if (w == "line") { character(0x2028); return; }
        if (w == "tab" || w == "cell") { character(u'\t'); return; }
        if (w == "u" && hasParam) {
            character(char16_t(param < 0 ? param + 65536 : param));
            skip_ = st().uc;
            return;
        }
        if (w == "uc") { s.uc = qBound(0, param, 10); return; }
        Chars &c = s.chars;
        const bool on = !hasParam || param != 0;
        if (w == "plain") { c = Chars{}; c.font = defaultFont_; return; }
        if (w == "f") { if (s.lowFont && hasParam) c.font = param; return; }
        if (w == "loch") { s.lowFont = true; return; }
        if (w == "hich" || w == "dbch") { s.lowFont = false; return; }
        if (w == "fs") { if (hasParam && param > 0 && param < 3277) c.halfPoints = param; return; }
        if (w == "b") { c.bold = on; return; }
        if (w == "i") { c.italic = on; return; }
        if (w == "ulnone") { c.underline = false; return; }
        if (w.size() >= 2 && w.at(0) == 'u' && w.at(1) == 'l' && w != "ulc") { c.underline = on; return; }
        if (w == "cf") { c.colour = hasParam ? param : 0; return; }
        Para &pa = s.para;
        if (w == "pard") { pa = Para{}; return; }
        if (w == "li") { pa.li = param; return; }
        if (w == "ri") { pa.ri = param; return; }
        if (w == "fi") { pa.fi = param; return; }
        if (w == "ql") { pa.align = Qt::AlignLeft; return; }
        if (w == "qc") { pa.align = Qt::AlignHCenter; return; }
        if (w == "qr") { pa.align = Qt::AlignRight; return; }
        if (w == "qj") { pa.align = Qt::AlignJustify; return; }
        if (w == "ls" || w == "pnlvlblt") { pa.bullet = true; return; }
        if (w == "deff") { defaultFont_ = param; return; }
        if (w == "margl") { margins_.setLeft(param / 20.0); hasMargins_ = true; return; }
        if (w == "margr") { margins_.setRight(param / 20.0); hasMargins_ = true; return; }
        if (w == "margt") { margins_.setTop(param / 20.0); hasMargins_ = true; return; }
        if (w == "margb") { margins_.setBottom(param / 20.0); hasMargins_ = true; return; }
        if (w == "emdash") { character(0x2014); return; }
        if (w == "endash") { character(0x2013); return; }
        if (w == "bullet") { character(0x2022); return; }
        if (w == "lquote") { character(0x2018); return; }
        if (w == "rquote") { character(0x2019); return; }
        if (w == "ldblquote") { character(0x201C); return; }
        if (w == "rdblquote") { character(0x201D); return; }
        if (w == "emspace" || w == "enspace" || w == "qmspace") { character(u' '); return; }
    }

    int fontSlot(int number)
    {
        auto it = fontSlots_.constFind(number);
        if (it != fontSlots_.cend()) return *it;
        if (fontNames_.size() >= 4096) return -1;
        fontNames_.append(QString());
        fontSlots_.insert(number, int(fontNames_.size()) - 1);
        return int(fontNames_.size()) - 1;
    }

    QTextCharFormat format(const Chars &c)
    {
        QTextCharFormat f;
        const int font = c.font >= 0 ? c.font : defaultFont_;
        const int slot = fontSlots_.value(font, -1);
        if (slot >= 0) {
            const QString name = fontNames_.at(slot).trimmed();
            if (!name.isEmpty()) f.setFontFamilies(QStringList{name});
        }
        f.setFontPointSize(c.halfPoints / 2.0);
        f.setFontWeight(c.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(c.italic);
        f.setFontUnderline(c.underline);
        if (c.colour > 0 && c.colour < colours_.size() && colours_.at(c.colour).isValid())
            f.setForeground(colours_.at(c.colour));
        return f;
    }

    void openBlock()
    {
        if (!blockPending_) return;
        cursor_.insertBlock();
        blockPending_ = false;
    }

    void flush()
    {
        if (run_.isEmpty()) return;
        openBlock();
        cursor_.insertText(run_, format(runChars_));
        run_.clear();
        blockText_ = true;
    }

    void paragraphEnd()
    {
        flush();
        openBlock();
        closeBlock(st().para);
        blockPending_ = true;
        blockText_ = false;
    }

    void closeBlock(const Para &pa)
    {
        QTextBlockFormat bf;
        bf.setAlignment(pa.align);
        bf.setLeftMargin(pa.li / 20.0);
        bf.setRightMargin(pa.ri / 20.0);
        bf.setTextIndent(pa.fi / 20.0);
        cursor_.setBlockFormat(bf);
        if (!blockText_) cursor_.setBlockCharFormat(format(st().chars));
        // A new block starts in its predecessor's list: membership is set here, not inherited.
        const QTextBlock block = cursor_.block();
        QTextList *in = block.textList();
        if (in && (!pa.bullet || in != list_)) {
            in->remove(block);
            in = nullptr;
        }
        // Each block joining a list touches every block already in it: a run of bullets is cut
        // into lists of kListRun, which look the same, so that hostile input stays linear.
        if (!pa.bullet) {
            list_ = nullptr;
            return;
        }
        if (list_ && list_->count() - (in ? 1 : 0) >= kListRun) {
            if (in) in->remove(block);
            in = nullptr;
            list_ = nullptr;
        }
        if (!list_) list_ = cursor_.createList(QTextListFormat::ListDisc);
        else if (!in) list_->add(block);
    }

    void finish()
    {
        flush();
        // Text after the last paragraph mark makes a paragraph of its own; an empty one does not.
        if (!blockPending_) closeBlock(st().para);
        if (hasMargins_) doc_.setProperty(MarginsProperty, QVariant::fromValue(margins_));
    }

    const QByteArray &in_;
    QTextDocument &doc_;
    QTextCursor cursor_;
    std::vector<State> stack_;
    int overflow_ = 0;
    bool ignorable_ = false;
    int skip_ = 0;
    QString run_;
    Chars runChars_;
    bool blockPending_ = false;
    bool blockText_ = false;
    QTextList *list_ = nullptr;
    int defaultFont_ = 0;
    QStringList fontNames_;
    QHash<int, int> fontSlots_;
    int defining_ = -1;
    QList<QColor> colours_;
    int red_ = 0, green_ = 0, blue_ = 0;
    bool colourSet_ = false;
    QMarginsF margins_;
    bool hasMargins_ = false;
};

bool looksLikeRtf(const QByteArray &bytes)
{
    qsizetype i = 0;
    if (bytes.startsWith("\xEF\xBB\xBF")) i = 3;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\r' || bytes[i] == '\n' || bytes[i] == '\t')) ++i;
    return QByteArrayView(bytes).sliced(i).startsWith("{\\rtf");
}

} // namespace

bool read(const QByteArray &bytes, QTextDocument &doc)
{
    if (!looksLikeRtf(bytes)) return false;
    const bool undo = doc.isUndoRedoEnabled();
    doc.setUndoRedoEnabled(false);
    doc.clear();
    doc.setProperty(MarginsProperty, QVariant());
    Reader(bytes, doc).run();
    doc.setUndoRedoEnabled(undo);
    return true;
}

} // namespace kerbo::rtf
