/*
 * Shows the ledger's current claim in a modal dialog. Six line edits are bound to the model's
 * columns through a QDataWidgetMapper, and an unbound date edit carries the refund date. prepare()
 * points the mapper at the model's current row and sets the date to the workspace clock's today;
 * showCurrent() then runs the event loop. The mapper is never submitted here: "Valider" and
 * "Archive rembours" read the edits with typed() and pass them, with the date, to the ledger or to
 * the function given to setArchive(). The window closes only when that call succeeds, and every
 * close goes through done().
 */
#include "RefundsWindow.h"

#include "refunds/ClaimDossier.h"
#include "store/Fields.h"
#include "store/ReportErrors.h"
#include "store/Table.h"
#include "store/TableModel.h"
#include "workspace/Workspace.h"

#include <QDataWidgetMapper>
#include <QDateEdit>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace kerbo {

RefundsWindow::RefundsWindow(Ledger &ledger, TableModel &model, QWidget *parent)
    : QDialog(parent), m_ledger(ledger), m_model(model)
{
    setObjectName(QStringLiteral("TFormRembours"));
    setWindowTitle(QStringLiteral("Gestion des remboursements"));
    setModal(true);

    // Created before any field() call, because each one adds its mapping to it.
    m_mapper = new QDataWidgetMapper(this);
    m_mapper->setModel(&m_model);
    // Typing changes nothing until "Valider": the close box and "Abandonner" store nothing.
    m_mapper->setSubmitPolicy(QDataWidgetMapper::ManualSubmit);

    auto *form = new QFormLayout;
    m_productName = field("DBEditNomProduit", QStringLiteral("Produit :"), field::ProductName, form);
    m_productName->setMinimumWidth(360);
    m_sentDate = field("DBEditDateEnvoi", QStringLiteral("Date d'envoi"), field::SentDate, form);
    m_accountName = field("DBEditNom", QStringLiteral("Compte :"), field::Name, form);
    m_offerType = field("DBEditTyOffre", QStringLiteral("Type d'offre :"), field::OfferType, form);
    m_expectedAmount = field("DBEditMontantPrevu", QStringLiteral("Montant prévu :"), field::ExpectedAmount, form);
    m_receivedAmount = field("DBEditMontantReel", QStringLiteral("Montant réel :"), field::RefundedAmount, form);
    // Not mapped to a column: prepare() sets it, and it reaches the ledger only as the separate
    // date argument of a store or an archive.
    m_refundDate = new QDateEdit(this);
    m_refundDate->setObjectName(QStringLiteral("PickerRembours"));
    m_refundDate->setCalendarPopup(true);
    m_refundDate->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    auto *dateLabel = new QLabel(QStringLiteral("Date rembours :"), this);
    dateLabel->setBuddy(m_refundDate);
    form->addRow(dateLabel, m_refundDate);

    // Auto-default is off so that pressing Enter in a line edit presses none of these buttons.
    auto button = [this](const char *name, const QString &caption, void (RefundsWindow::*slot)()) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(button("BoutonValider", QStringLiteral("Valider"), &RefundsWindow::storeFields));
    buttons->addWidget(button("BoutonAbandonner", QStringLiteral("Abandonner"), &QDialog::reject));
    buttons->addWidget(button("BoutonSupprimeRembours", QStringLiteral("Suprime rembours"), &RefundsWindow::deleteClaim));
    buttons->addWidget(button("BoutonArchiveRembours", QStringLiteral("Archive rembours"), &RefundsWindow::archive));
    buttons->addWidget(button("BoutonDossierPdf", QStringLiteral("Dossier PDF"), &RefundsWindow::makeDossier));

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

QLineEdit *RefundsWindow::field(const char *objectName, const QString &label, const QString &fieldName,
                                QFormLayout *form)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(QLatin1String(objectName));
    auto *caption = new QLabel(label, this);
    caption->setBuddy(edit);
    form->addRow(caption, edit);
    // The column is looked up in the model by field name, not fixed by position.
    m_mapper->addMapping(edit, m_model.column(fieldName));
    return edit;
}

RefundFields RefundsWindow::typed() const
{
    // A snapshot of the edits' text as it stands, which can differ from the model's stored row.
    return {m_productName->text(), m_sentDate->text(), m_accountName->text(),
            m_offerType->text(),    m_expectedAmount->text(), m_receivedAmount->text()};
}

void RefundsWindow::restore(const RefundFields &f)
{
    m_productName->setText(f.productName);
    m_sentDate->setText(f.sentDate);
    m_accountName->setText(f.accountName);
    m_offerType->setText(f.offerType);
    m_expectedAmount->setText(f.expectedAmount);
    m_receivedAmount->setText(f.receivedAmount);
}

void RefundsWindow::prepare()
{
    // Each showing reads the current row again and resets the refund date to today, so a date
    // picked during an earlier showing is not kept.
    m_mapper->setCurrentIndex(m_model.currentRow());
    m_refundDate->setDate(m_ledger.workspace().services().clock.today());
    m_receivedAmount->setFocus();
}

void RefundsWindow::showCurrent()
{
    prepare();
    exec();
}

void RefundsWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centred on the primary screen's available area at every showing; with no primary screen the
    // position is left as it is.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // Focus is set again once the dialog is shown, so the received amount has it even when the
    // dialog is shown without prepare().
    m_receivedAmount->setFocus();
}

void RefundsWindow::done(int result)
{
    // However it closes, what is in view and its totals are read again; a change that was not
    // stored is dropped.
    runReportingErrors(m_ledger.workspace().services().dialogs, [&] { m_ledger.refreshTotals(); });
    QDialog::done(result);
}

void RefundsWindow::storeFields()
{
    const RefundFields fields = typed();
    // On success accept() leads to done(), which refreshes the totals; a refusal keeps the window
    // open.
    if (m_ledger.storeClaimFields(fields, m_refundDate->date())) {
        accept();
        return;
    }
    restore(fields); // refused: the window stays with what was typed
}

void RefundsWindow::deleteClaim()
{
    m_ledger.deleteClaim();
    // accept() follows deleteClaim() in every case, so the totals are refreshed afterwards through
    // done().
    accept();
}

void RefundsWindow::makeDossier()
{
    // The claim as stored: what was typed and not validated is not part of its dossier.
    runReportingErrors(m_ledger.workspace().services().dialogs, [&] {
        // The key comes from the ledger's table at its current record; when that table is closed
        // or empty, makeClaimDossier gets an empty key.
        Table &claims = m_ledger.table();
        makeClaimDossier(m_ledger.workspace(),
                         claims.isOpen() && !claims.isEmpty() ? claims.text(field::ClaimKey) : QString());
    });
}

void RefundsWindow::archive()
{
    const RefundFields fields = typed();
    // With no archive function set, a click is handled like a refusal: the typed text is put back
    // and the window stays open.
    if (m_archive && m_archive(fields, m_refundDate->date())) {
        accept();
        return;
    }
    restore(fields);
}

} // namespace kerbo
