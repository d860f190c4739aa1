#include "ProductAlert.h"

#include "common/Cp1252.h"
#include "common/Locale.h"
#include "workspace/Workspace.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace kerbo {

namespace alert {

namespace {
QString oneLine(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}
} // namespace

QStringList dayChoices()
{
    QStringList out;
    for (int d = 0; d <= kMaxDaysBefore; ++d) out << QString::number(d);
    return out;
}

QStringList messageLines(const QDate &alertDate, int daysBefore, const QString &shops, const QString &product)
{
    // On the day itself the companion has no count to give, so the line carries the date.
    const QString when = daysBefore != 0 ? QStringLiteral("Dans %1 jour(s) à ").arg(daysBefore)
                                         : QStringLiteral("Aujourd'hui ") + formatDate(alertDate) + QStringLiteral(" à ");
    return {oneLine(when + shops), oneLine(product)};
}

QDate alertDate(const QDate &date, int daysBefore)
{
    return date.addDays(-daysBefore);
}

QString fileName(const QDate &alertDate)
{
    return alertDate.toString(QStringLiteral("ddMMyyyy")) + QStringLiteral(".txt");
}

bool appendLines(const QString &path, const QStringList &lines, QString *error)
{
    auto fail = [error](const QString &reason) {
        if (error) *error = reason;
        return false;
    };
    QByteArray bytes;
    QFile existing(path);
    if (QFileInfo::exists(path)) {
        if (QFileInfo(path).isDir()) return fail(QStringLiteral("Is a directory"));
        if (!existing.open(QIODevice::ReadOnly)) return fail(existing.errorString());
        bytes = existing.readAll();
        if (existing.error() != QFileDevice::NoError) return fail(existing.errorString());
        existing.close();
        if (!bytes.isEmpty() && !bytes.endsWith('\n')) bytes += "\r\n";
    }
    for (const QString &line : lines) bytes += cp1252::encode(oneLine(line)) + "\r\n";
    // The whole file is written aside and put in place at once: the companion never reads half
    // an alert, and a full disk leaves the earlier alerts as they were.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return fail(out.errorString());
    if (out.write(bytes) != bytes.size()) {
        const QString reason = out.errorString();
        out.cancelWriting();
        return fail(reason);
    }
    if (!out.commit()) return fail(out.errorString());
    return true;
}

} // namespace alert

ProductAlert::ProductAlert(Workspace &ws) : m_ws(ws) {}

void ProductAlert::reset()
{
    m_date = m_ws.services().clock.today();
    m_daysBefore = 0;
    m_product.clear();
    m_shops.clear();
    Table &produits = m_ws.produits();
    // A closed table, an empty one or an engine error leaves the boxes empty.
    try {
        m_product = produits.text(QStringLiteral("NomProduit"));
    } catch (const StoreError &) {
    }
    try {
        m_shops = produits.text(QStringLiteral("Enseigne"));
    } catch (const StoreError &) {
    }
}

QString ProductAlert::filePath() const
{
    return m_ws.path(alert::fileName(alertDate()));
}

bool ProductAlert::valider(QString *error) const
{
    if (!alertDate().isValid()) {
        if (error) *error = QStringLiteral("invalid date");
        return false;
    }
    return alert::appendLines(filePath(), lines(), error);
}

} // namespace kerbo
