#include "ProductAlert.h"

#include "common/Locale.h"
#include "store/Fields.h"
#include "workspace/Workspace.h"

namespace kerbo {

namespace alert {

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
        m_product = produits.text(field::ProductName);
    } catch (const StoreError &) {
        // the product box stays empty
    }
    try {
        m_shops = produits.text(field::Shops);
    } catch (const StoreError &) {
        // the shops box stays empty
    }
}

QString ProductAlert::filePath() const
{
    return m_ws.path(alert::fileName(alertDate()));
}

bool ProductAlert::validate(QString *error) const
{
    if (!alertDate().isValid()) {
        if (error) *error = QStringLiteral("invalid date");
        return false;
    }
    return alert::appendLines(filePath(), lines(), error);
}

} // namespace kerbo
