#pragma once
// The "Courriers" tab: the offer list, the accounts, the letter's blocks with their tick boxes,
// the envelope's address blocks, the remaining count and the action buttons. Every rule is the
// workflow's (LettersFlow); this widget shows what it is told and forwards the user's actions.
#include "letters/LettersFlow.h"

#include <QHash>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTimer;

namespace kerbo {

class EnvelopeSettingsPanel;
class FieldBinder;
class GmiHelpPanel;
class GmiWindow;
class LetterEditor;
class SheetListView;
class SheetSelection;
class TableListView;
class Workspace;

class LettersTab : public QWidget, public LettersView {
    Q_OBJECT
public:
    LettersTab(Workspace &ws, SheetSelection &selection, LetterEditor &editor, QWidget *parent = nullptr);
    ~LettersTab() override;

    LettersFlow &flow() { return *m_flow; }
    void prepareTab();
    // The envelope editor (TForm17) and the GMI window (TFormGMI), made with the tab.
    LetterEditor *envelopeEditorWindow() const { return m_envelopeEditor; }
    GmiWindow *gmiWindow() const { return m_gmiWindow; }

    // LettersView
    QString text(Box box) const override;
    void setText(Box box, const QString &text) override;
    LetterOptions options() const override;
    void setOptions(const LetterOptions &options) override;
    void setAccounts(const QList<AccountItem> &items) override;
    void setUnmarkedList(bool shown) override;
    void setActionsEnabled(bool enabled) override;
    void setOfferLineShown(bool shown) override;
    void setAmountField(bool visible, bool enabled) override;
    void setStampCaption(const QString &caption, bool ticked) override;
    void setGmiEnabled(bool enabled) override;
    void showPrinterPicture() override;
    void focusOfferList() override;
    EnvelopePanel envelopePanel() const override;
    void setEnvelopePanel(const EnvelopePanel &panel) override;
    EnvelopeEditorPort &envelopeEditor() override;
    bool askGmiParameters(gmi::Parameters &parameters) override;

signals:
    // "Dossier PDF": the dossier of the claim recorded last on this tab.
    void claimDossierRequested(const QString &claimKey);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildLists();
    QWidget *buildBlocks();
    QWidget *buildEnvelope();
    QWidget *buildButtons();
    QPlainTextEdit *box(Box which, const char *name, int lines);
    QCheckBox *tick(const char *name, const QString &caption, QPlainTextEdit *block);
    void tickChanged(QCheckBox *tick);
    void countFreeText();

    Workspace &m_ws;
    SheetSelection &m_selection;
    LetterEditor &m_editor;
    LetterEditor *m_envelopeEditor = nullptr;
    GmiWindow *m_gmiWindow = nullptr;
    GmiHelpPanel *m_gmiHelp = nullptr;
    EnvelopeSettingsPanel *m_envelopePanel = nullptr;
    QTimer *m_printerTimer = nullptr; // hides the printer picture a second after a direct print
    std::unique_ptr<LettersFlow> m_flow;
    std::unique_ptr<FieldBinder> m_remaining;

    QHash<int, QWidget *> m_boxes; // by Box
    QHash<QCheckBox *, QPlainTextEdit *> m_ticked; // tick box -> the block it chooses
    SheetListView *m_offers = nullptr;
    QListWidget *m_accounts = nullptr;
    TableListView *m_unmarked = nullptr;
    QStackedWidget *m_accountLists = nullptr;
    QCheckBox *m_unmarkedBox = nullptr;
    TableListView *m_occasional = nullptr;
    QLineEdit *m_offerLine = nullptr;
    QLineEdit *m_offerPlaceholder = nullptr;
    QLineEdit *m_amount = nullptr;
    QPushButton *m_amountValidate = nullptr;
    QCheckBox *m_stamp = nullptr;
    QCheckBox *m_tickSender = nullptr, *m_tickRib = nullptr, *m_tickBarcode = nullptr, *m_tickPrice = nullptr,
              *m_tickEnclosures = nullptr;
    QLabel *m_words = nullptr;
    QLabel *m_lines = nullptr;
    QLineEdit *m_remainingField = nullptr;
    QPushButton *m_editLetter = nullptr, *m_record = nullptr, *m_printEnvelope = nullptr, *m_editEnvelope = nullptr,
                *m_gmi = nullptr;
    QLabel *m_printerPicture = nullptr;
    QPushButton *m_dossier = nullptr; // after a claim was recorded
    QString m_lastClaim;
};

} // namespace kerbo
