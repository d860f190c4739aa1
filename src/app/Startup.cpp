/*
 * Runs one start of the program. prepareWorkspace reads the backup folder, recovers an interrupted
 * backup there, makes the folders and creates or opens each table, then upgrades the schemas.
 * startUp adds the values the window binds: the site links (rebuilding the links table when it
 * cannot be read), the navigation buttons, the community identity and the companion launch. Each
 * setting is read with a default, and only a few of them are written back. Those written back are
 * the backup folder when it is replaced and tagalerte.txt. StoreError from a folder or a table
 * other than visuels3 ends the start.
 */
#include "Startup.h"

#include "app/Installation.h"
#include "common/Sites.h"
#include "community/ServerLink.h"
#include "store/Backup.h"
#include "store/Fields.h"
#include "store/Schemas.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace kerbo {

void createWorkFolders(const QString &workDir)
{
    // mkdir is used, not mkpath, so the working folder itself must already exist. A subfolder that
    // is already there is skipped.
    for (const char *sub : {"tables", "courriers", "scans", "sauvetables"}) {
        const QString path = QDir(workDir).filePath(QString::fromLatin1(sub));
        if (QFileInfo(path).isDir()) continue;
        if (!QDir().mkdir(path)) throw StoreError(QDir::toNativeSeparators(path));
    }
}

void seedLinksTable(Table &liens)
{
    // The table is emptied first, so reseeding a table that already has rows never doubles the two
    // links.
    liens.open();
    liens.empty();
    for (const auto &[label, link] : {std::pair{sites::principalName, sites::principalUrl},
                                      std::pair{sites::secondaryName, sites::secondaryUrl}}) {
        liens.append();
        liens.setValue(field::LinkLabel, label);
        liens.setValue(field::Link, link);
        liens.post();
    }
    // This leaves the cursor on the principal site's row, which is the row startUp reads the label
    // and link from.
    liens.first();
}

namespace {

void storeSentence(Table &t, const QString &field, const QString &sentence)
{
    t.append();
    t.setValue(field, sentence);
    t.post();
}

} // namespace

void createTableIfMissing(Table &table)
{
    // An existing table is returned untouched: it is neither opened nor reseeded.
    if (table.exists()) return;
    table.close();
    table.create();
    // Names are compared in lower case. phrase1 and phrase2 get one default sentence each, liens
    // gets its two links, and any name starting with "visuels" is only opened. Other new tables
    // are given no open call here.
    const QString n = table.name().toLower();
    if (n == QLatin1String("phrase1")) {
        table.open();
        storeSentence(table, field::Sentence1,
                      QStringLiteral("Veuillez me rembourser le produit de votre opération promotionnelle :"));
    } else if (n == QLatin1String("phrase2")) {
        table.open();
        storeSentence(table, field::Sentence2, QStringLiteral("Ainsi que les frais d'envoi à l'adresse suivante :"));
    } else if (n == QLatin1String("liens")) {
        seedLinksTable(table);
    } else if (n.startsWith(QLatin1String("visuels"))) {
        table.open();
    }
}

void addIdentifierFields(Workspace &ws, const std::function<void(Table &)> &fillIdentifier)
{
    // ensureOpen is called before hasField so that the fields can be read. The field is added
    // while the table is closed, and the table is then reopened.
    for (Table *t : {&ws.produits(), &ws.archives(), &ws.memoire()}) {
        t->ensureOpen();
        if (t->hasField(field::Identifier)) continue;
        t->close();
        t->addTextField(field::Identifier, schemas::identifierField().width);
        t->open();
        // The fill runs only on Produits and only when the field was just added. A second run
        // finds the field and skips it, so existing identifiers are never refilled.
        if (t == &ws.produits() && fillIdentifier) {
            fillIdentifier(*t);
            t->first();
        }
    }
}

void addReminderDateField(Workspace &ws)
{
    Table &claims = ws.rembours3();
    claims.ensureOpen();
    // Returning early here keeps the upgrade idempotent. The table is reopened only when the field
    // was actually added.
    if (claims.hasField(field::ReminderDate)) return;
    claims.close();
    claims.addField(schemas::reminderDateField());
    claims.open();
}

namespace {

// A folder holding its own tables and settings is a working folder of Kerbo.
bool isWorkingFolder(const QString &dir)
{
    const QDir d(dir);
    return QFileInfo(d.filePath(QStringLiteral("tables"))).isDir() && QFileInfo(d.filePath(QStringLiteral("params"))).isDir();
}

} // namespace

void loadBackupFolder(Workspace &ws)
{
    const QString file = QStringLiteral("params/chemsav.txt");
    const QStringList l = ws.settings().readWithDefault(file, {ws.workDir()});
    const QString dir = SettingsFiles::line(l, 0);
    const QFileInfo saved(dir);
    // Canonical paths resolve links and "..". A missing folder has an empty canonical path, so it
    // never counts as the working folder's own.
    const bool ownFolder = !dir.isEmpty() && saved.canonicalFilePath() == QFileInfo(ws.workDir()).canonicalFilePath();
    // A working folder moved or copied keeps the path of its old place: backing up there would
    // write into nowhere, or over the backup of the folder it was copied from.
    if (dir.isEmpty() || !saved.isDir() || (!ownFolder && isWorkingFolder(dir))) {
        ws.backup.dir = ws.workDir();
        // The file is rewritten only when its line differs from the working folder. For example,
        // an empty line or a vanished folder is replaced, and the working folder itself never
        // causes a write.
        if (dir != ws.workDir()) ws.settings().write(file, {ws.workDir()});
        return;
    }
    ws.backup.dir = dir;
}

void loadBackupMode(Workspace &ws)
{
    const QStringList l = ws.settings().readWithDefault(QStringLiteral("params/save.txt"), {QStringLiteral("0")});
    // A hand-edited value other than 1 asks at exit: asking never loses a backup, and the box
    // shows the same thing.
    ws.backup.exitMode = SettingsFiles::number(l, 0) == 1 ? 1 : 0;
}

void loadDefaultBankDocument(Workspace &ws)
{
    const QStringList l = ws.settings().readWithDefault(QStringLiteral("params/ribsav.txt"), {QStringLiteral("RIB")});
    // Only the exact line "RIP" keeps RIP. "rip", an empty line or anything else becomes RIB.
    ws.accounts.ribParDefaut = SettingsFiles::line(l, 0) == QLatin1String("RIP") ? QStringLiteral("RIP") : QStringLiteral("RIB");
}

NavigationButton loadNavigationButton(Workspace &ws, const QString &file, const NavigationButton &defaults)
{
    const QStringList l = ws.settings().readWithDefault(file, {defaults.caption, defaults.address});
    NavigationButton b{SettingsFiles::line(l, 0), SettingsFiles::line(l, 1)};
    // Each blank line is replaced on its own. A file holding only a caption keeps that caption and
    // takes the default address.
    if (b.caption.isEmpty()) b.caption = defaults.caption;
    if (b.address.isEmpty()) b.address = defaults.address;
    return b;
}

QString loadStartAddress(Workspace &ws)
{
    // Only the first line is used. A missing file gives the principal site's address.
    return SettingsFiles::line(ws.settings().readWithDefault(QStringLiteral("Params/Vintol.txt"), {sites::principalUrl}), 0);
}

void loadCommunityIdentity(Workspace &ws)
{
    // Each value is the first line of its own file under params.
    auto one = [&ws](const char *file) { return SettingsFiles::line(ws.settings().readOrLeave(QString::fromLatin1(file)), 0); };
    ws.community.pseudo = one("params/Pseudo.txt");
    ws.community.dept = one("params/Dept.txt");
    ws.community.email = one("params/Email.txt");
    ws.community.login = one("params/Login.txt");
    ws.community.smtp = one("params/Smtp.txt");
    loadServerSettings(ws);
}

void launchCompanion(Workspace &ws, StartupState &state, const QString &programDir)
{
    const auto lines = ws.settings().read(QStringLiteral("tagalerte.txt"));
    // On the first run the file is created with "oui", and the companion counts as active but is
    // not started during this run.
    if (!lines) {
        ws.settings().write(QStringLiteral("tagalerte.txt"), {QStringLiteral("oui")});
        state.companionActive = true;
        return;
    }
    // Only the exact line "oui" starts the companion. companionLaunched records what startProgram
    // returned.
    if (SettingsFiles::line(*lines, 0) == QLatin1String("oui")) {
        state.companionActive = true;
        state.companionLaunched =
            ws.services().desktop.startProgram(companionProgram(ws.workDir(), programDir), {}, ws.workDir());
        return;
    }
    // Any other content, such as "Oui" or an empty line, is rewritten as "non".
    ws.settings().write(QStringLiteral("tagalerte.txt"), {QStringLiteral("non")});
    state.companionActive = false;
}

void recordCompanionAtStart(Workspace &ws, bool ticked)
{
    ws.settings().write(QStringLiteral("tagalerte.txt"), {ticked ? QStringLiteral("oui") : QStringLiteral("non")});
}

void prepareWorkspace(Workspace &ws, const std::function<void(Table &)> &fillIdentifier)
{
    loadBackupFolder(ws);
    // The recovery needs ws.backup.dir, so it runs after that folder is loaded and before any
    // table is opened.
    recoverInterruptedBackup(ws.backup.dir);
    loadBackupMode(ws);
    createWorkFolders(ws.workDir());
    loadDefaultBankDocument(ws);
    // The order in which the tables have always been made and opened.
    for (Table *t : {&ws.produits2(), &ws.produits(), &ws.archives(), &ws.memoire()}) {
        createTableIfMissing(*t);
        t->open();
    }
    // The links table is only created here. startUp opens it and reads it.
    createTableIfMissing(ws.liens());
    for (Table *t : {&ws.comptes(), &ws.comptesOcas(), &ws.phrase1(), &ws.phrase2()}) {
        createTableIfMissing(*t);
        t->open();
    }
    // A failure on visuels3 alone is swallowed. The same error on any other table propagates out
    // of prepareWorkspace.
    try {
        createTableIfMissing(ws.visuels3());
        ws.visuels3().open();
    } catch (const StoreError &) {
        // the pages of mini visuals can live without it; the start goes on
    }
    for (Table *t : {&ws.visuels(), &ws.visuelsTemp(), &ws.visuels2(), &ws.rembours3()}) {
        createTableIfMissing(*t);
        t->open();
    }
    ws.produits().first();
    addIdentifierFields(ws, fillIdentifier);
    addReminderDateField(ws);
}

StartupState startUp(Workspace &ws, const std::function<void(Table &)> &fillIdentifier)
{
    StartupState state;
    prepareWorkspace(ws, fillIdentifier);
    // exitMode 0 means "ask at exit", so the box is ticked.
    state.askBackupAtExit = ws.backup.exitMode == 0;
    // The links table feeds the site button; a table without its fields is made again.
    try {
        ws.liens().open();
        ws.liens().first();
        state.siteLabel = ws.liens().text(field::LinkLabel);
        state.siteLink = ws.liens().text(field::Link);
    } catch (const StoreError &) {
        // Once dropped, the table no longer exists, so createTableIfMissing makes it anew with its
        // two seed rows. The cursor is left on the first of them.
        ws.liens().close();
        ws.liens().drop();
        createTableIfMissing(ws.liens());
        state.siteLabel = ws.liens().text(field::LinkLabel);
        state.siteLink = ws.liens().text(field::Link);
    }
    // The count is read after either path, so a rebuilt table reports its seeded rows.
    state.siteCount = ws.liens().recordCount();
    state.forum = loadNavigationButton(ws, QStringLiteral("Params/forum.txt"),
                                  {QStringLiteral("Ouvrir ") + sites::productName, sites::productUrl});
    state.forum2 = loadNavigationButton(ws, QStringLiteral("Params/forum2.txt"), {sites::productName, sites::productUrl});
    state.startAddress = loadStartAddress(ws);
    loadCommunityIdentity(ws);
    launchCompanion(ws, state, QCoreApplication::applicationDirPath());
    return state;
}

} // namespace kerbo
