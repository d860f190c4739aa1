#pragma once
// The capture of an offer shown in the browser or pasted from elsewhere, from the capture button
// to a saved sheet: what the Web tab's capture controls show at each step (the sheet-text panel,
// the name panel, the next-step arrows) and the checks and questions before a sheet is written.
// The widgets show this state and hand back what the user typed; nothing here is a widget.
#include "SheetImport.h"

#include <QObject>
#include <QStringList>
#include <functional>

class QTimer;

namespace kerbo {

class Browser;
class CommunityLink;
class SheetSelection;
class Workspace;

// What the capture controls show.
struct CaptureView {
    QString sheetText;               // Memo1
    bool sheetPanelShown = false;    // Panel66
    QString sheetButtonCaption = QStringLiteral("Edition fiche"); // RbButton31
    bool nextToName = false;         // RbButton42
    bool nextToCheck = false;        // RbButton43
    QString name;                    // Edit15
    bool namePanelShown = false;     // PanelNomProduit
    QString nameButtonCaption = QStringLiteral("Modif. nom produit"); // BoutonNomProduit
    bool soundOn = true;             // the shutter sound setting, as last read or chosen
    bool soundKnown = false;         // the menu is ticked once the setting was read or chosen
};

class CaptureFlow : public QObject {
    Q_OBJECT
public:
    // A saved sheet becomes the one the lists of `selection` come back to.
    CaptureFlow(Workspace &ws, SheetSelection &selection, Browser &browser, CommunityLink &community,
                QObject *parent = nullptr);

    const CaptureView &view() const { return m_view; }
    // What the user typed in the sheet text and in the name box.
    void setSheetText(const QString &text) { m_view.sheetText = text; }
    void setName(const QString &name) { m_view.name = name; }
    bool busy() const { return m_busy; }

    // What the Web tab pushes in as it changes: the address bar's text and the pop-up box.
    void setAddressText(const QString &address) { m_address = address; }
    void setPopupBoxTicked(bool ticked) { m_popupBoxTicked = ticked; }

    // Pages may not open windows while this is set. It is set from the start, and again whenever
    // the box is ticked and a site opens, the browser gets the focus or a picture is copied; a
    // capture on the secondary site lifts it, and the five-second timer ("Timer3", which then
    // never stops) sets it again at each tick while the box stays ticked.
    bool popupBlock() const { return m_popupBlock; }
    void blockPopupsIfAsked();
    // The pop-up box clicked: the blocking is turned over; returns the new state for the box.
    bool togglePopupBlocking();
    // The number of the maker's sheet last read from its first line or page, the name of its
    // picture on the maker's site.
    QString makerSheetNumber() const { return m_makerSheetNumber; }
    // A copy of the last captured offer text, shown on the "Produits" tab.
    QString capturedText() const { return m_capturedText; }
    // "Copie visuel" finished: the sheet text becomes the captured text.
    void keepSheetTextAsCaptured();

    // The capture button ("BoutonFiche"). Reads from the browser are answered later: a click
    // while one waits is ignored.
    void captureOffer();
    // Opens the sheet panel with the browser's selection, or closes it.
    void toggleSheetPanel(std::function<void()> done = {});
    void closeSheetPanel(); // closes the sheet panel
    // "Modif. nom produit" and the arrow to the name (`RbButton42`): proposes a name and opens
    // the name panel.
    void openNamePanelWithProposal();
    // Opens or closes the name panel.
    void toggleNamePanel();
    // The check mark (`Image2`, also `RbButton43`, Enter in the name box): checks and saves.
    void saveSheet();
    // Closes the name panel, the name as it was.
    void cancelName();
    // A page gave the product's name (the portal's heading).
    void showName(const QString &name);
    // A maker's page was copied when it loaded: its text fills the sheet text and its copy.
    void showPageText(const QString &text);
    // Leaving a page: the name box emptied, the name panel closed.
    void pageLeaving();
    // At start: nothing captured yet.
    void clear();
    // The name panel gets the focus: the name box left-trimmed, filled by the maker's-site lookup when empty.
    void enterNamePanel();
    // The sheet panel gets the focus: its stub first lines are dropped.
    void enterSheetPanel();

    // The shutter sound setting as read, and as set by the two items of the capture button's menu.
    void readShutterSound();
    void setShutterSound(bool on);

signals:
    void changed();          // the view changed
    void sheetSaved(const QString &name);
    void nameBoxFocus();     // the name panel opened for the user to correct the name
    void blinking(bool on);  // Label70
    void popupBlockChanged(bool blocked);
    void capturedTextChanged(const QString &text);
    // A capture starts: the picture preview shows nothing older.
    void previewOutdated();
    // A partner's offer is being captured: the sheet list shows the alphabetical order.
    void partnerCaptureStarting();
    // A maker's or pasted sheet was saved and wants its picture, downloaded first when it was
    // captured on the maker's site.
    void makerPictureWanted(bool download, const QString &sheetNumber);
    // A principal partner's offer was saved: its photo is fetched.
    void principalPictureWanted(const QString &photo);

private:
    struct Step {
        std::function<void(std::function<void()>)> run;
    };
    void runSteps(QList<Step> steps);
    QStringList lines() const;
    void setLines(const QStringList &lines);
    bool addressHas(const QString &address, const QString &word) const;
    void partnerCapture(OfferSite site, std::function<void()> then);
    void capturePartnerText(OfferSite site, const QString &text);
    void afterSave(const ImportOutcome &outcome, OfferSite site);
    bool refuse(const ImportOutcome &outcome);
    void copySelectionInto(std::function<void(bool)> done);
    void setPopupBlock(bool blocked);
    void setCapturedText(const QString &text);

    Workspace &m_ws;
    SheetSelection &m_selection;
    Browser &m_browser;
    CommunityLink &m_community;
    CaptureView m_view;
    QStringList m_markup;   // the page markup of a maker's sheet (frame 0)
    QString m_nameBeforeEdit;
    bool m_refused = false; // `CaptureRefused`: no shutter sound for this capture
    bool m_busy = false;
    QString m_address;
    bool m_popupBoxTicked = true; // the box starts ticked
    bool m_popupBlock = true;
    QTimer *m_popupTimer = nullptr; // Timer3
    QString m_makerSheetNumber;
    QString m_capturedText;
};

} // namespace kerbo
