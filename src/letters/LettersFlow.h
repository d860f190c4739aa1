#pragma once
// The "Courriers" tab's workflow: preparing the tab, the offer and account chosen, the checks
// before a letter, the letter opened in the editor or printed at once, and the claim recorded
// once the letter went out. The tab's widgets are reached through LettersView and the editor
// window through LetterEditorPort, so that every rule lives here and the widgets only bind.
#include "Envelope.h"
#include "Gmi.h"
#include "LetterComposition.h"
#include "letters/EditorSession.h"

#include <QList>
#include <QObject>
#include <QRandomGenerator>
#include <QString>

class QTextDocument;

namespace kerbo {

class SheetSelection;
class Workspace;

// One line of the marked account list: the text shown and the account it stands for.
struct AccountItem {
    QString text;
    int number = -1;
};

// The account whose blocks the tab shows: the one a letter and its claim are made for.
struct ChosenAccount {
    bool occasional = false; // from ComptesOcas, which a claim is never recorded for
    int number = -1;         // its Numero, -1 when none is chosen
    QString name, initials;
};

// What the workflow needs of the envelope editor window (TForm17).
class EnvelopeEditorPort {
public:
    virtual ~EnvelopeEditorPort() = default;
    // The document the envelope is built in, shown and printed from.
    virtual QTextDocument &envelopeDocument() = 0;
    // The window and its document sized for `geometry`, which its own print buttons then use.
    virtual void prepareEnvelope(const EnvelopeGeometry &geometry) = 0;
    // Shown modally; leaving it neither saves nor records anything.
    virtual void showEnvelope() = 0;
};

// What the workflow needs of the tab's controls.
class LettersView {
public:
    // Each box's objectName on the tab is in the comment.
    enum class Box {
        DateLine,       // Memo5
        SenderAddress,  // MemoAdresse: sender block
        EnvelopeSender, // MemoExpediteur: envelope sender block
        BankDetails,    // memorib
        Barcode,        // MemoCodeBarre
        AmountLine,     // MemoPrix
        Enclosures,     // MemoPieces
        FreeText,       // MemoTexteLibre
        OfferAddress,   // MemoAdresseOffre: envelope recipient block
        ProductName,    // DBEdit41
        ExpectedAmount, // DBEdit36: the expected amount field
    };
    virtual ~LettersView() = default;
    virtual QString text(Box box) const = 0;
    virtual void setText(Box box, const QString &text) = 0;
    virtual LetterOptions options() const = 0;
    virtual void setOptions(const LetterOptions &options) = 0;
    virtual void setAccounts(const QList<AccountItem> &items) = 0;
    // The unmarked list shown over the marked one, and "Liste sans marquage" ticked.
    virtual void setUnmarkedList(bool shown) = 0;
    virtual void setActionsEnabled(bool enabled) = 0; // the four action buttons
    virtual void setOfferLineShown(bool shown) = 0;   // product name line, or its placeholder
    virtual void setAmountField(bool visible, bool enabled) = 0;
    virtual void setStampCaption(const QString &caption, bool ticked) = 0;
    virtual void setGmiEnabled(bool enabled) = 0;
    virtual void showPrinterPicture() = 0; // hidden again by its one-shot timer
    virtual void focusOfferList() = 0;
    // The "Enveloppe" panel as the user left it, and shown again as loaded or saved.
    virtual EnvelopePanel envelopePanel() const = 0;
    virtual void setEnvelopePanel(const EnvelopePanel &panel) = 0;
    virtual EnvelopeEditorPort &envelopeEditor() = 0;
    // The GMI window (TFormGMI) shown modally over `parameters`, which the user may change
    // there; false when it was cancelled.
    virtual bool askGmiParameters(gmi::Parameters &parameters) = 0;
};

// What the workflow needs of the letter editor window.
class LetterEditorPort {
public:
    virtual ~LetterEditorPort() = default;
    virtual QTextDocument &letterDocument() = 0;
    virtual void setCaption(const QString &caption) = 0;
    virtual void setSelectorFont(const QString &family, int pointSize) = 0;
    virtual void prepareLetter(const QString &saveFolder, const QString &savePath) = 0;
    virtual EditorResult showModal() = 0;
    virtual bool printDirect(const QString &jobName) = 0;
};

class LettersFlow : public QObject {
    Q_OBJECT
public:
    LettersFlow(Workspace &ws, SheetSelection &selection, LettersView &view, LetterEditorPort &editor,
                QObject *parent = nullptr);

    // An offer was picked in a list since the tab was entered: an account may be chosen for it.
    bool offerChosen() const { return m_offerChosen; }
    // NomProduit of the offer the tab shows, empty when none.
    QString offer() const { return m_offer; }
    const ChosenAccount &account() const { return m_account; }

    // The tab brought up: prepared, no offer chosen.
    void prepareTab();
    // The focus entering the tab forgets the chosen offer.
    void enterLettersTab();
    // The letters tab's part of the sheet selection, run for every sheet picked in any list
    // (SheetSelection::sheetSelected): the current row of Produits becomes the chosen offer.
    void offerSelected();

    // The managed accounts, marked when the chosen offer was claimed for
    // them.
    void refillAccountList();
    // A click in the marked list, on the account `number`; a click in the unmarked list, on the
    // current row of Comptes; a click in the occasional list, on the current row of ComptesOcas.
    void pickMarkedAccount(int number);
    void pickUnmarkedAccount();
    void pickOccasionalAccount();

    // "Editer courrier": checks, then the editor (or a direct print when Control was pressed on
    // the button), then the claim.
    void editLetter();
    // " Enregistrer remboursement": the claim without a letter.
    void recordClaimWithoutLetter();
    // The amount typed in the amount field stored ("Valider" or Enter).
    void storeTypedAmount();
    // "Ajoute timbre" clicked; `caption` is the box's caption before the click.
    void toggleStamp(const QString &caption);
    // "Enregistre cases cochées".
    void saveTickedBoxes();
    // A click in the "Reste" field.
    void warnManualRemaining();
    // The direct variant asked for (Control held at the click on "Editer courrier" or "Editer
    // enveloppe", or pressed while it had the focus) or dropped.
    void setDirectPrint(bool on) { m_directPrint = on; }
    bool directPrint() const { return m_directPrint; }

    // The title of the editor window for a letter, and the messages of the tab.
    static QString editorCaption() { return QStringLiteral("Editeur de courrier"); }

    // The envelope settings in force, as last loaded or saved.
    const EnvelopeSettings &envelope() const { return m_envelope; }
    // Envel.txt into the "Enveloppe" panel (showing the tab, and both envelope buttons).
    void loadEnvelope();
    // "Enregistre paramètres enveloppe": checked, stored, a beep.
    void saveEnvelope();
    // " Imprimer enveloppe": built from the tab's blocks and printed at once, no dialog.
    void printEnvelopeNow();
    // "Editer enveloppe": built, then shown in the envelope editor.
    void editEnvelope();

    // "Lancer GMI": the GMI window over the chosen offer, or the text generated at once when the
    // direct variant was asked for; the text replaces the free text.
    void launchGmi();
    // The direct variant of "Lancer GMI" (Control held at its click, or pressed while it had the
    // focus), told before each click.
    void setDirectGmi(bool on) { m_directGmi = on; }
    // Every GMI draw comes from this generator; tests give it a seed to draw the same text again.
    void seedGmi(quint32 seed) { m_random.seed(seed); }

public slots:
    // A sheet was picked in one of the lists, whichever tab it is on.
    void markOfferChosen() { m_offerChosen = true; }

signals:
    // A claim of the offer and account shown is in Rembours3 under `claimKey`, recorded now or
    // kept after the question whether to replace it.
    void claimRecorded(const QString &claimKey);

private:
    bool locateOffer();
    // The managed accounts, marked when `offerName` was claimed for them (none marked without one).
    void fillAccountList(const QString &offerName);
    void fillOfferBlocks();
    void fillAccountBlocks(bool occasional);
    void chooseManagedAccount();
    bool amountIsZero();
    QString letterPath();
    bool saveDirectLetter();
    void recordClaim();
    void afterClaim();
    LetterBlocks letterBlocks() const;
    void buildLetter();
    void warn(const QString &text);
    EnvelopeGeometry buildEnvelope();

    Workspace &m_ws;
    SheetSelection &m_selection;
    LettersView &m_view;
    LetterEditorPort &m_editor;
    bool m_directPrint = false;
    bool m_offerChosen = false;
    QString m_offer;
    ChosenAccount m_account;
    EnvelopeSettings m_envelope;
    bool m_directGmi = false;
    QRandomGenerator m_random{QRandomGenerator::global()->generate()};
};

} // namespace kerbo
