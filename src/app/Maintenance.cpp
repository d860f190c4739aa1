/*
 * Backs the table maintenance actions: a fixed list of panels, each naming the tables it empties
 * and the tables it restores, and Maintenance methods that empty, restore or reset those tables
 * through the workspace. Each of these actions beeps when it completes, and emptying and resetting
 * ask first through the workspace's dialogs. Tables are closed before their file is emptied or
 * replaced, then opened again. The backup folder and the exit-time choice are written to files
 * under params/ and also kept in the workspace's backup settings.
 */
#include "Maintenance.h"

#include "common/Titles.h"
#include "store/Backup.h"

#include <QDir>
#include <QFileInfo>

namespace kerbo {

namespace {
QString confirmText(const char *table)
{
    // For example, confirmText("comptes") gives a warning that ends with "la table comptes !".
    return QStringLiteral("Cette opération videra toutes les données de la table %1 !").arg(QString::fromUtf8(table));
}
} // namespace

const QList<MaintenancePanel> &maintenancePanels()
{
    // Built once, on the first call; maintenancePanel() hands out references into this list.
    static const QList<MaintenancePanel> panels{
        {QStringLiteral("produits"), QStringLiteral("Maintenance table produits"), QStringLiteral("Produits"),
         QStringLiteral("Fermer table produits"), confirmText("produits"),
         {QStringLiteral("Produits"), QStringLiteral("visuels"), QStringLiteral("tableliste")},
         {QStringLiteral("Produits"), QStringLiteral("visuels")}},
        {QStringLiteral("rembours"), QStringLiteral("Maintenance table  remboursements"), QStringLiteral("Rembours3"),
         QStringLiteral("Fermer table rembours"), confirmText("rembours"), {QStringLiteral("Rembours3")},
         {QStringLiteral("Rembours3")}},
        {QStringLiteral("memoire"), QStringLiteral("Maintenance table mémoire"), QStringLiteral("Memoire"),
         QStringLiteral("Fermer table mémoire"), confirmText("mémoire"), {QStringLiteral("Memoire")},
         {QStringLiteral("Memoire")}},
        {QStringLiteral("comptes"), QStringLiteral("Maintenance table comptes"), QStringLiteral("Comptes"),
         QStringLiteral("Fermer table comptes"), confirmText("comptes"), {QStringLiteral("Comptes")},
         {QStringLiteral("Comptes")}},
        {QStringLiteral("comptesocas"), QStringLiteral("Maintenance table comptes occasionnels"),
         QStringLiteral("ComptesOcas"), QStringLiteral("Fermer comptes occasionnels"),
         QStringLiteral("Cette opération videra toutes les données de la table comptes occasionnels!"),
         {QStringLiteral("ComptesOcas")}, {QStringLiteral("ComptesOcas")}},
        {QStringLiteral("archives"), QStringLiteral("Maintenance table archives"), QStringLiteral("Archives"),
         QStringLiteral("Fermer archives"), confirmText("archives"), {QStringLiteral("Archives")},
         {QStringLiteral("Archives")}},
    };
    return panels;
}

const MaintenancePanel &maintenancePanel(const QString &key)
{
    for (const MaintenancePanel &p : maintenancePanels())
        if (p.key == key) return p;
    // An unknown key ends in a StoreError rather than a fallback panel.
    throw StoreError(QStringLiteral("Panneau de maintenance inconnu : %1").arg(key));
}

QString Maintenance::saveBackupDir(const QString &typed)
{
    // Blank or whitespace-only input falls back to the working folder; any other input is kept
    // trimmed.
    const QString dir = typed.trimmed().isEmpty() ? m_ws.workDir() : typed.trimmed();
    // The choice is saved and applied before the folder is checked, so it stands even when the
    // folder cannot be created.
    m_ws.settings().write(QStringLiteral("params/chemsav.txt"), {dir});
    m_ws.backup.dir = dir;
    if (!QFileInfo(dir).isDir() && !QDir().mkpath(dir))
        m_ws.services().dialogs.message(title::Warning, QStringLiteral("Impossible de créer ") + dir,
                                        Dialogs::Icon::Error);
    return dir;
}

void Maintenance::setAskAtExit(bool ticked)
{
    // A ticked box stores 0 and an unticked one stores 1, written as a single line to
    // params/save.txt.
    m_ws.backup.exitMode = ticked ? 0 : 1;
    m_ws.settings().write(QStringLiteral("params/save.txt"), {QString::number(m_ws.backup.exitMode)});
}

bool Maintenance::emptyPanel(const MaintenancePanel &panel)
{
    const bool yes = m_ws.services().dialogs.question(title::Warning, panel.confirmation);
    if (yes) {
        for (const QString &name : panel.emptied) {
            Table &t = m_ws.table(name);
            if (!t.exists()) continue; // the working list is made on demand
            const bool wasOpen = t.isOpen();
            t.close();
            t.empty();
            // Every table is reopened after emptying, except tableliste when it was closed
            // beforehand.
            if (wasOpen || name != QLatin1String("tableliste")) t.open();
        }
        m_ws.services().sound.beep();
    }
    return yes;
}

bool Maintenance::restoreTable(Table &table)
{
    // The copy is looked for inside the backup folder, as sauvetables/ followed by the live
    // table's file name.
    const QString copy = QDir(m_ws.backup.dir).filePath(QStringLiteral("sauvetables/") + QFileInfo(table.path()).fileName());
    if (!QFileInfo(copy).isFile()) return false;
    // The copy must open as this table before it replaces the live one.
    Table probe(TableSchema{table.name(), copy, table.schema().kind, table.schema().fields, {}, {}}, QString());
    try {
        probe.open();
        probe.close();
    } catch (const StoreError &e) {
        m_ws.services().dialogs.message(title::Warning,
                                        QStringLiteral("La sauvegarde de la table %1 est illisible : elle n'a pas été restaurée.")
                                            .arg(table.name()),
                                        Dialogs::Icon::Warning);
        return false;
    }
    // The live table is reopened even when the replacement failed.
    table.close();
    const bool ok = replaceFile(copy, table.path());
    table.open();
    return ok;
}

void Maintenance::restorePanel(const MaintenancePanel &panel)
{
    // The result of each restore is not checked, and the beep sounds in every case.
    for (const QString &name : panel.restored) restoreTable(m_ws.table(name));
    m_ws.services().sound.beep();
}

bool Maintenance::resetAccounts(bool occasional)
{
    Dialogs &d = m_ws.services().dialogs;
    if (!d.question(title::Warning, QStringLiteral("Cette opération remplace la table comptes par une table vide")))
        return false;
    // The empty template comes from courriers/ in the working folder, one file per account table.
    const QString templ = m_ws.path(occasional ? QStringLiteral("courriers/comptesocas.db") : QStringLiteral("courriers/comptes.db"));
    Table &t = occasional ? m_ws.comptesOcas() : m_ws.comptes();
    if (!QFileInfo(templ).isFile()) {
        d.message(title::Warning, QStringLiteral("Table non disponible !"), Dialogs::Icon::Warning);
        return false;
    }
    t.close();
    const bool ok = replaceFile(templ, t.path());
    t.open();
    // Beeps only when the file was replaced; the table is reopened either way.
    if (ok) m_ws.services().sound.beep();
    return ok;
}

} // namespace kerbo
