#pragma once
// A claim with its account and its sheet, for the reminder and the dossier: "Yaourt nature x8"
// claimed by MARTIN Anne (MA) on 5 March 2008 for 2,50 €, the clock on 14 May 2008.
#include "LedgerFixture.h"
#include "letters/EditorSession.h"
#include "letters/LettersFlow.h"
#include "letters/Rtf.h"

#include <QTextDocument>

namespace kerbo::test {

inline const QString kProduct = QStringLiteral("Yaourt nature x8");
inline const QString kKey = QStringLiteral("Yaourt nature x8 MA");
inline const QDate kSent(2008, 3, 5);

// The letter editor as the reminder sees it: it shows the document, then is left the way the
// window leaves, through the same session and the scripted dialogs (or printed).
struct ScriptedEditor : LetterEditorPort {
    explicit ScriptedEditor(Dialogs &d) : dialogs(d) {}
    QTextDocument &letterDocument() override { return doc; }
    void setCaption(const QString &c) override { caption = c; }
    void setSelectorFont(const QString &f, int size) override
    {
        family = f;
        pointSize = size;
    }
    void prepareLetter(const QString &folder, const QString &path) override
    {
        savePath = path;
        session.startLetter(folder, path);
    }
    EditorResult showModal() override
    {
        ++shown;
        shownText = doc.toPlainText();
        if (print) session.printedFromToolbar();
        // Leaving cancelled (the save dialog closed) keeps the window: then nothing more is done in it.
        session.mayLeave(dialogs, [this](const QString &path, QString *error) { return rtf::save(path, doc, error); });
        return session.result();
    }
    bool printDirect(const QString &) override { return true; }

    Dialogs &dialogs;
    EditorSession session;
    QTextDocument doc;
    bool print = false;
    QString caption, family, savePath, shownText;
    int pointSize = 0, shown = 0;
};

struct ReminderFixture : LedgerFixture {
    ReminderFixture(bool withAccount = true, bool withSheet = true)
    {
        if (withAccount) {
            Table &a = ws->comptes();
            a.append();
            a.setValue(QStringLiteral("Numero"), 1);
            a.setValue(QStringLiteral("Nom"), QStringLiteral("MARTIN Anne"));
            a.setValue(QStringLiteral("Mr"), QStringLiteral("MME"));
            a.setValue(QStringLiteral("Initiales"), QStringLiteral("MA"));
            a.setValue(QStringLiteral("Adresse1"), QStringLiteral("12 rue des Lilas"));
            a.setValue(QStringLiteral("Ville"), QStringLiteral("75011 PARIS"));
            a.post();
        }
        if (withSheet) {
            Table &p = ws->produits();
            p.append();
            p.setValue(QStringLiteral("NomProduit"), kProduct);
            p.setValue(QStringLiteral("TyOffre"), QStringLiteral("ODR"));
            p.setValue(QStringLiteral("Offre1"), QStringLiteral("1er achat remboursé"));
            p.setValue(QStringLiteral("Piece1"), QStringLiteral("Ticket de caisse original"));
            p.setValue(QStringLiteral("Adresse1"), QStringLiteral("Opération Yaourt"));
            p.setValue(QStringLiteral("Adresse2"), QStringLiteral("Custom Promo 4242"));
            p.setValue(QStringLiteral("Adresse3"), QStringLiteral("13102 ROUSSET CEDEX"));
            p.setValue(QStringLiteral("DateLimite"), QDate(2008, 6, 30));
            p.setValue(QStringLiteral("Remarques"), QStringLiteral("Offre limitée à un remboursement par foyer."));
            p.post();
        }
        add(Claim{kProduct, QStringLiteral("ODR"), QStringLiteral("MARTIN Anne"), kSent, 2.5, QDate(), std::nullopt});
        Table &c = claims();
        c.locate(QStringLiteral("NomRembours"), kKey);
        c.edit();
        c.setValue(QStringLiteral("Initiales"), QStringLiteral("MA"));
        c.setValue(QStringLiteral("NomFichierRTF"), QStringLiteral("Yaourt nature x8 MA .rtf"));
        c.post();
    }

    // The claim's row as the sqlite3 shell reads it, every field but the reminder's.
    QStringList claimRow()
    {
        const QList<QStringList> rows =
            sql(QStringLiteral("SELECT NomRembours, NomProduit, TyOffre, NumOrdre, NumProduit, Initiales, DateEnvoi, "
                               "DateRembours, MontantPrevu, MontantReel, NomFichierRTF, Nom FROM Rembours3 "
                               "WHERE NomRembours = '%1'")
                    .arg(kKey));
        return rows.value(0);
    }
    QString reminded() { return sql(QStringLiteral("SELECT ifnull(DateRelance, '-') FROM Rembours3")).value(0).value(0); }
};

} // namespace kerbo::test
