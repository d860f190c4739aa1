#pragma once
// The program's letters tab on a new working folder, for the tests of the tab, its envelope and
// its GMI.
#include "TempWorkDir.h"
#include "app/Startup.h"
#include "common/Doubles.h"
#include "letters/ui/LetterEditor.h"
#include "letters/ui/LettersTab.h"
#include "sheets/SheetSelection.h"
#include "store/Table.h"
#include "workspace/Workspace.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <memory>

namespace kerbo::test {

struct Account {
    QString nom, initiales, ville;
};

// The program's letters tab on a new working folder, with an offer and accounts, in a window
// that holds another control besides the tab, as the main window does.
struct LettersTabFixture {
    LettersTabFixture()
    {
        dir.seedDelivered();
        fakes.clock.set(QDateTime(QDate(2008, 3, 5), QTime(9, 0)));
        ws = std::make_unique<Workspace>(dir.path(), fakes.services());
        prepareWorkspace(*ws);
        selection = std::make_unique<SheetSelection>(*ws);
        editor = std::make_unique<LetterEditor>(fakes.services());
        auto *layout = new QVBoxLayout(&window);
        otherControl = new QLineEdit(&window);
        otherControl->setObjectName(QStringLiteral("AutreControle"));
        layout->addWidget(otherControl);
        tab = std::make_unique<LettersTab>(*ws, *selection, *editor, &window);
        layout->addWidget(tab.get());
        window.resize(1000, 740);
    }
    ~LettersTabFixture()
    {
        tab.reset();
        editor.reset();
    }

    void addOffer(const QString &nom = QStringLiteral("Yaourt nature x8"), double prix = 2.5,
                  const QString &piece1 = QStringLiteral("Ticket de caisse original"), int reste = 2,
                  const QString &tyOffre = QStringLiteral("ODR"))
    {
        Table &p = ws->produits();
        p.append();
        p.setValue(QStringLiteral("NomProduit"), nom);
        p.setValue(QStringLiteral("TyOffre"), tyOffre);
        p.setValue(QStringLiteral("NumProduit"), QStringLiteral("QM1234"));
        p.setValue(QStringLiteral("Piece1"), piece1);
        p.setValue(QStringLiteral("Piece2"), QStringLiteral("Code barre découpé"));
        p.setValue(QStringLiteral("Adresse1"), QStringLiteral("Opération Yaourt"));
        p.setValue(QStringLiteral("Adresse2"), QStringLiteral("BP 123"));
        p.setValue(QStringLiteral("Adresse3"), QStringLiteral("13100 AIX EN PROVENCE"));
        p.setValue(QStringLiteral("GencodDefaut"), QStringLiteral("3017620422003"));
        p.setValue(QStringLiteral("PrixEuro"), prix);
        p.setValue(QStringLiteral("Reste"), reste);
        p.post();
    }
    void addAccount(Table &t, const Account &a)
    {
        t.append();
        t.setValue(QStringLiteral("Numero"), t.recordCount() + 1);
        t.setValue(QStringLiteral("Mr"), QStringLiteral("MME"));
        t.setValue(QStringLiteral("Nom"), a.nom);
        t.setValue(QStringLiteral("Initiales"), a.initiales);
        t.setValue(QStringLiteral("Adresse1"), QStringLiteral("12 rue des Lilas"));
        t.setValue(QStringLiteral("Ville"), a.ville);
        t.setValue(QStringLiteral("Banque"), QStringLiteral("BANQUE POPULAIRE"));
        t.setValue(QStringLiteral("Etablissement"), QStringLiteral("10207"));
        t.setValue(QStringLiteral("Guichet"), QStringLiteral("00001"));
        t.setValue(QStringLiteral("NumeroCompte"), QStringLiteral("12345678901"));
        t.setValue(QStringLiteral("Cle"), QStringLiteral("42"));
        t.post();
    }
    // The worked example: the offer, MARTIN Anne (MA) and a second account, every block ticked.
    void worked()
    {
        addOffer();
        ws->comptes().empty();
        ws->comptes().refresh();
        addAccount(ws->comptes(), {QStringLiteral("MARTIN Anne"), QStringLiteral("MA"), QStringLiteral("75011 PARIS")});
        addAccount(ws->comptes(), {QStringLiteral("MARTINEZ Paul"), QStringLiteral("MP"), QStringLiteral("13100 AIX")});
        ws->settings().write(QStringLiteral("params/Cases.txt"), {QStringLiteral("oui"), QStringLiteral("oui"), QStringLiteral("oui"),
                                                          QStringLiteral("oui"), QStringLiteral("oui")});
    }

    // The tab shown as the user brings it up: the focus enters it on the offer list.
    void show()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        tab->prepareTab();
        if (!tab->isAncestorOf(QApplication::focusWidget())) tab->flow().enterLettersTab();
    }
    void chooseOffer(const QString &nom = QStringLiteral("Yaourt nature x8"))
    {
        QVERIFY(ws->produits().locate(QStringLiteral("NomProduit"), nom));
        QVERIFY(selection->selectSheet());
    }
    // A click on the account line whose text is `text`.
    void chooseAccount(const QString &text)
    {
        auto *list = widget<QListWidget>("ListBoxcomptes");
        const auto items = list->findItems(text, Qt::MatchExactly);
        QVERIFY2(!items.isEmpty(), qPrintable(text));
        emit list->itemClicked(items.first());
    }
    template <typename T> T *widget(const char *name) const
    {
        T *w = tab->findChild<T *>(QLatin1String(name));
        if (!w) qWarning("no %s", name);
        return w;
    }
    QString box(const char *name) const
    {
        if (auto *e = tab->findChild<QPlainTextEdit *>(QLatin1String(name)))
            return e->document()->toRawText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        if (auto *l = tab->findChild<QLineEdit *>(QLatin1String(name))) return l->text();
        return QStringLiteral("<none>");
    }
    QPushButton *button(const char *name) const { return widget<QPushButton>(name); }
    QStringList accountTexts() const
    {
        QStringList out;
        auto *list = widget<QListWidget>("ListBoxcomptes");
        for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
        return out;
    }
    // "Editer courrier" with the editor closed from inside its own loop; `inside` runs first.
    void editLetter(const std::function<void()> &inside = {})
    {
        closeEditorWhenShown(inside);
        button("BitBtn20")->click();
    }
    // The editor, if the next action shows it, closed from inside its own loop; `editorShown`
    // tells whether it was.
    void closeEditorWhenShown(const std::function<void()> &inside = {})
    {
        editorShown = false;
        QTimer::singleShot(0, editor.get(), [this, inside] {
            editorShown = editor->isVisible();
            if (inside) inside();
            if (editor->isVisible()) editor->close();
        });
    }
    // The envelope editor, if the next action shows it, closed from inside its own loop after
    // `inside` ran on it; `envelopeShown` tells whether it was shown.
    void closeEnvelopeEditorWhenShown(const std::function<void(LetterEditor &)> &inside = {})
    {
        envelopeShown = false;
        QTimer::singleShot(0, tab.get(), [this, inside] {
            LetterEditor *e = tab->envelopeEditorWindow();
            envelopeShown = e->isVisible();
            if (inside && envelopeShown) inside(*e);
            if (e->isVisible()) e->close();
        });
    }
    QString firstLine(const char *name) const { return box(name).section(QLatin1Char('\n'), 0, 0); }
    QList<QStringList> sql(const QString &table, const QString &query) const
    {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {dir.file(QStringLiteral("tables/") + table + QStringLiteral(".db")), query});
        p.waitForFinished(30000);
        QList<QStringList> rows;
        for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            rows << line.split(QLatin1Char('|'));
        return rows;
    }
    int questions(const QString &text) const
    {
        int n = 0;
        for (const auto &e : fakes.dialogs.log()) n += e.kind == QLatin1String("question") && e.text == text;
        return n;
    }

    TempWorkDir dir;
    FakeServices fakes{dir.file(QStringLiteral("pdf"))};
    std::unique_ptr<Workspace> ws;
    std::unique_ptr<SheetSelection> selection;
    std::unique_ptr<LetterEditor> editor;
    QWidget window;
    QLineEdit *otherControl = nullptr;
    std::unique_ptr<LettersTab> tab;
    bool editorShown = false;
    bool envelopeShown = false;
};

} // namespace kerbo::test
