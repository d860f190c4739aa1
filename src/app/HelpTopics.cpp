/*
 * Holds the table of help menus. Each control's objectName maps to an ordered list of captions and
 * page paths, plus a flag for menus shown outside help mode. The constructor fills the table
 * through add(), which merges repeated names, and every lookup scans the list in insertion order.
 * address() joins the site's base with a topic path, and open() hands the result to the
 * workspace's desktop service.
 */
#include "HelpTopics.h"

#include "workspace/Workspace.h"

namespace kerbo {

namespace {
HelpTopic t(const char *caption, const char *page)
{
    // Every page sits under the encoded folder prefix, so t("x", "a.htm#b") gives the path
    // images%20kerbo/a.htm#b.
    return {QString::fromUtf8(caption), QStringLiteral("images%20kerbo/") + QString::fromLatin1(page)};
}
} // namespace

HelpTopics::HelpTopics()
{
    const QList<HelpTopic> address{t("la barre d'adresse", "barreadresse.htm"),
                                   t("adresse par défaut", "barreadresse.htm#adressedefaut"),
                                   t("le navigateur", "navigateur.htm")};
    const QList<HelpTopic> capture{t("saisie de la fiche", "saisiefiche.htm")};
    const QList<HelpTopic> sheet{t("fiche produit", "ficheproduit.htm")};
    // Edit1 and WebBrowser1 share the same three address topics.
    add(QStringLiteral("Edit1"), address);
    add(QStringLiteral("WebBrowser1"), address);
    add(popupLabelName, {t("annonces pop-up", "navigateur.htm#popup")});
    add(QStringLiteral("Image4"), {t("visuels", "visuels.htm")});
    // The only entry added here with always set, so the only menu offered outside help mode.
    add(QStringLiteral("DBLookupListBox1"), {t("liste des produits", "liste.htm")}, true);
    add(QStringLiteral("BoutonFiche"), capture);
    add(overlayName, capture);
    const QList<HelpTopic> letters{t("courrier", "courrier.htm"), t("G.M.I.", "courrier.htm#gmi"),
                                   t("éditeur de texte", "courrier.htm#editeur")};
    add(QStringLiteral("TabSheet6"), letters);
    // Controls of the letters tab that keep right clicks for themselves (the envelope's size
    // boxes have their editing menu) or stand apart from it (the GMI's help) offer its topics too.
    for (const char *name : {"Image11", "EditLargeur", "EditHauteur"}) add(QString::fromLatin1(name), letters);
    add(QStringLiteral("Panel4"), sheet);
    // TabSheet2 gets the product sheet topic followed by two more of its own.
    add(QStringLiteral("TabSheet2"), sheet + QList<HelpTopic>{t("visuel manuel", "ficheproduit.htm#visuelmanuel"),
                                                           t("impression fiche produit", "ficheproduit.htm#impressionfiche")});
    add(QStringLiteral("TabSheet4"), {t("miini-fiches", "minifiches.htm"), t("liste perso", "minifiches.htm#listeperso")});
    add(QStringLiteral("TabSheet5"), {t("mini-visuels", "minivisuels.htm")});
    add(QStringLiteral("TabSheet7"), {t("remboursements", "remboursements.htm")});
    add(QStringLiteral("TabSheet8"), {t("comptes", "comptes.htm")});
    add(QStringLiteral("TabSheet10"),
        {t("alerte produit", "utilitaires.htm"), t("Impression des RIB", "utilitaires.htm"), t("courriers", "utilitaires.htm"),
         t("phrases courrier", "utilitaires.htm#utilitaires2"), t("photocopies courrier", "utilitaires.htm#utilitaires2"),
         t("maintenance tables", "utilitaires.htm#utilitaires3"), t("paramètres enveloppe", "utilitaires.htm#utilitaires3"),
         t("RIB par défaut", "utilitaires.htm#utilitaires4"), t("suivi du courrier", "utilitaires.htm#utilitaires4"),
         t("timbre par défaut", "utilitaires.htm#utilitaires4"),
         t("maintenance tableau archives", "utilitaires.htm#utilitaires4"),
         t("RAZ table comptes", "utilitaires.htm#utilitaires5"), t("maintenance tables GMI", "utilitaires.htm#utilitaires5")});
    add(QStringLiteral("RbButton27"), {t("exemple de remplacement d'un visuel", "exemplevisuel.htm")});
}

void HelpTopics::add(const QString &objectName, const QList<HelpTopic> &topics, bool always)
{
    // A repeated name extends the existing entry: the new topics are appended after the earlier
    // ones, and the always flag stays set once set.
    for (Entry &e : m_entries) {
        if (e.objectName == objectName) {
            e.topics += topics;
            e.always = e.always || always;
            return;
        }
    }
    // New controls go to the end, which fixes the order that controls() returns.
    m_entries.append({objectName, topics, always});
}

const HelpTopics::Entry *HelpTopics::find(const QString &objectName) const
{
    for (const Entry &e : m_entries)
        if (e.objectName == objectName) return &e;
    return nullptr;
}

QStringList HelpTopics::controls() const
{
    QStringList names;
    for (const Entry &e : m_entries) names << e.objectName;
    return names;
}

QList<HelpTopic> HelpTopics::topics(const QString &objectName) const
{
    const Entry *e = find(objectName);
    // An unknown control yields an empty list, not an error.
    return e ? e->topics : QList<HelpTopic>{};
}

bool HelpTopics::offeredAlways(const QString &objectName) const
{
    const Entry *e = find(objectName);
    return e && e->always;
}

QString HelpTopics::address(const QString &helpBase, const QString &path)
{
    // Exactly one slash between the two, whichever side brings it.
    const bool baseSlash = helpBase.endsWith(QLatin1Char('/')), pathSlash = path.startsWith(QLatin1Char('/'));
    if (helpBase.isEmpty() || baseSlash != pathSlash) return helpBase + path;
    if (baseSlash) return helpBase + path.mid(1);
    return helpBase + QLatin1Char('/') + path;
}

void HelpTopics::open(Workspace &ws, const HelpTopic &topic)
{
    ws.services().desktop.openUrl(address(ws.sites.helpBase, topic.path));
}

} // namespace kerbo
