/*
 * Builds the letters tab and serves as the view that LettersFlow reads and drives: lists of
 * products and accounts on the left, the letter's text blocks and the action buttons in the
 * middle, the envelope blocks and settings on the right. Clicks, picks and ticks are forwarded to
 * the flow, mostly through runReportingErrors so a failure turns into a dialog. The flow in turn
 * reaches the blocks by Box through text and setText, kept in m_boxes, and drives the tick boxes,
 * buttons and fields through the other setters. The tab creates the envelope editor and the GMI
 * window up front, and its destructor removes the controls while the flow still exists.
 */
#include "LettersTab.h"

#include "EnvelopeSettingsPanel.h"
#include "GmiWindow.h"
#include "LetterEditor.h"
#include "common/ui/DirectVariant.h"
#include "sheets/SheetSelection.h"
#include "sheets/ui/SheetListView.h"
#include "sheets/ui/SheetLists.h"
#include "store/Fields.h"
#include "store/ReportErrors.h"
#include "store/Table.h"
#include "store/ui/FieldBinder.h"
#include "store/ui/TableListView.h"
#include "workspace/Workspace.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextOption>
#include <QTimer>
#include <QVBoxLayout>

namespace kerbo {

namespace {
// Makes a label whose buddy is the control, and gives the control the label's text as its
// accessible name without the trailing colon and blanks: "Date :" becomes "Date " after the chop,
// then "Date" once trimmed.
QLabel *labelFor(QWidget *control, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setBuddy(control);
    // Lists are not named by their buddy label on every platform.
    QString name = text;
    if (name.endsWith(QLatin1Char(':'))) name.chop(1);
    control->setAccessibleName(name.trimmed());
    return label;
}

// The picture shown while a letter goes to the printer: a sheet coming out of a printer.
QPixmap printerPicture(int size)
{
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn on a 48 by 48 grid and scaled to the requested size; at 48 the scale is 1 and the
    // coordinates below are pixels.
    p.scale(size / 48.0, size / 48.0);
    p.setPen(QPen(QColor(60, 60, 60), 1.5));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(14, 4, 20, 14)); // the sheet waiting at the back
    QPainterPath body;
    body.addRoundedRect(QRectF(4, 17, 40, 18), 3, 3);
    p.setBrush(QColor(120, 120, 120));
    p.drawPath(body);
    p.setBrush(QColor(90, 200, 90));
    p.drawEllipse(QPointF(38, 22), 2, 2); // the power light
    p.setBrush(Qt::white);
    p.drawRect(QRectF(12, 29, 24, 15)); // the printed sheet coming out
    p.setPen(QPen(QColor(60, 60, 60), 1));
    // Three text lines on the printed sheet, at y 33, 37 and 41.
    for (int y = 33; y <= 41; y += 4) p.drawLine(QPointF(15, y), QPointF(33, y));
    return picture;
}
} // namespace

LettersTab::LettersTab(Workspace &ws, SheetSelection &selection, LetterEditor &editor, QWidget *parent)
    : QWidget(parent), m_ws(ws), m_selection(selection), m_editor(editor), m_printerTimer(new QTimer(this)),
      m_flow(std::make_unique<LettersFlow>(ws, selection, *this, editor)),
      m_remaining(std::make_unique<FieldBinder>(ws.produits()))
{
    setObjectName(QStringLiteral("LettersTab"));
    m_printerTimer->setObjectName(QStringLiteral("Timer1"));
    // One second after showPrinterPicture starts it, the timer hides the picture; starting it
    // again while it runs restarts that second.
    m_printerTimer->setInterval(1000);
    m_printerTimer->setSingleShot(true);
    // A table that fails to open here must not stop the tab from being built, so the error is
    // swallowed.
    for (Table *t : {&ws.produits(), &ws.comptes(), &ws.comptesOcas(), &ws.phrase1(), &ws.phrase2()}) {
        try {
            t->ensureOpen();
        } catch (const StoreError &) {
            // Tried again, and its error told, when the tab is brought up.
        }
    }
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    // The windows the tab opens exist from the start, like the tab.
    m_envelopeEditor = new LetterEditor(ws.services(), this, LetterEditor::Mode::Envelope);
    m_gmiWindow = new GmiWindow(this);
    // Order matters: buildBlocks and buildEnvelope fill m_boxes and create the tick boxes,
    // buildEnvelope makes m_printerPicture and the envelope buttons, buildButtons makes m_gmiHelp
    // and the letter buttons, all of which are used below.
    layout->addWidget(buildLists());
    auto *middle = new QVBoxLayout;
    middle->addWidget(buildBlocks(), 1);
    middle->addWidget(buildButtons());
    layout->addLayout(middle, 1);
    layout->addWidget(buildEnvelope());
    // The four action buttons start disabled until setActionsEnabled(true) is called.
    setActionsEnabled(false);

    // Each newly selected sheet is offered to the flow; an error it throws is shown as a dialog.
    connect(&selection, &SheetSelection::sheetSelected, this,
            [this] { runReportingErrors(m_ws.services().dialogs, [this] { m_flow->offerSelected(); }); });
    // Connected only after buildEnvelope has created m_printerPicture.
    connect(m_printerTimer, &QTimer::timeout, m_printerPicture, &QWidget::hide);
    // Only a move from another control of the same window enters the tab: the focus handed back
    // when a window or a message closes, or when the user comes back from another program, comes
    // from no control of this window and keeps the chosen offer.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        if (now && isAncestorOf(now) && old && !isAncestorOf(old) && old->window() == window())
            m_flow->enterLettersTab();
    });
    // Keyboard order through the left column: products, the marked accounts, the unmarked-list
    // box, then the occasional accounts.
    setTabOrder(m_offers, m_accounts);
    setTabOrder(m_accounts, m_unmarkedBox);
    setTabOrder(m_unmarkedBox, m_occasional);
    // Above every other control of the tab when shown.
    m_gmiHelp->raise();
}

LettersTab::~LettersTab()
{
    // No signal of the selection reaches this tab once its destruction has begun.
    disconnect(&m_selection, nullptr, this, nullptr);
    // The boxes going away emit focus and editing signals that reach the workflow: they go
    // while it is still there.
    QObject::disconnect(qApp, nullptr, this, nullptr);
    // Deleted in the body of the destructor, while m_flow, a member destroyed only after the body,
    // still exists to receive their last signals.
    qDeleteAll(findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
}

void LettersTab::prepareTab()
{
    // Errors from the flow's preparation are shown in a dialog instead of leaving this method.
    runReportingErrors(m_ws.services().dialogs, [this] { m_flow->prepareTab(); });
}

// ---- building ---------------------------------------------------------------------------------

QWidget *LettersTab::buildLists()
{
    auto *w = new QWidget(this);
    auto *v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    m_offers = new SheetListView(m_selection, m_selection.products(), w);
    m_offers->setObjectName(QStringLiteral("DBLookupListBox3"));
    m_offers->setToolTip(QStringLiteral("Liste des produits"));
    v->addWidget(labelFor(m_offers, QStringLiteral("Liste des produits"), w));
    v->addWidget(m_offers, 2);
    v->addWidget(new LettersSheetButtons(m_ws, m_selection, w));

    m_accounts = new QListWidget(w);
    m_accounts->setObjectName(QStringLiteral("ListBoxcomptes"));
    m_unmarked = new TableListView(m_ws.comptes(), field::Name, w);
    m_unmarked->setObjectName(QStringLiteral("DBLookupListBox7"));
    // Page 0 is the marked accounts list, page 1 the unmarked one; the check box below switches
    // between them.
    m_accountLists = new QStackedWidget(w);
    m_accountLists->addWidget(m_accounts);
    m_accountLists->addWidget(m_unmarked);
    auto *accountsLabel = labelFor(m_accounts, QStringLiteral("Comptes"), w);
    v->addWidget(accountsLabel);
    v->addWidget(m_accountLists, 1);
    m_unmarkedBox = new QCheckBox(QStringLiteral("Liste sans marquage"), w);
    m_unmarkedBox->setObjectName(QStringLiteral("RbCheckBox1"));
    v->addWidget(m_unmarkedBox);
    connect(m_unmarkedBox, &QCheckBox::toggled, this, [this, accountsLabel](bool on) {
        m_accountLists->setCurrentIndex(on ? 1 : 0);
        // The label's buddy follows the visible list, so its shortcut focuses the list actually
        // shown.
        accountsLabel->setBuddy(on ? static_cast<QWidget *>(m_unmarked) : m_accounts);
        m_unmarked->setAccessibleName(QStringLiteral("Comptes"));
    });
    m_unmarked->setAccessibleName(QStringLiteral("Comptes"));
    connect(m_accounts, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        // Each item carries its account number under Qt::UserRole, set by setAccounts.
        const int number = item->data(Qt::UserRole).toInt();
        runReportingErrors(m_ws.services().dialogs, [&] { m_flow->pickMarkedAccount(number); });
    });
    connect(m_unmarked, &TableListView::picked, this,
            [this] { runReportingErrors(m_ws.services().dialogs, [this] { m_flow->pickUnmarkedAccount(); }); });

    auto *ocas = new QGroupBox(QStringLiteral("Comptes occasionnels"), w);
    ocas->setObjectName(QStringLiteral("PanelComptesOccasionnels"));
    auto *ov = new QVBoxLayout(ocas);
    m_occasional = new TableListView(m_ws.comptesOcas(), field::Name, ocas);
    m_occasional->setObjectName(QStringLiteral("DBLookupListBox5"));
    m_occasional->setToolTip(QStringLiteral("Liste des compres non gérés"));
    m_occasional->setAccessibleName(QStringLiteral("Comptes occasionnels"));
    ov->addWidget(m_occasional);
    v->addWidget(ocas, 1);
    connect(m_occasional, &TableListView::picked, this,
            [this] { runReportingErrors(m_ws.services().dialogs, [this] { m_flow->pickOccasionalAccount(); }); });
    w->setMaximumWidth(260);
    return w;
}

// Creates a text block that is `lines` lines high plus both frames and 8 pixels, and registers it
// under `which` so text and setText reach it; with a 16-pixel line spacing and a 1-pixel frame, 4
// lines give 64 + 2 + 8 = 74 pixels.
QPlainTextEdit *LettersTab::box(Box which, const char *name, int lines)
{
    auto *edit = new QPlainTextEdit(this);
    edit->setObjectName(QString::fromLatin1(name));
    // Tab leaves the block instead of inserting a tab character.
    edit->setTabChangesFocus(true);
    const int line = edit->fontMetrics().lineSpacing();
    edit->setFixedHeight(line * lines + 2 * edit->frameWidth() + 8);
    m_boxes.insert(int(which), edit);
    return edit;
}

// Makes a check box tied to a block: its state sets the block's text colour, and its caption
// becomes the block's accessible name.
QCheckBox *LettersTab::tick(const char *name, const QString &caption, QPlainTextEdit *block)
{
    auto *t = new QCheckBox(caption, this);
    t->setObjectName(QString::fromLatin1(name));
    m_ticked.insert(t, block);
    block->setAccessibleName(caption);
    connect(t, &QCheckBox::toggled, this, [this, t] { tickChanged(t); });
    // Run once so the block has the colour of the unticked state from the start.
    tickChanged(t);
    return t;
}

void LettersTab::tickChanged(QCheckBox *t)
{
    QPlainTextEdit *block = m_ticked.value(t);
    QPalette p = block->palette();
    // blockColour gives the text colour for a ticked or an unticked block.
    p.setColor(QPalette::Text, blockColour(t->isChecked()));
    block->setPalette(p);
}

QWidget *LettersTab::buildBlocks()
{
    auto *w = new QWidget(this);
    auto *g = new QGridLayout(w);
    g->setContentsMargins(0, 0, 0, 0);
    int row = 0;
    auto *date = box(Box::DateLine, "Memo5", 1);
    g->addWidget(labelFor(date, QStringLiteral("Date :"), w), row, 0);
    g->addWidget(date, row++, 1);
    auto *phrase1 = new TableListView(m_ws.phrase1(), field::Sentence1, w);
    phrase1->setObjectName(QStringLiteral("DBLookupListBoxPhrase1"));
    // Three lines of the list's font plus 8 pixels.
    phrase1->setFixedHeight(phrase1->fontMetrics().lineSpacing() * 3 + 8);
    g->addWidget(labelFor(phrase1, QStringLiteral("Phrase 1 :"), w), row, 0);
    g->addWidget(phrase1, row++, 1);

    m_offerLine = new QLineEdit(w);
    m_offerLine->setObjectName(QStringLiteral("DBEdit41"));
    // The name is the offer's key: a letter never renames its sheet.
    m_offerLine->setReadOnly(true);
    // Stands in the offer line's place; setOfferLineShown keeps exactly one of the two visible.
    m_offerPlaceholder = new QLineEdit(w);
    m_offerPlaceholder->setObjectName(QStringLiteral("DBEdit41Vide"));
    m_offerPlaceholder->setReadOnly(true);
    m_offerPlaceholder->setAccessibleName(QStringLiteral("Produit"));
    auto *offerRow = new QHBoxLayout;
    offerRow->addWidget(m_offerLine);
    offerRow->addWidget(m_offerPlaceholder);
    g->addWidget(labelFor(m_offerLine, QStringLiteral("Produit :"), w), row, 0);
    g->addLayout(offerRow, row++, 1);
    // Registered like the blocks, so text(Box::ProductName) reads this line edit.
    m_boxes.insert(int(Box::ProductName), m_offerLine);
    // Hidden at first, leaving the placeholder until setOfferLineShown(true).
    m_offerLine->hide();

    auto *phrase2 = new TableListView(m_ws.phrase2(), field::Sentence2, w);
    phrase2->setObjectName(QStringLiteral("DBLookupListBoxPhrase2"));
    phrase2->setFixedHeight(phrase2->fontMetrics().lineSpacing() * 3 + 8);
    g->addWidget(labelFor(phrase2, QStringLiteral("Phrase 2 :"), w), row, 0);
    g->addWidget(phrase2, row++, 1);

    auto *sender = box(Box::SenderAddress, "MemoAdresse", 4);
    g->addWidget(labelFor(sender, QStringLiteral("Expéditeur :"), w), row, 0);
    g->addWidget(sender, row++, 1);
    auto *bankDetails = box(Box::BankDetails, "memorib", 5);
    m_tickRib = tick("CheckBoxRib", QStringLiteral("Coordonnées bancaires"), bankDetails);
    // The bank details use a fixed-width font and are centred line by line.
    bankDetails->setStyleSheet(QStringLiteral("QPlainTextEdit { font-family: monospace; }"));
    QTextOption centred = bankDetails->document()->defaultTextOption();
    centred.setAlignment(Qt::AlignHCenter);
    bankDetails->document()->setDefaultTextOption(centred);
    g->addWidget(m_tickRib, row, 0);
    g->addWidget(bankDetails, row++, 1);
    auto *barcode = box(Box::Barcode, "MemoCodeBarre", 1);
    m_tickBarcode = tick("CheckBoxcodebarre", QStringLiteral("Code barre"), barcode);
    g->addWidget(m_tickBarcode, row, 0);
    g->addWidget(barcode, row++, 1);

    m_amount = new QLineEdit(w);
    m_amount->setObjectName(QStringLiteral("DBEdit36"));
    m_amount->setToolTip(QStringLiteral("Cette valeur est modifiable"));
    // The filter changes its background colour as it gains or loses focus (see eventFilter).
    m_amount->installEventFilter(this);
    m_boxes.insert(int(Box::ExpectedAmount), m_amount);
    m_amountValidate = new QPushButton(QStringLiteral("OK"), w);
    m_amountValidate->setObjectName(QStringLiteral("RbButton7"));
    m_amountValidate->setToolTip(QStringLiteral("Valider"));
    m_amountValidate->setAccessibleName(QStringLiteral("Valider"));
    m_stamp = new QCheckBox(kAddStampCaption, w);
    m_stamp->setObjectName(QStringLiteral("CheckBox6"));
    auto *amountRow = new QHBoxLayout;
    amountRow->addWidget(m_amount);
    amountRow->addWidget(m_amountValidate);
    amountRow->addWidget(m_stamp);
    amountRow->addStretch();
    g->addWidget(labelFor(m_amount, QStringLiteral("Remboursement prévu :"), w), row, 0);
    g->addLayout(amountRow, row++, 1);
    // Return first moves the focus to OK, so the amount box gets its focus-out, and its background
    // changes back, before the click runs as it would with the mouse.
    connect(m_amount, &QLineEdit::returnPressed, this, [this] {
        m_amountValidate->setFocus();
        m_amountValidate->click();
    });
    connect(m_amountValidate, &QPushButton::clicked, this, [this] { m_flow->storeTypedAmount(); });
    // The flow receives the caption the box shows at the time of the click.
    connect(m_stamp, &QCheckBox::clicked, this, [this] { m_flow->toggleStamp(m_stamp->text()); });

    auto *price = box(Box::AmountLine, "MemoPrix", 1);
    m_tickPrice = tick("CheckBoxprix", QStringLiteral("Montant"), price);
    g->addWidget(m_tickPrice, row, 0);
    g->addWidget(price, row++, 1);
    auto *enclosures = box(Box::Enclosures, "MemoPieces", 6);
    m_tickEnclosures = tick("CheckBoxPiecesJointes", QStringLiteral("Pièces jointes"), enclosures);
    g->addWidget(m_tickEnclosures, row, 0);
    g->addWidget(enclosures, row++, 1);

    auto *free = box(Box::FreeText, "MemoTexteLibre", 4);
    g->addWidget(labelFor(free, QStringLiteral("Texte libre :"), w), row, 0);
    g->addWidget(free, row++, 1);
    m_words = new QLabel(QStringLiteral("0"), w);
    m_words->setObjectName(QStringLiteral("LabelNombreMots"));
    m_lines = new QLabel(QStringLiteral("0"), w);
    m_lines->setObjectName(QStringLiteral("LabelNombreLignes"));
    auto *counters = new QHBoxLayout;
    counters->addWidget(new QLabel(QStringLiteral("Nombre de mots :"), w));
    counters->addWidget(m_words);
    counters->addSpacing(20);
    counters->addWidget(new QLabel(QStringLiteral("Nombre de lignes :"), w));
    counters->addWidget(m_lines);
    counters->addStretch();
    g->addLayout(counters, row++, 1);
    // The word and line counters follow every change of the free text.
    connect(free, &QPlainTextEdit::textChanged, this, &LettersTab::countFreeText);
    return w;
}

QWidget *LettersTab::buildEnvelope()
{
    auto *w = new QWidget(this);
    auto *v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    auto *sender = box(Box::EnvelopeSender, "MemoExpediteur", 4);
    m_tickSender = tick("CheckBox1", QStringLiteral("Expéditeur sur l'enveloppe"), sender);
    v->addWidget(m_tickSender);
    v->addWidget(sender);
    auto *recipient = box(Box::OfferAddress, "MemoAdresseOffre", 6);
    v->addWidget(labelFor(recipient, QStringLiteral("Destinataire :"), w));
    v->addWidget(recipient);
    auto *save = new QPushButton(QStringLiteral("Cases"), w);
    save->setObjectName(QStringLiteral("RbButton8"));
    save->setToolTip(QStringLiteral("Enregistre cases cochées"));
    save->setAccessibleName(QStringLiteral("Enregistre cases cochées"));
    v->addWidget(save, 0, Qt::AlignLeft);
    connect(save, &QPushButton::clicked, this, [this] { m_flow->saveTickedBoxes(); });
    m_envelopePanel = new EnvelopeSettingsPanel(w);
    // Both buttons belong to the envelope panel; the tab only connects them and enables or
    // disables them in setActionsEnabled.
    m_printEnvelope = m_envelopePanel->printButton();
    m_editEnvelope = m_envelopePanel->editButton();
    v->addWidget(m_envelopePanel);
    connect(m_envelopePanel->saveButton(), &QPushButton::clicked, this, [this] { m_flow->saveEnvelope(); });
    connect(m_printEnvelope, &QPushButton::clicked, this, [this] { m_flow->printEnvelopeNow(); });
    // Control on "Editer enveloppe" is the letter's direct print, as on "Editer courrier"; made
    // before the click handler.
    new DirectVariant(m_editEnvelope, [this](bool direct) { m_flow->setDirectPrint(direct); });
    connect(m_editEnvelope, &QPushButton::clicked, this, [this] { m_flow->editEnvelope(); });

    auto *remainingBox = new QGroupBox(QStringLiteral("Reste"), w);
    remainingBox->setObjectName(QStringLiteral("PanelReste"));
    auto *rh = new QHBoxLayout(remainingBox);
    m_remainingField = new QLineEdit(remainingBox);
    m_remainingField->setObjectName(QStringLiteral("DBEdit37"));
    m_remainingField->setMaximumWidth(50);
    m_remainingField->installEventFilter(this);
    rh->addWidget(labelFor(m_remainingField, QStringLiteral("Il reste :"), remainingBox));
    rh->addWidget(m_remainingField);
    auto *remainingNote = new QLabel(QStringLiteral("produit(s) à acheter sur les comptes"), remainingBox);
    remainingNote->setWordWrap(true);
    rh->addWidget(remainingNote, 1);
    v->addWidget(remainingBox);
    // The field shows the Remaining value of the product table's current row, reloaded whenever
    // that row changes.
    m_remaining->bind(m_remainingField, field::Remaining);
    m_remaining->load();
    connect(&m_ws.produits(), &Table::currentChanged, this, [this] { m_remaining->load(); });
    connect(m_remainingField, &QLineEdit::editingFinished, this, [this] {
        QString error;
        // Stored only when the field was changed; a failed store shows its error and leaves the
        // typed text in place.
        if (m_remaining->modified() && !m_remaining->store(&error)) m_ws.services().dialogs.error(error);
    });
    v->addStretch();
    m_printerPicture = new QLabel(w);
    m_printerPicture->setObjectName(QStringLiteral("ImageImprimante"));
    m_printerPicture->setPixmap(printerPicture(48));
    m_printerPicture->setToolTip(QStringLiteral("Impression en cours"));
    // Hidden until showPrinterPicture shows it for one second.
    m_printerPicture->hide();
    v->addWidget(m_printerPicture);
    w->setMaximumWidth(300);
    return w;
}

QWidget *LettersTab::buildButtons()
{
    auto *w = new QWidget(this);
    auto *h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    auto button = [&](const char *name, const QString &caption, const QString &hint) {
        auto *b = new QPushButton(caption, w);
        b->setObjectName(QString::fromLatin1(name));
        // The tooltip is set only when a hint is given.
        if (!hint.isEmpty()) b->setToolTip(hint);
        h->addWidget(b);
        return b;
    };
    m_editLetter = button("BitBtn20", QStringLiteral("Editer courrier"), QStringLiteral("Ouvre l'éditeur de courrier"));
    m_record = button("BitBtn31", QStringLiteral(" Enregistrer remboursement"),
                      QStringLiteral("Enregistre le remboursement sans imprimer le courrier"));
    m_gmi = button("BoutonGMi", QStringLiteral("Lancer GMI"),
                   QStringLiteral("Cliquez en appuyant sur la touche CTRL pour générer directement"));
    m_gmiHelp = new GmiHelpPanel(this);
    h->addWidget(m_gmiHelp->makeButton(w));
    m_dossier = button("BoutonDossierPdf", QStringLiteral("Dossier PDF"),
                       QStringLiteral("Le courrier, les scans et la fiche du remboursement enregistré, en un seul PDF"));
    // Enabled only once the flow has reported a recorded claim.
    m_dossier->setEnabled(false);
    connect(m_flow.get(), &LettersFlow::claimRecorded, this, [this](const QString &key) {
        // Each claimRecorded replaces the kept key, so the dossier is always asked for the most
        // recent claim.
        m_lastClaim = key;
        m_dossier->setEnabled(true);
    });
    connect(m_dossier, &QPushButton::clicked, this, [this] { emit claimDossierRequested(m_lastClaim); });
    h->addStretch();
    // Control held at the click, or pressed while the button has the focus, asks for the direct
    // variant; made before the click handlers so that the flow knows it when they run.
    new DirectVariant(m_editLetter, [this](bool direct) { m_flow->setDirectPrint(direct); });
    new DirectVariant(m_gmi, [this](bool direct) { m_flow->setDirectGmi(direct); });
    connect(m_editLetter, &QPushButton::clicked, this, [this] { m_flow->editLetter(); });
    connect(m_gmi, &QPushButton::clicked, this, [this] { m_flow->launchGmi(); });
    connect(m_record, &QPushButton::clicked, this, [this] { m_flow->recordClaimWithoutLetter(); });
    // GMI starts disabled; setGmiEnabled turns it on.
    m_gmi->setEnabled(false);
    return w;
}

// ---- events -----------------------------------------------------------------------------------

bool LettersTab::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_amount) {
        // White while typed in, the face colour otherwise.
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            QPalette p = m_amount->palette();
            // White while the box has the focus, the button face colour of the tab otherwise.
            p.setColor(QPalette::Base, event->type() == QEvent::FocusIn ? QColor(Qt::white)
                                                                         : palette().color(QPalette::Button));
            m_amount->setPalette(p);
        }
    } else if (watched == m_remainingField && event->type() == QEvent::MouseButtonPress) {
        // After the click is delivered, not inside it.
        QMetaObject::invokeMethod(this, [this] { m_flow->warnManualRemaining(); }, Qt::QueuedConnection);
    }
    // No event is consumed here; each goes on to its target.
    return QWidget::eventFilter(watched, event);
}

void LettersTab::countFreeText()
{
    // FreeText was registered by box() as a QPlainTextEdit.
    auto *free = static_cast<QPlainTextEdit *>(m_boxes.value(int(Box::FreeText)));
    m_words->setText(QString::number(countWords(free->toPlainText())));
    m_lines->setText(QString::number(countLines(*free->document())));
}

// ---- LettersView ------------------------------------------------------------------------------

QString LettersTab::text(Box which) const
{
    // A Box never registered gives a null widget, and so an empty string.
    QWidget *w = m_boxes.value(int(which));
    // The raw text keeps the no-break space of the amount ("2,50 €") that plain text turns into
    // an ordinary blank.
    if (auto *edit = qobject_cast<QPlainTextEdit *>(w))
        return edit->document()->toRawText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    if (auto *line = qobject_cast<QLineEdit *>(w)) return line->text();
    return QString();
}

void LettersTab::setText(Box which, const QString &text)
{
    // A Box never registered is ignored.
    QWidget *w = m_boxes.value(int(which));
    if (auto *edit = qobject_cast<QPlainTextEdit *>(w))
        edit->setPlainText(text);
    else if (auto *line = qobject_cast<QLineEdit *>(w))
        line->setText(text);
}

LetterOptions LettersTab::options() const
{
    LetterOptions o;
    o.sender = m_tickSender->isChecked();
    o.enclosures = m_tickEnclosures->isChecked();
    o.bankDetails = m_tickRib->isChecked();
    o.barcode = m_tickBarcode->isChecked();
    o.amountLine = m_tickPrice->isChecked();
    return o;
}

void LettersTab::setOptions(const LetterOptions &o)
{
    // Each setChecked that changes the state emits toggled, so the block colours follow through
    // tickChanged.
    m_tickSender->setChecked(o.sender);
    m_tickEnclosures->setChecked(o.enclosures);
    m_tickRib->setChecked(o.bankDetails);
    m_tickBarcode->setChecked(o.barcode);
    m_tickPrice->setChecked(o.amountLine);
}

void LettersTab::setAccounts(const QList<AccountItem> &items)
{
    // Rebuilt from scratch; the number stored under Qt::UserRole is what a click hands to
    // pickMarkedAccount.
    m_accounts->clear();
    for (const AccountItem &item : items) {
        auto *i = new QListWidgetItem(item.text, m_accounts);
        i->setData(Qt::UserRole, item.number);
    }
}

void LettersTab::setUnmarkedList(bool shown)
{
    // setChecked emits toggled when the state changes, so the stacked list and the label's buddy
    // follow as after a user click.
    m_unmarkedBox->setChecked(shown);
}

void LettersTab::setActionsEnabled(bool enabled)
{
    // The two envelope buttons are the envelope panel's print and edit buttons.
    for (QPushButton *b : {m_editLetter, m_record, m_printEnvelope, m_editEnvelope}) b->setEnabled(enabled);
}

void LettersTab::setOfferLineShown(bool shown)
{
    // Exactly one of the offer line and its placeholder is visible after this call.
    m_offerLine->setVisible(shown);
    m_offerPlaceholder->setVisible(!shown);
}

void LettersTab::setAmountField(bool visible, bool enabled)
{
    m_amount->setVisible(visible);
    m_amount->setEnabled(enabled);
}

void LettersTab::setStampCaption(const QString &caption, bool ticked)
{
    m_stamp->setText(caption);
    // setChecked does not emit clicked, so setting the box here never calls toggleStamp back.
    m_stamp->setChecked(ticked);
}

void LettersTab::setGmiEnabled(bool enabled)
{
    m_gmi->setEnabled(enabled);
}

void LettersTab::showPrinterPicture()
{
    m_printerPicture->show();
    // Calling again while the picture is shown pushes its hiding to one second after the latest
    // call.
    m_printerTimer->start();
}

void LettersTab::focusOfferList()
{
    m_offers->setFocus();
}

EnvelopePanel LettersTab::envelopePanel() const
{
    return m_envelopePanel->values();
}

void LettersTab::setEnvelopePanel(const EnvelopePanel &panel)
{
    m_envelopePanel->setValues(panel);
}

EnvelopeEditorPort &LettersTab::envelopeEditor()
{
    // The Envelope-mode editor created in the constructor as a child of the tab.
    return *m_envelopeEditor;
}

bool LettersTab::askGmiParameters(gmi::Parameters &parameters)
{
    // Whatever the GMI window's ask returns, with `parameters` handed to it by reference.
    return m_gmiWindow->ask(parameters);
}

} // namespace kerbo
