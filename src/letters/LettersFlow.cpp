#include "LettersFlow.h"

#include "Claims.h"
#include "letters/Rtf.h"
#include "sheets/SheetLifecycle.h"
#include "sheets/SheetSelection.h"
#include "store/Table.h"
#include "workspace/Workspace.h"

#include <QDir>
#include <QFileInfo>

namespace kerbo {

namespace {
const QString kAttention = QStringLiteral("Attention !");
const QString kNom = QStringLiteral("NomProduit");
using Box = LettersView::Box;

void openIfClosed(Table &t)
{
    if (!t.isOpen()) t.open();
}
} // namespace

LettersFlow::LettersFlow(Workspace &ws, SheetSelection &selection, LettersView &view, LetterEditorPort &editor)
    : m_ws(ws), m_selection(selection), m_view(view), m_editor(editor)
{
}

void LettersFlow::warn(const QString &text)
{
    m_ws.services().dialogs.message(kAttention, text, Dialogs::Icon::Warning);
}

// ---- showing the tab -------------------------------------------------------------------------

void LettersFlow::TabSheet6Show()
{
    // Letter file names are relative to the working folder in the save dialog.
    QDir::setCurrent(m_ws.workDir());
    Table &produits = m_ws.produits();
    Table &comptes = m_ws.comptes();
    m_ws.letters.offre.clear();
    m_ws.letters.compte = -1;
    bool emptyName = false;
    try {
        openIfClosed(produits);
        m_view.setText(Box::MemoAdresseOffre, QString());
        if (!produits.locate(kNom, m_ws.sheets.currentSheetName, Table::IgnoreCase)) produits.first();
        emptyName = !produits.isEmpty() && produits.text(kNom).isEmpty();
        if (emptyName) produits.remove(); // a row left nameless by an interrupted entry
    } catch (const StoreError &) {
    }
    if (!emptyName) {
        try {
            // The list goes to its first offer: no offer is chosen yet, and the accounts are
            // marked for the one the list highlights.
            m_selection.sort(SheetSort::Alphabetical);
            if (!produits.isEmpty() && produits.text(kNom).isEmpty()) {
                produits.remove();
                produits.first();
            }
            fillAccountList(produits.text(kNom));
            m_view.setOptions(ChargeParametresCourrier(m_ws.settings()));
            openIfClosed(comptes);
            const AccountBlocks account = blocsCompte(comptes, false, m_ws.services().clock.today());
            m_view.setText(Box::MemoExpediteur, account.expediteur);
            m_view.setText(Box::Memo5, account.villeDate);
            m_view.setText(Box::memorib, QString());
            m_view.setActionsEnabled(false);
            m_view.setOfferLineShown(false);
            m_view.focusOfferList();
            m_view.setAmountField(false, false);
            m_view.setText(Box::MemoAdresse, QString());
        } catch (const StoreError &) {
        }
    }
    for (Box box : {Box::MemoPrix, Box::MemoPieces, Box::MemoCodeBarre}) m_view.setText(box, QString());
    m_view.setAmountField(false, false);
}

void LettersFlow::TabSheet6Enter()
{
    m_ws.letters.offreChoisie = false;
}

// ---- the offer -------------------------------------------------------------------------------

void LettersFlow::offerSelected()
{
    Table &produits = m_ws.produits();
    m_ws.letters.offre = produits.text(kNom);
    m_ws.letters.compte = -1;
    m_view.setAmountField(true, false);
    m_view.setUnmarkedList(false);
    m_impressionDirecte = false;
    m_view.setText(Box::memorib, QString());
    m_view.setAmountField(true, true);
    RemplisListeComptes();
    Table &comptes = m_ws.comptes();
    openIfClosed(comptes);
    m_view.setText(Box::Memo5, MajVilleDate(comptes, m_ws.services().clock.today()));
    fillOfferBlocks();
    m_view.setText(Box::MemoAdresse, QString());
    m_view.setStampCaption(kAjouteTimbre, false);
    m_view.setText(Box::MemoTexteLibre, QString());
    m_view.setOfferLineShown(true);
    m_view.setActionsEnabled(false);
    m_view.setGmiEnabled(produits.text(QStringLiteral("TyOffre")) == QLatin1String("SOR"));
}

void LettersFlow::fillOfferBlocks()
{
    const OfferBlocks offer = blocsOffre(m_ws.produits());
    m_view.setText(Box::DBEdit41, offer.nomProduit);
    m_view.setText(Box::DBEdit36, offer.montant);
    m_view.setText(Box::MemoPrix, offer.prix);
    m_view.setText(Box::MemoCodeBarre, offer.codeBarre);
    m_view.setText(Box::MemoPieces, offer.pieces);
    m_view.setText(Box::MemoAdresseOffre, offer.adresseOffre);
}

bool LettersFlow::locateOffer()
{
    Table &produits = m_ws.produits();
    openIfClosed(produits);
    // An occasional letter may be written with no offer chosen: it takes the current sheet.
    if (m_ws.letters.offre.isEmpty()) return !produits.isEmpty();
    return produits.locate(kNom, m_ws.letters.offre, Table::IgnoreCase);
}

// ---- accounts --------------------------------------------------------------------------------

void LettersFlow::RemplisListeComptes()
{
    fillAccountList(m_ws.letters.offre);
}

void LettersFlow::fillAccountList(const QString &offre)
{
    Table &comptes = m_ws.comptes();
    Table &rembours3 = m_ws.rembours3();
    openIfClosed(comptes);
    openIfClosed(rembours3);
    QList<AccountItem> items;
    // Walked with the cursor: afterwards the last account is the current row, as the other
    // steps of the tab expect.
    for (comptes.first(); !comptes.eof(); comptes.next()) {
        const ClaimAccount account{comptes.text(QStringLiteral("Nom")), comptes.text(QStringLiteral("Initiales"))};
        const QString text = offre.isEmpty() ? account.nom : TesteHistoriqueRembours(rembours3, offre, account);
        items << AccountItem{text, comptes.integer(QStringLiteral("Numero"))};
    }
    m_view.setAccounts(items);
}

void LettersFlow::fillAccountBlocks(bool occasionnel)
{
    Table &account = occasionnel ? m_ws.comptesOcas() : m_ws.comptes();
    const AccountBlocks blocks = blocsCompte(account, occasionnel, m_ws.services().clock.today());
    m_view.setText(Box::MemoAdresse, blocks.adresse);
    m_view.setText(Box::MemoExpediteur, blocks.expediteur);
    m_view.setText(Box::memorib, blocks.rib);
    m_view.setText(Box::Memo5, blocks.villeDate);
    auto &letters = m_ws.letters;
    letters.compteOccasionnel = occasionnel;
    letters.compte = account.integer(QStringLiteral("Numero"));
    letters.compteNom = account.text(QStringLiteral("Nom"));
    letters.compteInitiales = account.text(QStringLiteral("Initiales"));
}

void LettersFlow::chooseManagedAccount()
{
    m_ws.letters.compteOccasionnel = false;
    if (!m_ws.letters.offreChoisie) {
        m_ws.services().dialogs.message(QStringLiteral("Attention!"), QStringLiteral("Il faut d'abord sélectionner une offre !"),
                                        Dialogs::Icon::Warning);
        return;
    }
    m_view.setActionsEnabled(!m_ws.letters.offre.isEmpty());
    fillAccountBlocks(false);
}

void LettersFlow::ListBoxcomptesClick(int numero)
{
    Table &comptes = m_ws.comptes();
    openIfClosed(comptes);
    // The item carries its account: a name that begins another one's never picks the wrong one.
    if (!comptes.locate(QStringLiteral("Numero"), numero)) return;
    chooseManagedAccount();
}

void LettersFlow::DBLookupListBox7Click()
{
    chooseManagedAccount();
}

void LettersFlow::DBLookupListBox5Click()
{
    Table &ocas = m_ws.comptesOcas();
    openIfClosed(ocas);
    if (!ocas.isEmpty()) fillAccountBlocks(true);
    m_view.setActionsEnabled(true);
}

// ---- the letter ------------------------------------------------------------------------------

LetterBlocks LettersFlow::letterBlocks() const
{
    Table &phrase1 = m_ws.phrase1();
    Table &phrase2 = m_ws.phrase2();
    openIfClosed(phrase1);
    openIfClosed(phrase2);
    LetterBlocks b;
    b.villeDate = m_view.text(Box::Memo5);
    b.phrase1 = phraseCourante(phrase1);
    b.nomProduit = m_view.text(Box::DBEdit41);
    b.phrase2 = phraseCourante(phrase2);
    b.adresse = m_view.text(Box::MemoAdresse);
    b.rib = m_view.text(Box::memorib);
    b.codeBarre = m_view.text(Box::MemoCodeBarre);
    b.prix = m_view.text(Box::MemoPrix);
    b.pieces = m_view.text(Box::MemoPieces);
    b.texteLibre = m_view.text(Box::MemoTexteLibre);
    return b;
}

void LettersFlow::buildLetter()
{
    MajRichEdit(m_editor.letterDocument(), letterBlocks(), m_view.options());
    m_editor.setSelectorFont(kLetterFont, int(kLetterFontPt));
}

QString LettersFlow::letterPath()
{
    return SauveCourrier(m_ws.workDir(), m_view.text(Box::DBEdit41), m_ws.letters.compteInitiales);
}

bool LettersFlow::amountIsZero()
{
    Table &produits = m_ws.produits();
    if (!locateOffer()) return false;
    // An offer without any amount is let through: its claim gets 0.
    return !produits.isNull(QStringLiteral("PrixEuro")) && produits.money(QStringLiteral("PrixEuro")) == 0.0;
}

void LettersFlow::BitBtn20Click()
{
    m_editor.setCaption(editorCaption());
    const bool occasionnel = m_ws.letters.compteOccasionnel;
    if (!occasionnel && m_view.text(Box::MemoAdresse).trimmed().isEmpty()) {
        warn(QStringLiteral("Vous devez sélectionner un compte !"));
        m_impressionDirecte = false;
        return;
    }
    try {
        if (amountIsZero()) {
            warn(QStringLiteral("Vous devez renseigner le montant du remboursement prévu !"));
        } else if (m_impressionDirecte) {
            m_view.showPrinterPicture();
            buildLetter();
            if (!m_editor.printDirect(QStringLiteral("Courrier"))) {
                warn(QStringLiteral("L'impression du courrier a échoué."));
            } else if (m_ws.services().dialogs.question(EditorSession::messageTitle(),
                                                         QStringLiteral("Voulez-vous enregistrer le courrier?")) &&
                       saveDirectLetter() && !occasionnel) {
                locateOffer();
                if (!m_ws.produits().text(QStringLiteral("Piece1")).isEmpty())
                    recordClaim();
                else
                    warn(QStringLiteral("Enregistrement impossible !"));
            }
        } else {
            buildLetter();
            const QString folder = QDir(m_ws.workDir()).filePath(QStringLiteral("courriers"));
            m_editor.prepareLetter(folder, letterPath());
            const EditorResult result = m_editor.showModal();
            if (result.letterDone && !occasionnel) recordClaim();
        }
    } catch (const StoreError &e) {
        m_ws.services().dialogs.error(e.message());
    }
    m_impressionDirecte = false;
}

bool LettersFlow::saveDirectLetter()
{
    Dialogs &dialogs = m_ws.services().dialogs;
    const QString folder = QDir(m_ws.workDir()).filePath(QStringLiteral("courriers"));
    QDir().mkpath(folder);
    const QString path = EditorSession::letterTarget(dialogs, folder, letterPath());
    if (path.isEmpty()) return false;
    QString error;
    if (rtf::save(path, m_editor.letterDocument(), &error)) return true;
    dialogs.error(EditorSession::saveFailure(path, error));
    return false;
}

// ---- claims ----------------------------------------------------------------------------------

void LettersFlow::recordClaim()
{
    const ClaimAccount account{m_ws.letters.compteNom, m_ws.letters.compteInitiales};
    EcrireTableRembours(m_ws, m_ws.letters.offre, account, m_view.text(Box::DBEdit36));
    afterClaim();
}

void LettersFlow::afterClaim()
{
    Table &produits = m_ws.produits();
    if (locateOffer() && offerSheetDeletionAfterClaim(m_ws, produits.text(QStringLiteral("Reste")))) {
        // The offer is gone: nothing to write or record until another one is chosen.
        m_ws.letters.offre.clear();
        m_ws.letters.offreChoisie = false;
        m_view.setActionsEnabled(false);
    }
    RemplisListeComptes();
}

void LettersFlow::BitBtn31Click()
{
    try {
        if (!PeutEnregistrerSansCourrier(m_ws, m_ws.letters.offre, m_ws.letters.compteOccasionnel)) return;
        recordClaim();
    } catch (const StoreError &e) {
        m_ws.services().dialogs.error(e.message());
    }
}

// ---- amount, stamp, tick boxes, remaining count ------------------------------------------------

void LettersFlow::RbButton7Click()
{
    const QString typed = m_view.text(Box::DBEdit36);
    try {
        if (!locateOffer()) return;
        const std::optional<QString> line = EnregistreMontant(m_ws.produits(), typed);
        if (!line) {
            warn(messageMontantInvalide(typed));
            return;
        }
        m_view.setText(Box::MemoPrix, *line);
        m_view.setText(Box::DBEdit36, montantAffiche(m_ws.produits()));
    } catch (const StoreError &e) {
        m_ws.services().dialogs.error(e.message());
    }
}

void LettersFlow::CheckBox6Click(const QString &caption)
{
    try {
        if (!locateOffer()) return;
        const StampToggle t = AjouteTimbre(m_ws.produits(), m_ws.settings(), caption);
        if (!t.ok) {
            m_view.setStampCaption(caption, caption != kAjouteTimbre);
            m_ws.services().dialogs.error(t.error);
            return;
        }
        m_view.setStampCaption(t.caption, t.caption != kAjouteTimbre);
        m_view.setText(Box::MemoPrix, t.prix);
        m_view.setText(Box::DBEdit36, montantAffiche(m_ws.produits()));
    } catch (const StoreError &e) {
        m_ws.services().dialogs.error(e.message());
    }
}

void LettersFlow::RbButton8Click()
{
    m_ws.services().sound.beep();
    SauveParametresCourrier(m_ws.settings(), m_view.options());
}

void LettersFlow::DBEdit37Click()
{
    warn(kResteManuel);
}

} // namespace kerbo
