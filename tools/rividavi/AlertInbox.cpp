/*
 * Tracks which alerts in a working folder's daily files have been shown. pending loads the state
 * file, reads each day's file from the resume day to today and returns the alerts past each day's
 * count. markShown advances those counts in order, and save writes the next resume day with the
 * counts still worth keeping. pending must come before markShown and save, because save takes its
 * resume day from the totals that pending records.
 */
#include "AlertInbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace kerbo::companion {

namespace {
// The state is read up to one byte past this limit, so a larger file shows up as too big without
// being read whole.
constexpr qint64 kMaxStateSize = 64 * 1024;
const QString kIso = QStringLiteral("yyyy-MM-dd");
} // namespace

AlertInbox::AlertInbox(QString folder, QDate today) : m_folder(std::move(folder)), m_today(today) {}

bool AlertInbox::loadState(QString *problem)
{
    QFile f(QDir(m_folder).filePath(stateFileName()));
    // No state file is a first run: success with an empty state.
    if (!f.exists()) return true;
    if (!f.open(QIODevice::ReadOnly)) {
        *problem = f.errorString();
        return false;
    }
    const QByteArray bytes = f.read(kMaxStateSize + 1);
    if (bytes.size() > kMaxStateSize) {
        *problem = QStringLiteral("fichier trop gros");
        return false;
    }
    // Lines are parsed into local values and copied to the members only when every line is valid,
    // so one bad line leaves the state untouched. A repeated day keeps the last count.
    QDate resume;
    QMap<QDate, int> shown;
    const QList<QByteArray> lines = bytes.split('\n');
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QString line = QString::fromLatin1(lines[n]).trimmed();
        if (line.isEmpty()) continue;
        const QStringList w = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QDate day = w.size() > 1 ? QDate::fromString(w[1], kIso) : QDate();
        bool ok = false;
        const int count = w.size() == 3 ? w[2].toInt(&ok) : 0;
        if (w.size() == 2 && w[0] == QLatin1String("reprise") && day.isValid()) {
            resume = day;
        } else if (w.size() == 3 && w[0] == QLatin1String("vues") && day.isValid() && ok && count >= 0) {
            shown[day] = count;
        } else {
            *problem = QStringLiteral("ligne %1 illisible").arg(n + 1);
            return false;
        }
    }
    m_resume = resume;
    m_shown = shown;
    return true;
}

QList<PendingAlert> AlertInbox::pending(QStringList *warnings)
{
    QString problem;
    if (!loadState(&problem)) {
        *warnings << QStringLiteral("rividavi : %1 ignoré (%2) ; les alertes des %3 derniers jours sont relues.")
                         .arg(stateFileName(), problem)
                         .arg(kFirstRunDays);
        m_resume = QDate();
        m_shown.clear();
    }
    QDate from = m_resume;
    // A first run, or a clock put back: the last week. The counts still hold for the days they
    // name, so nothing already shown comes again.
    if (!from.isValid() || from > m_today) from = m_today.addDays(-kFirstRunDays);
    // The start is never more than kMaxDaysBack days back. A resume day two years ago starts the
    // reading 366 days before today.
    from = std::max(from, m_today.addDays(-kMaxDaysBack));

    QList<PendingAlert> out;
    m_total.clear();
    for (QDate day = from; day <= m_today; day = day.addDays(1)) {
        const QString name = alert::fileName(day);
        const QFileInfo info(QDir(m_folder).filePath(name));
        if (!info.exists()) continue;
        auto skip = [&](const QString &why) { *warnings << QStringLiteral("rividavi : %1 ignoré : %2.").arg(name, why); };
        if (!info.isFile()) {
            skip(QStringLiteral("ce n'est pas un fichier"));
            continue;
        }
        QFile f(info.filePath());
        if (!f.open(QIODevice::ReadOnly)) {
            skip(f.errorString());
            continue;
        }
        QList<alert::Alert> alerts;
        QString why;
        if (!alert::parse(f.read(alert::kMaxFileSize + 1), &alerts, &why)) {
            skip(why);
            continue;
        }
        // A file made shorter by hand: what it holds beyond the count is new.
        const int seen = std::min<int>(m_shown.value(day), alerts.size());
        m_shown[day] = seen;
        for (int i = seen; i < alerts.size(); ++i) out << PendingAlert{day, i, alerts[i]};
        // Only days whose file was read get a total, so save looks only at those days.
        m_total[day] = alerts.size();
    }
    return out;
}

void AlertInbox::markShown(const PendingAlert &alert)
{
    int &count = m_shown[alert.day];
    // The count moves only when the alert is the next one of its day. With a count of 2, alerts 2,
    // 3 and 4, and 3 undelivered, index 4 does not match 3, so 3 and 4 both stay pending.
    if (count != alert.index) return;
    ++count;
}

bool AlertInbox::save(QString *error) const
{
    // The next run starts at the first day that still holds an alert not shown, else today.
    QDate resume = m_today;
    for (auto it = m_total.constBegin(); it != m_total.constEnd(); ++it)
        if (m_shown.value(it.key()) < it.value()) resume = std::min(resume, it.key());
    QByteArray text = "reprise " + resume.toString(kIso).toLatin1() + "\n";
    // Counts older than a week before the next start are kept for a clock put back only.
    const QDate keepFrom = std::min(resume, m_today.addDays(-kFirstRunDays));
    // Zero counts are left out because a missing day already reads as 0.
    for (auto it = m_shown.constBegin(); it != m_shown.constEnd(); ++it)
        if (it.key() >= keepFrom && it.value() > 0)
            text += "vues " + it.key().toString(kIso).toLatin1() + ' ' + QByteArray::number(it.value()) + '\n';
    // QSaveFile writes to a temporary file and replaces the state only on commit, so a failed
    // write leaves the previous state intact.
    QSaveFile f(QDir(m_folder).filePath(stateFileName()));
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size() || !f.commit()) {
        if (error) *error = f.errorString();
        return false;
    }
    return true;
}

} // namespace kerbo::companion
