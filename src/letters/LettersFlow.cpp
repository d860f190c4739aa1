/*
 * Drives the letters tab, from picking an offer and an account to writing, printing or saving the
 * letter and filing its claim. prepareTab resets the tab, and offerSelected records the offer's
 * name in m_offer and fills the offer boxes. Choosing an account fills the account boxes and
 * snapshots it in m_account, and editLetter builds the letter from whatever the boxes hold. Most
 * steps read the current row of a shared Table, so locateOffer moves produits back onto m_offer
 * before each use. The flags m_offerChosen and m_directPrint gate and steer the next click.
 */
#include "LettersFlow.h"

#include "Claims.h"
#include "common/Titles.h"
#include "letters/Rtf.h"
#include "sheets/SheetSelection.h"
#include "store/Fields.h"
#include "store/ReportErrors.h"
#include "store/Table.h"
#include "workspace/Workspace.h"

#include <QDir>
#include <QFileInfo>

namespace kerbo {

namespace {
using Box = LettersView::Box;
} // namespace

LettersFlow::LettersFlow(Workspace &ws, SheetSelection &selection, LettersView &view, LetterEditorPort &editor,
                         QObject *parent)
    : QObject(parent), m_ws(ws), m_selection(selection), m_view(view), m_editor(editor)
{
    // Whatever list the sheet was picked in, it is the offer the letters tab is then for.
    connect(&selection, &SheetSelection::sheetSelected, this, &LettersFlow::markOfferChosen);
}

// The one warning box of the tab: title::Warning with the warning icon.
void LettersFlow::warn(const QString &text)
{
    m_ws.services().dialogs.message(title::Warning, text, Dialogs::Icon::Warning);
}

// ---- showing the tab -------------------------------------------------------------------------

void LettersFlow::prepareTab()
{
    // Letter file names are relative to the working folder in the save dialog.
    QDir::setCurrent(m_ws.workDir());
    Table &produits = m_ws.produits();
    Table &comptes = m_ws.comptes();
    m_offer.clear();
    m_account.number = -1;
    bool emptyName = false;
    try {
        produits.ensureOpen();
        m_view.setText(Box::OfferAddress, QString());
        // When the selected sheet's name is not found (including an empty name), the tab falls
        // back to the first offer.
        if (!produits.locate(field::ProductName, m_selection.currentSheetName(), Table::IgnoreCase)) produits.first();
        // True only when the table has rows and the current one has no name. Such a row is
        // deleted, and the whole second block is then skipped for this showing.
        emptyName = !produits.isEmpty() && produits.text(field::ProductName).isEmpty();
        if (emptyName) produits.remove(); // a row left nameless by an interrupted entry
    } catch (const StoreError &) {
        // The tab comes up empty; each action that needs the table tells its error.
    }
    if (!emptyName) {
        try {
            // The list goes to its first offer: no offer is chosen yet, and the accounts are
            // marked for the one the list highlights.
            m_selection.sort(SheetSort::Alphabetical);
            // Sorting moves the cursor, so a nameless row may be current again. It is dropped and
            // the list goes back to its first offer.
            if (!produits.isEmpty() && produits.text(field::ProductName).isEmpty()) {
                produits.remove();
                produits.first();
            }
            // Entries are annotated against the current offer's name. An empty name gives the bare
            // account names.
            fillAccountList(produits.text(field::ProductName));
            loadEnvelope();
            m_view.setOptions(loadLetterOptions(m_ws.settings()));
            comptes.ensureOpen();
            // After the walk in fillAccountList, comptes sits on its last account, so the sender
            // block and date line come from that row.
            const AccountBlocks account = accountBlocksOf(comptes, false, m_ws.services().clock.today());
            m_view.setText(Box::EnvelopeSender, account.sender);
            m_view.setText(Box::DateLine, account.dateLine);
            m_view.setText(Box::BankDetails, QString());
            m_view.setActionsEnabled(false);
            m_view.setOfferLineShown(false);
            m_view.focusOfferList();
            m_view.setAmountField(false, false);
            m_view.setText(Box::SenderAddress, QString());
        } catch (const StoreError &) {
            // As above: the lists stay empty and the actions tell the error.
        }
    }
    // Runs whatever happened above, so these boxes are emptied even when a table failed to open.
    for (Box box : {Box::AmountLine, Box::Enclosures, Box::Barcode}) m_view.setText(box, QString());
    m_view.setAmountField(false, false);
}

void LettersFlow::enterLettersTab()
{
    // Until markOfferChosen runs again on a sheet selection, chooseManagedAccount refuses with a
    // warning.
    m_offerChosen = false;
}

// ---- the offer -------------------------------------------------------------------------------

void LettersFlow::offerSelected()
{
    Table &produits = m_ws.produits();
    if (produits.isEmpty()) return; // the selection told the user; the tab keeps what it shows
    // Kept by name so that later steps can find the row again with locateOffer, even after other
    // code has moved the cursor.
    m_offer = produits.text(field::ProductName);
    // Number -1 marks that no account is chosen for this offer yet.
    m_account.number = -1;
    m_view.setAmountField(true, false);
    m_view.setUnmarkedList(false);
    m_directPrint = false;
    m_view.setText(Box::BankDetails, QString());
    m_view.setAmountField(true, true);
    refillAccountList();
    Table &comptes = m_ws.comptes();
    comptes.ensureOpen();
    // The date line comes from the comptes row left current by refillAccountList's walk, which is
    // its last account.
    m_view.setText(Box::DateLine, accountDateLine(comptes, m_ws.services().clock.today()));
    fillOfferBlocks();
    m_view.setText(Box::SenderAddress, QString());
    m_view.setStampCaption(kAddStampCaption, false);
    m_view.setText(Box::FreeText, QString());
    m_view.setOfferLineShown(true);
    m_view.setActionsEnabled(false);
    // GMI is offered only when the offer type is exactly "SOR".
    m_view.setGmiEnabled(produits.text(field::OfferType) == QLatin1String("SOR"));
}

void LettersFlow::fillOfferBlocks()
{
    // Reads the current produits row, which offerSelected and the flow leave on the chosen offer.
    const OfferBlocks offer = offerBlocksOf(m_ws.produits());
    m_view.setText(Box::ProductName, offer.productName);
    m_view.setText(Box::ExpectedAmount, offer.amount);
    m_view.setText(Box::AmountLine, offer.amountLine);
    m_view.setText(Box::Barcode, offer.barcode);
    m_view.setText(Box::Enclosures, offer.enclosures);
    m_view.setText(Box::OfferAddress, offer.offerAddress);
}

bool LettersFlow::locateOffer()
{
    Table &produits = m_ws.produits();
    produits.ensureOpen();
    // An occasional letter may be written with no offer chosen: it takes the current sheet.
    if (m_offer.isEmpty()) return !produits.isEmpty();
    // Moves the cursor. It fails when the offer was renamed or deleted since it was chosen, and
    // every caller then stops.
    return produits.locate(field::ProductName, m_offer, Table::IgnoreCase);
}

// ---- accounts --------------------------------------------------------------------------------

void LettersFlow::refillAccountList()
{
    fillAccountList(m_offer);
}

void LettersFlow::fillAccountList(const QString &offerName)
{
    Table &comptes = m_ws.comptes();
    Table &rembours3 = m_ws.rembours3();
    comptes.ensureOpen();
    rembours3.ensureOpen();
    QList<AccountItem> items;
    // Walked with the cursor: afterwards the last account is the current row, as the other
    // steps of the tab expect.
    for (comptes.first(); !comptes.eof(); comptes.next()) {
        const ClaimAccount account{comptes.text(field::Name), comptes.text(field::Initials)};
        const QString text = offerName.isEmpty() ? account.name : accountListEntry(rembours3, offerName, account);
        // Each item carries its account number, so a later pick locates by number rather than by
        // the shown text.
        items << AccountItem{text, comptes.integer(field::AccountNumber)};
    }
    m_view.setAccounts(items);
}

void LettersFlow::fillAccountBlocks(bool occasional)
{
    // Reads the current row of whichever table is chosen. The two tables space their bank columns
    // differently, hence the flag.
    Table &account = occasional ? m_ws.comptesOcas() : m_ws.comptes();
    const AccountBlocks blocks = accountBlocksOf(account, occasional, m_ws.services().clock.today());
    m_view.setText(Box::SenderAddress, blocks.address);
    m_view.setText(Box::EnvelopeSender, blocks.sender);
    m_view.setText(Box::BankDetails, blocks.bankDetails);
    m_view.setText(Box::DateLine, blocks.dateLine);
    // A snapshot of the account, so letterPath and recordClaim do not depend on where the cursor
    // sits later.
    m_account = {occasional, account.integer(field::AccountNumber), account.text(field::Name),
                 account.text(field::Initials)};
}

void LettersFlow::chooseManagedAccount()
{
    // Set before the check, so a refused click still leaves m_account marked as managed.
    m_account.occasional = false;
    if (!m_offerChosen) {
        m_ws.services().dialogs.message(title::WarningUnspaced, QStringLiteral("Il faut d'abord sélectionner une offre !"),
                                        Dialogs::Icon::Warning);
        return;
    }
    // Actions stay off while no offer name is held, even with the account blocks filled.
    m_view.setActionsEnabled(!m_offer.isEmpty());
    fillAccountBlocks(false);
}

void LettersFlow::pickMarkedAccount(int number)
{
    Table &comptes = m_ws.comptes();
    comptes.ensureOpen();
    // The item carries its account: a name that begins another one's never picks the wrong one.
    if (!comptes.locate(field::AccountNumber, number)) return;
    chooseManagedAccount();
}

void LettersFlow::pickUnmarkedAccount()
{
    // The unmarked list takes the comptes row that is already current.
    chooseManagedAccount();
}

void LettersFlow::pickOccasionalAccount()
{
    Table &ocas = m_ws.comptesOcas();
    ocas.ensureOpen();
    // An empty ComptesOcas leaves the previous blocks and m_account as they were, but the actions
    // are still enabled.
    if (!ocas.isEmpty()) fillAccountBlocks(true);
    m_view.setActionsEnabled(true);
}

// ---- the letter ------------------------------------------------------------------------------

LetterBlocks LettersFlow::letterBlocks() const
{
    Table &phrase1 = m_ws.phrase1();
    Table &phrase2 = m_ws.phrase2();
    phrase1.ensureOpen();
    phrase2.ensureOpen();
    LetterBlocks b;
    // Boxes are read as they stand, so the user's edits reach the letter. Only the two phrases
    // come from tables, from their current rows.
    b.dateLine = m_view.text(Box::DateLine);
    b.phrase1 = currentSentence(phrase1);
    b.productName = m_view.text(Box::ProductName);
    b.phrase2 = currentSentence(phrase2);
    b.address = m_view.text(Box::SenderAddress);
    b.bankDetails = m_view.text(Box::BankDetails);
    b.barcode = m_view.text(Box::Barcode);
    b.amountLine = m_view.text(Box::AmountLine);
    b.enclosures = m_view.text(Box::Enclosures);
    b.freeText = m_view.text(Box::FreeText);
    return b;
}

void LettersFlow::buildLetter()
{
    fillLetter(m_editor.letterDocument(), letterBlocks(), m_view.options());
    m_editor.setSelectorFont(kLetterFont, int(kLetterFontPt));
}

QString LettersFlow::letterPath()
{
    // The name comes from the product name box and from the initials of the account snapshot taken
    // in fillAccountBlocks.
    return letterFilePath(m_ws.workDir(), m_view.text(Box::ProductName), m_account.initials);
}

bool LettersFlow::amountIsZero()
{
    Table &produits = m_ws.produits();
    if (!locateOffer()) return false;
    // An offer without any amount is let through: its claim gets 0.
    return !produits.isNull(field::PriceEuro) && produits.money(field::PriceEuro) == 0.0;
}

void LettersFlow::editLetter()
{
    m_editor.setCaption(editorCaption());
    const bool occasional = m_account.occasional;
    // For a managed account, an empty sender address box means none was chosen. Occasional letters
    // skip this check.
    if (!occasional && m_view.text(Box::SenderAddress).trimmed().isEmpty()) {
        warn(QStringLiteral("Vous devez sélectionner un compte !"));
        m_directPrint = false;
        return;
    }
    runReportingErrors(m_ws.services().dialogs, [&] {
        if (amountIsZero()) {
            warn(QStringLiteral("Vous devez renseigner le montant du remboursement prévu !"));
        } else if (m_directPrint) {
            m_view.showPrinterPicture();
            // Print path: the claim is recorded only when printing succeeded, the user wants the
            // letter saved, the save succeeded, and the account is managed.
            buildLetter();
            if (!m_editor.printDirect(QStringLiteral("Courrier"))) {
                warn(QStringLiteral("L'impression du courrier a échoué."));
            } else if (m_ws.services().dialogs.question(EditorSession::messageTitle(),
                                                         QStringLiteral("Voulez-vous enregistrer le courrier?")) &&
                       saveDirectLetter() && !occasional) {
                // The cursor may have moved during printing and saving, so the offer is located
                // again before its first piece is read.
                locateOffer();
                if (!m_ws.produits().text(field::piece(1)).isEmpty())
                    recordClaim();
                else
                    warn(QStringLiteral("Enregistrement impossible !"));
            }
        } else {
            buildLetter();
            const QString folder = QDir(m_ws.workDir()).filePath(QStringLiteral("courriers"));
            m_editor.prepareLetter(folder, letterPath());
            const EditorResult result = m_editor.showModal();
            // The claim follows the editor only when it reports the letter done, and never for an
            // occasional account.
            if (result.letterDone && !occasional) recordClaim();
        }
    });
    // Cleared on every path, so the next click opens the editor unless direct printing is asked
    // for again.
    m_directPrint = false;
}

bool LettersFlow::saveDirectLetter()
{
    Dialogs &dialogs = m_ws.services().dialogs;
    const QString folder = QDir(m_ws.workDir()).filePath(QStringLiteral("courriers"));
    // The folder is created before the dialog so that the dialog can start in it.
    QDir().mkpath(folder);
    const QString path = EditorSession::letterTarget(dialogs, folder, letterPath());
    // An empty path means the dialog was cancelled, and nothing is saved.
    if (path.isEmpty()) return false;
    QString error;
    if (rtf::save(path, m_editor.letterDocument(), &error)) return true;
    dialogs.error(EditorSession::saveFailure(path, error));
    return false;
}

// ---- claims ----------------------------------------------------------------------------------

void LettersFlow::recordClaim()
{
    const ClaimAccount account{m_account.name, m_account.initials};
    fileClaim(m_ws, m_offer, account, m_view.text(Box::ExpectedAmount));
    // Computed before afterClaim, which may clear m_offer.
    const QString key = claimKey(m_offer, m_account.initials);
    afterClaim();
    emit claimRecorded(key);
}

void LettersFlow::afterClaim()
{
    Table &produits = m_ws.produits();
    // Only a located offer can be deleted. The decision uses its Remaining field after the claim
    // has been filed.
    if (locateOffer() && m_selection.offerDeletionAfterClaim(produits.text(field::Remaining))) {
        // The offer is gone: nothing to write or record until another one is chosen.
        m_offer.clear();
        m_offerChosen = false;
        m_view.setActionsEnabled(false);
    }
    // Refilled in every case so the marks show the new claim. Once m_offer is cleared, the entries
    // are bare names.
    refillAccountList();
}

void LettersFlow::recordClaimWithoutLetter()
{
    runReportingErrors(m_ws.services().dialogs, [&] {
        if (!mayRecordWithoutLetter(m_ws, m_offer, m_account.occasional)) return;
        recordClaim();
    });
}

// ---- amount, stamp, tick boxes, remaining count ------------------------------------------------

void LettersFlow::storeTypedAmount()
{
    // Read before the lambda, so the text stays the same one used in the warning and in the store.
    const QString typed = m_view.text(Box::ExpectedAmount);
    runReportingErrors(m_ws.services().dialogs, [&] {
        if (!locateOffer()) return;
        const std::optional<QString> line = storeOfferAmount(m_ws.produits(), typed);
        // Not an amount: nothing was stored, and both boxes keep what the user typed.
        if (!line) {
            warn(invalidAmountMessage(typed));
            return;
        }
        m_view.setText(Box::AmountLine, *line);
        // Shown back in the standard form, so a typed "2,5" becomes "2,50 €".
        m_view.setText(Box::ExpectedAmount, shownAmount(m_ws.produits()));
    });
}

void LettersFlow::toggleStamp(const QString &caption)
{
    runReportingErrors(m_ws.services().dialogs, [&] {
        if (!locateOffer()) return;
        const StampToggle t = applyStampToggle(m_ws.produits(), m_ws.settings(), caption);
        if (!t.ok) {
            // On failure the caption stays as it was. The second flag is true whenever that
            // caption is not "Ajoute timbre".
            m_view.setStampCaption(caption, caption != kAddStampCaption);
            m_ws.services().dialogs.error(t.error);
            return;
        }
        // After adding a stamp of 0,48 to 2,5, the caption becomes "Timbre ajouté" and the amount
        // shows 2,98.
        m_view.setStampCaption(t.caption, t.caption != kAddStampCaption);
        m_view.setText(Box::AmountLine, t.amountLine);
        m_view.setText(Box::ExpectedAmount, shownAmount(m_ws.produits()));
    });
}

void LettersFlow::saveTickedBoxes()
{
    // The beep comes before the write, so it sounds even if writing the settings file fails.
    m_ws.services().sound.beep();
    saveLetterOptions(m_ws.settings(), m_view.options());
}

void LettersFlow::warnManualRemaining()
{
    warn(kManualRemainingWarning);
}

} // namespace kerbo
