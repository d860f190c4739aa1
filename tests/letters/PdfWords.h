#pragma once
// The words of a printed PDF with their places, read back by poppler's pdftotext.
#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <QString>

namespace kerbo::test {

struct Word {
    QString text;
    int page = 0;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

// Every word of the PDF with its page and its box in points, and the page sizes.
inline QList<Word> pdfWords(const QString &pdf, QList<QSizeF> *pages = nullptr)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000)) return {};
    static const QRegularExpression item(QStringLiteral(
        R"re(<page width="([\d.]+)" height="([\d.]+)">|<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    QList<Word> out;
    int page = 0;
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    for (auto it = item.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (!m.captured(1).isEmpty()) {
            ++page;
            if (pages) *pages << QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
            continue;
        }
        out << Word{m.captured(7), page, m.captured(3).toDouble(), m.captured(4).toDouble(), m.captured(5).toDouble(),
                    m.captured(6).toDouble()};
    }
    return out;
}

inline Word findWord(const QList<Word> &words, const QString &text)
{
    for (const Word &w : words)
        if (w.text == text) return w;
    return {};
}

} // namespace kerbo::test
