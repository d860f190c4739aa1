#pragma once
// Independent readers of the workbooks we write: python3-xlrd (cells with their kinds and number
// formats) and LibreOffice headless (values as a spreadsheet shows them, and files saved by a
// real spreadsheet program). LibreOffice takes seconds to start: each test converts all its
// files in one run, and every run of this test program shares one user profile.
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace kerbo::test {

// A Python that has xlrd: Debian's, even when another python3 comes first on the path.
inline QString pythonWithXlrd()
{
    static const QString found = [] {
        for (const QString &candidate : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
            QProcess p;
            p.start(candidate, {QStringLiteral("-c"), QStringLiteral("import xlrd")});
            if (p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) return candidate;
        }
        return QString();
    }();
    return found;
}

struct XlrdCell {
    int type = 0;    // xlrd: 1 text, 2 number, 3 date, 4 boolean, 5 error
    QVariant value;  // text, number; for a date its serial
    QString date;    // a date as yyyy-mm-dd (time dropped)
    QString format;  // the number format xlrd sees
};

struct XlrdSheet {
    QString name;
    int visibility = 0;
    int rows = 0, columns = 0;
    QMap<QPair<int, int>, XlrdCell> cells; // (row, column) from 0 -> cell

    XlrdCell at(int row, int column) const { return cells.value({row, column}); }
};

// Every sheet of an .xls file as xlrd reads it with formatting_info=True; empty on failure,
// with `error` saying why.
inline QList<XlrdSheet> xlrdRead(const QString &path, QString *error)
{
    static const char *script = R"PY(
import json, sys, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
out = []
for s in book.sheets():
    cells = []
    for r in range(s.nrows):
        for c in range(s.ncols):
            cell = s.cell(r, c)
            if cell.ctype in (0, 6):
                continue
            xf = book.xf_list[cell.xf_index]
            fmt = book.format_map[xf.format_key].format_str
            date = ''
            if cell.ctype == 3:
                try:
                    y, m, d = xlrd.xldate_as_tuple(cell.value, book.datemode)[:3]
                    date = '%04d-%02d-%02d' % (y, m, d)
                except xlrd.xldate.XLDateError:
                    date = 'ambiguous'  # before March 1900
            cells.append([r, c, cell.ctype, cell.value, date, fmt])
    out.append({'name': s.name, 'visibility': s.visibility, 'rows': s.nrows, 'cols': s.ncols, 'cells': cells})
print(json.dumps(out))
)PY";
    QList<XlrdSheet> out;
    const QString python = pythonWithXlrd();
    if (python.isEmpty()) {
        *error = QStringLiteral("python3-xlrd is missing: run scripts/install-deps.sh");
        return out;
    }
    QProcess p;
    p.start(python, {QStringLiteral("-c"), QString::fromUtf8(script), path});
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        *error = QStringLiteral("xlrd failed: ") + QString::fromUtf8(p.readAllStandardError());
        return out;
    }
    const QJsonArray sheets = QJsonDocument::fromJson(p.readAllStandardOutput()).array();
    for (const QJsonValue &v : sheets) {
        const QJsonObject o = v.toObject();
        XlrdSheet s;
        s.name = o.value(QStringLiteral("name")).toString();
        s.visibility = o.value(QStringLiteral("visibility")).toInt();
        s.rows = o.value(QStringLiteral("rows")).toInt();
        s.columns = o.value(QStringLiteral("cols")).toInt();
        for (const QJsonValue &c : o.value(QStringLiteral("cells")).toArray()) {
            const QJsonArray a = c.toArray();
            s.cells.insert({a[0].toInt(), a[1].toInt()},
                           XlrdCell{a[2].toInt(), a[3].toVariant(), a[4].toString(), a[5].toString()});
        }
        out.append(s);
    }
    if (out.isEmpty()) *error = QStringLiteral("xlrd read no sheet");
    return out;
}

// What xlrd sees of a workbook's formatting (formatting_info=True), as JSON: "fonts" (every font:
// name, height, bold, italic, colour), "xfs" (how many cell formats), and per sheet "name", "merged" ranges, "widths" of columns,
// "heights" of rows and "cells", each "row,column,value,font,number format,background,alignment",
// the font and background taken from the cell's XF. `firstRows` limits the first sheet's rows.
inline QJsonObject xlrdFormatting(const QString &path, int firstRows, QString *error)
{
    static const char *script = R"PY(
import json, sys, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
limit = int(sys.argv[2])
fonts = ['%s,%d,%d,%d,%d' % (f.name, f.height, f.bold, f.italic, f.colour_index) for f in book.font_list]
sheets = []
for i, s in enumerate(book.sheets()):
    rows = s.nrows if i else min(s.nrows, limit)
    cells = []
    for r in range(rows):
        for c in range(s.row_len(r)):
            cell = s.cell(r, c)
            xf = book.xf_list[cell.xf_index]
            cells.append('%d,%d,%r,%s,%s,%d,%d' % (r, c, cell.value, fonts[xf.font_index], book.format_map[xf.format_key].format_str,
                                                   xf.background.pattern_colour_index, xf.alignment.hor_align))
    heights = ['%d:%d' % (r, s.rowinfo_map[r].height) for r in sorted(s.rowinfo_map) if i or r < limit]
    widths = ['%d:%d' % (c, s.colinfo_map[c].width) for c in sorted(s.colinfo_map)]
    sheets.append({'name': s.name, 'merged': [list(m) for m in s.merged_cells], 'widths': widths, 'heights': heights, 'cells': cells})
print(json.dumps({'fonts': fonts, 'xfs': len(book.xf_list), 'sheets': sheets}))
)PY";
    const QString python = pythonWithXlrd();
    if (python.isEmpty()) {
        *error = QStringLiteral("python3-xlrd is missing: run scripts/install-deps.sh");
        return {};
    }
    QProcess p;
    p.start(python, {QStringLiteral("-c"), QString::fromUtf8(script), path, QString::number(firstRows)});
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        *error = QStringLiteral("xlrd failed: ") + QString::fromUtf8(p.readAllStandardError());
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

inline QString officeProfileUrl()
{
    static QTemporaryDir profile;
    return QStringLiteral("file://") + profile.path();
}

// Runs LibreOffice once over `files` with one --convert-to target; false and `error` on failure.
inline bool officeConvert(const QStringList &files, const QString &target, const QString &outDir, QString *error)
{
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty()) {
        *error = QStringLiteral("soffice is missing: run scripts/install-deps.sh");
        return false;
    }
    QDir().mkpath(outDir);
    QProcess p;
    p.start(QStringLiteral("soffice"), QStringList{QStringLiteral("--headless"),
                                                   QStringLiteral("-env:UserInstallation=") + officeProfileUrl(),
                                                   QStringLiteral("--convert-to"), target, QStringLiteral("--outdir"), outDir} +
                                           files);
    if (!p.waitForFinished(300000) || p.exitCode() != 0) {
        *error = QStringLiteral("soffice failed: ") + QString::fromLocal8Bit(p.readAllStandardError());
        return false;
    }
    return true;
}

// Every sheet of each file as LibreOffice shows it (cells as shown, in CSV, UTF-8):
// "base-Sheet" -> lines.
inline QHash<QString, QStringList> officeCsv(const QStringList &files, const QString &outDir, QString *error)
{
    QHash<QString, QStringList> out;
    if (!officeConvert(files, QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,false,false,-1"),
                       outDir, error))
        return out;
    for (const QFileInfo &f : QDir(outDir).entryInfoList({QStringLiteral("*.csv")}, QDir::Files)) {
        QFile file(f.filePath());
        if (!file.open(QIODevice::ReadOnly)) continue;
        QString text = QString::fromUtf8(file.readAll());
        text.remove(QLatin1Char('\r'));
        QStringList lines = text.split(QLatin1Char('\n'));
        while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
        out.insert(f.completeBaseName(), lines);
    }
    if (out.isEmpty()) *error = QStringLiteral("LibreOffice wrote no CSV");
    return out;
}

// LibreOffice opens `files` and saves them as Excel 97 workbooks in `outDir`.
inline bool officeSaveAsXls(const QStringList &files, const QString &outDir, QString *error)
{
    return officeConvert(files, QStringLiteral("xls:MS Excel 97"), outDir, error);
}

} // namespace kerbo::test
