#pragma once
// The refunds window TFormRembours: the current claim of the ledger in six fields and a refund
// date, stored, deleted or archived from here. The fields show the grid's model through a mapper
// that never writes on its own: only "Valider" stores, in one write.
#include "refunds/Ledger.h"

#include <QDialog>
#include <functional>

class QDataWidgetMapper;
class QDateEdit;
class QFormLayout;
class QLineEdit;
class QPushButton;

namespace kerbo {

class TableModel;

class RefundsWindow : public QDialog {
    Q_OBJECT
public:
    RefundsWindow(Ledger &ledger, TableModel &model, QWidget *parent = nullptr);

    // "Archive rembours": hands what the window shows to the ledger with the tab's criteria;
    // true when the claim left the ledger.
    using ArchiveFn = std::function<bool(const RefundFields &fields, const QDate &refundDate)>;
    void setArchive(ArchiveFn archive) { m_archive = std::move(archive); }

    // Shows the current claim modally; the totals are brought up to date however it closes.
    void showCurrent();
    // What showCurrent() does before its event loop.
    void prepare();

    RefundFields typed() const;

public slots:
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLineEdit *field(const char *objectName, const QString &label, const QString &fieldName, QFormLayout *form);
    void storeFields();
    void deleteClaim();
    void archive();
    // "Dossier PDF": the claim's letter, scans and sheet in one PDF file; the window stays.
    void makeDossier();
    void restore(const RefundFields &fields);

    Ledger &m_ledger;
    TableModel &m_model;
    QDataWidgetMapper *m_mapper = nullptr;
    QLineEdit *m_productName = nullptr, *m_sentDate = nullptr, *m_accountName = nullptr, *m_offerType = nullptr,
              *m_expectedAmount = nullptr, *m_receivedAmount = nullptr;
    QDateEdit *m_refundDate = nullptr;
    ArchiveFn m_archive;
};

} // namespace kerbo
