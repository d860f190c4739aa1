#pragma once
// The working folder of one run: every table object, the settings files, the seams and the
// working values that several parts of the program share. Passed by reference; no globals.
#include "common/Seams.h"
#include "common/Sites.h"
#include "store/SettingsFiles.h"
#include "store/Table.h"

#include <QMap>
#include <QObject>
#include <memory>

namespace kerbo {

class Workspace : public QObject {
    Q_OBJECT
public:
    Workspace(const QString &workDir, Services services, QObject *parent = nullptr);
    ~Workspace() override;

    QString workDir() const { return m_workDir; }
    QString path(const QString &relative) const; // relative to the working folder
    Services &services() { return m_services; }
    SettingsFiles &settings() { return m_settings; }

    Table &produits() { return table(QStringLiteral("produits")); }
    Table &archives() { return table(QStringLiteral("archives")); }
    Table &produits2() { return table(QStringLiteral("produits2")); }
    Table &memoire() { return table(QStringLiteral("memoire")); }
    Table &comptes() { return table(QStringLiteral("comptes")); }
    Table &comptesOcas() { return table(QStringLiteral("comptesocas")); }
    Table &phrase1() { return table(QStringLiteral("phrase1")); }
    Table &phrase2() { return table(QStringLiteral("phrase2")); }
    Table &rembours3() { return table(QStringLiteral("rembours3")); }
    Table &visuels() { return table(QStringLiteral("visuels")); }
    Table &visuels2() { return table(QStringLiteral("visuels2")); }
    Table &visuels3() { return table(QStringLiteral("visuels3")); }
    Table &visuelsTemp() { return table(QStringLiteral("visuelstemp")); }
    Table &tableListe() { return table(QStringLiteral("tableliste")); }
    Table &liens() { return table(QStringLiteral("liens")); }
    Table &sor(int n) { return table(QStringLiteral("sor%1").arg(n)); }
    // By table name, ignoring case; raises StoreError for an unknown name.
    Table &table(const QString &name);
    QList<Table *> tables() const;

    // Working values shared between the tabs, grouped by the subsystem that owns them.
    struct Backup {
        QString dir;      // where sauvetables/ is written and read
        int exitMode = 0; // 0: ask at exit, 1: back up without asking
    } backup;
    struct Accounts {
        QString ribParDefaut = QStringLiteral("RIB");
    } accounts;
    // The sites the program recognises and fetches from; a copy so that tests can point them at
    // a server on loopback.
    struct Sites {
        QString makerWord = kerbo::sites::makerWord, makerHost = kerbo::sites::makerHost;
        QString principalName = kerbo::sites::principalName, principalWord = kerbo::sites::principalWord,
                principalHost = kerbo::sites::principalHost, principalUrl = kerbo::sites::principalUrl;
        QString secondaryName = kerbo::sites::secondaryName, secondaryWord = kerbo::sites::secondaryWord,
                secondaryHost = kerbo::sites::secondaryHost, secondaryUrl = kerbo::sites::secondaryUrl;
        QString portalHost = kerbo::sites::portalHost, portalBelgianHost = kerbo::sites::portalBelgianHost,
                portalOdr = kerbo::sites::portalOdr;
        QString helpBase = kerbo::sites::helpBase;
        QString postalTracking = kerbo::sites::postalTracking;
        QString principalForm = kerbo::sites::principalForm, secondaryForm = kerbo::sites::secondaryForm;
        QString downloadPage = kerbo::sites::downloadPage;
    } sites;
    struct Community { // identity, read at start when present (never created there)
        QString pseudo, dept, email, login, smtp;
        // params/Serveur.txt, read when present, never written: the server's address (a host,
        // "host:port" or a whole "http://..." address), the identification text, the chat port.
        QString server = kerbo::sites::communityServer;
        QString ident = kerbo::sites::communityIdent;
        int chatPort = kerbo::sites::chatPort;
    } community;

private:
    QString m_workDir;
    Services m_services;
    SettingsFiles m_settings;
    QMap<QString, Table *> m_tables; // keyed by lower-case name, owned as children
};

} // namespace kerbo
