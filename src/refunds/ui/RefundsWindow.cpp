#include "RefundsWindow.h"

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

    m_mapper = new QDataWidgetMapper(this);
    m_mapper->setModel(&m_model);
    // Typing changes nothing until "Valider": the close box and "Abandonner" store nothing.
    m_mapper->setSubmitPolicy(QDataWidgetMapper::ManualSubmit);

    auto *form = new QFormLayout;
    m_nomProduit = field("DBEditNomProduit", QStringLiteral("Produit :"), QStringLiteral("NomProduit"), form);
    m_nomProduit->setMinimumWidth(360);
    m_dateEnvoi = field("DBEditDateEnvoi", QStringLiteral("Date d'envoi"), QStringLiteral("DateEnvoi"), form);
    m_nom = field("DBEditNom", QStringLiteral("Compte :"), QStringLiteral("Nom"), form);
    m_tyOffre = field("DBEditTyOffre", QStringLiteral("Type d'offre :"), QStringLiteral("TyOffre"), form);
    m_montantPrevu = field("DBEditMontantPrevu", QStringLiteral("Montant prévu :"), QStringLiteral("MontantPrevu"), form);
    m_montantReel = field("DBEditMontantReel", QStringLiteral("Montant réel :"), QStringLiteral("MontantReel"), form);
    m_dateRembours = new QDateEdit(this);
    m_dateRembours->setObjectName(QStringLiteral("PickerRembours"));
    m_dateRembours->setCalendarPopup(true);
    m_dateRembours->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    auto *dateLabel = new QLabel(QStringLiteral("Date rembours :"), this);
    dateLabel->setBuddy(m_dateRembours);
    form->addRow(dateLabel, m_dateRembours);

    auto button = [this](const char *name, const QString &caption, void (RefundsWindow::*slot)()) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(button("BoutonValider", QStringLiteral("Valider"), &RefundsWindow::valider));
    buttons->addWidget(button("BoutonAbandonner", QStringLiteral("Abandonner"), &QDialog::reject));
    buttons->addWidget(button("BoutonSupprimeRembours", QStringLiteral("Suprime rembours"), &RefundsWindow::supprime));
    buttons->addWidget(button("BoutonArchiveRembours", QStringLiteral("Archive rembours"), &RefundsWindow::archive));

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
    m_mapper->addMapping(edit, m_model.column(fieldName));
    return edit;
}

RefundFields RefundsWindow::typed() const
{
    return {m_nomProduit->text(), m_dateEnvoi->text(), m_nom->text(),
            m_tyOffre->text(),    m_montantPrevu->text(), m_montantReel->text()};
}

void RefundsWindow::restore(const RefundFields &f)
{
    m_nomProduit->setText(f.nomProduit);
    m_dateEnvoi->setText(f.dateEnvoi);
    m_nom->setText(f.nom);
    m_tyOffre->setText(f.tyOffre);
    m_montantPrevu->setText(f.montantPrevu);
    m_montantReel->setText(f.montantReel);
}

void RefundsWindow::prepare()
{
    m_mapper->setCurrentIndex(m_model.currentRow());
    m_dateRembours->setDate(m_ledger.workspace().services().clock.today());
    m_montantReel->setFocus();
}

void RefundsWindow::showCurrent()
{
    prepare();
    exec();
}

void RefundsWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    m_montantReel->setFocus();
}

void RefundsWindow::done(int result)
{
    // However it closes, what is in view and its totals are read again; a change that was not
    // stored is dropped.
    try {
        m_ledger.MiseAJourTotaux();
    } catch (const StoreError &e) {
        m_ledger.workspace().services().dialogs.error(e.message());
    }
    QDialog::done(result);
}

void RefundsWindow::valider()
{
    const RefundFields fields = typed();
    if (m_ledger.ValiderRembours(fields, m_dateRembours->date())) {
        accept();
        return;
    }
    restore(fields); // refused: the window stays with what was typed
}

void RefundsWindow::supprime()
{
    m_ledger.SupprimeRembours();
    accept();
}

void RefundsWindow::archive()
{
    const RefundFields fields = typed();
    if (m_archive && m_archive(fields, m_dateRembours->date())) {
        accept();
        return;
    }
    restore(fields);
}

} // namespace kerbo
