/*
 * Creates one Table for each known schema in the working folder, keyed by its lower-cased name,
 * and gives them out by name. The tables are QObject children of the workspace, so they are
 * deleted with it.
 */
#include "Workspace.h"

#include "store/Schemas.h"

#include <QDir>

namespace kerbo {

Workspace::Workspace(const QString &workDir, Services services, QObject *parent)
    : QObject(parent), m_workDir(QDir::cleanPath(workDir)), m_services(services), m_settings(m_workDir)
{
    backup.dir = m_workDir;
    const QList<TableSchema> all{schemas::produits(),  schemas::archives(),    schemas::produits2(),
                                 schemas::memoire(),   schemas::comptes(),     schemas::comptesOcas(),
                                 schemas::phrase1(),   schemas::phrase2(),     schemas::rembours3(),
                                 schemas::visuels(),   schemas::visuels2(),    schemas::visuels3(),
                                 schemas::visuelsTemp(), schemas::tableListe(), schemas::liens(),
                                 schemas::sor(1),      schemas::sor(2),        schemas::sor(3),
                                 schemas::sor(4)};
    // Keys are lower-cased here so that table() can find a name in any case.
    for (const TableSchema &s : all) m_tables.insert(s.name.toLower(), new Table(s, m_workDir, this));
}

Workspace::~Workspace() = default;

QString Workspace::path(const QString &relative) const
{
    return QDir(m_workDir).filePath(relative);
}

Table &Workspace::table(const QString &name)
{
    // Most names come already in lower case (the key): found without making a copy.
    Table *t = m_tables.value(name);
    // A second lookup with the lower-cased name covers mixed-case names, such as "Produits".
    if (!t) t = m_tables.value(name.toLower());
    if (!t) throw StoreError(QStringLiteral("Table inconnue : %1").arg(name));
    return *t;
}

QList<Table *> Workspace::tables() const
{
    // The QMap gives the tables sorted by lower-case name.
    return m_tables.values();
}

} // namespace kerbo
