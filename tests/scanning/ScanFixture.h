#pragma once
// SANE's test backend as the scanner: a configuration folder of the test's own whose dll.conf
// names only `test` (Debian's comments it out), and scanimage run on the same settings as an
// independent reader of the device.
#include "scanning/Scanner.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace kerbo::test {

// Must run before SANE is first used in the process: SANE reads the folder once.
inline void useSaneTestBackend()
{
    static QTemporaryDir *config = [] {
        auto *dir = new QTemporaryDir;
        QFile dll(dir->filePath(QStringLiteral("dll.conf")));
        if (dll.open(QIODevice::WriteOnly)) dll.write("test\n");
        dll.close();
        // No trailing colon: the system's folders are not searched, so no real scanner answers.
        qputenv("SANE_CONFIG_DIR", dir->path().toLocal8Bit());
        return dir;
    }();
    (void)config;
}

// The settings as scanimage options ("--depth=16"), after the colour mode and resolution the
// program sets first.
inline QStringList scanimageArguments(const QString &device, const QList<scan::Setting> &settings)
{
    QStringList args{QStringLiteral("--device-name=") + device, QStringLiteral("--format=pnm"),
                     QStringLiteral("--mode=Color"), QStringLiteral("--resolution=150")};
    for (const scan::Setting &s : settings) {
        const QString value = s.value.typeId() == QMetaType::Bool ? (s.value.toBool() ? QStringLiteral("yes") : QStringLiteral("no"))
                                                                   : s.value.toString();
        args << QStringLiteral("--") + QString::fromLatin1(s.option) + QLatin1Char('=') + value;
    }
    return args;
}

// scanimage writes padded lines whole under a header giving the pixels only: an 8-bit grey
// or colour file longer than its header says is cut into its lines evenly, and each line
// stripped of its padding.
inline QByteArray withoutPadding(const QByteArray &pnm)
{
    const QList<QByteArray> parts = pnm.split('\n');
    if (parts.size() < 5 || (parts[0] != "P5" && parts[0] != "P6") || parts[3] != "255") return pnm;
    const QList<QByteArray> size = parts[2].split(' ');
    const qsizetype width = size.value(0).toInt(), height = size.value(1).toInt();
    const qsizetype header = parts[0].size() + parts[1].size() + parts[2].size() + parts[3].size() + 4;
    const QByteArray data = pnm.mid(header);
    const qsizetype line = width * (parts[0] == "P6" ? 3 : 1);
    if (height <= 0 || data.size() <= line * height || data.size() % height) return pnm;
    const qsizetype padded = data.size() / height;
    QByteArray out = pnm.left(header);
    for (qsizetype y = 0; y < height; ++y) out += data.mid(y * padded, line);
    return out;
}

// The page scanimage reads with the same settings, or a null picture (with the reason logged).
inline QImage scanimagePage(const QString &device, const QList<scan::Setting> &settings)
{
    QProcess p;
    p.start(QStringLiteral("scanimage"), scanimageArguments(device, settings));
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        qWarning() << "scanimage:" << p.readAllStandardError();
        return {};
    }
    return QImage::fromData(withoutPadding(p.readAllStandardOutput()), "PNM");
}

// Largest difference of one colour channel between two pictures of the same size; 256 when the
// sizes differ.
inline int largestDifference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size() || a.isNull()) return 256;
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    int worst = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            worst = qMax(worst, qAbs(qRed(p[col]) - qRed(q[col])));
            worst = qMax(worst, qAbs(qGreen(p[col]) - qGreen(q[col])));
            worst = qMax(worst, qAbs(qBlue(p[col]) - qBlue(q[col])));
        }
    }
    return worst;
}

// What identify reads of a picture: "JPEG 472 590 80" (format, width, height, quality).
inline QString identify(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%m %w %h %Q"), path});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

} // namespace kerbo::test
