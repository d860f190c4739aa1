#pragma once
// The refund ledger: the claims of Rembours3 narrowed by six criteria, ordered six ways, with the
// totals expected and received over exactly the claims in view. Every action of the "Rembours."
// tab and of the refunds window TFormRembours is one entry point here; the widgets only bind.
#include "Overdue.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace kerbo {

class Table;
class Workspace;

// The filter panel as the user left it: which boxes are ticked and what their controls hold.
struct LedgerCriteria {
    bool bySentDate = false;
    QDate sentDate;
    bool byAccount = false;
    QString accountName;
    bool byOfferType = false;
    QString offerType;
    bool byRefundDate = false;
    QDate refundDate;
    bool byExpectedAmount = false;
    QString expectedMin, expectedMax; // Edit3, Edit5 as typed
    bool byReceivedAmount = false;
    QString receivedMin, receivedMax; // Edit6, Edit7 as typed
    bool overdueOnly = false;         // "En retard"
    QDate overdueCutoff;              // claims waiting since before this day are late (Ledger sets it)
    bool countsFromReminder = true;   // the claims table has DateRelance (Ledger sets it)
};

// An amount as the ledger writes it back: the shortest decimal text, with a decimal comma and no
// grouping ("10,50" gives "10,5", "10,00" gives "10").
QString shortDecimal(double value);
// An amount typed in a bound box; nothing when the text is no finite number.
std::optional<double> typedAmount(const QString &text);

// The filter expression of the criteria, in the table engine's form:
// DateEnvoi ='05/03/2008' and Nom ='Martin' and MontantPrevu >'10'. A quote inside a value is
// doubled. A ticked bound whose text is no number places nothing and is emptied in `criteria`.
// "En retard" comes last, joined to the others like them.
QString ledgerFilter(LedgerCriteria &criteria);

// What the six fields of the refunds window hold, as typed.
struct RefundFields {
    QString productName, sentDate, accountName, offerType, expectedAmount, receivedAmount;
};

// The sort choices of the "Triés par" panel, in its order: caption and index.
struct LedgerSort {
    QString caption, index;
};
const QList<LedgerSort> &ledgerSorts();

class Ledger : public QObject {
    Q_OBJECT
public:
    explicit Ledger(Workspace &ws, QObject *parent = nullptr);

    Workspace &workspace() { return m_ws; }
    Table &table();
    // The overdue claims: their delay, count and colour in the grid.
    OverdueClaims &overdue() { return *m_overdue; }

    // The claims in view become those the criteria select (every claim
    // when none is ticked), and the totals follow. Returns the expression applied; a bound that
    // is no number is emptied in `criteria`. An engine refusal raises StoreError.
    QString applyFilter(LedgerCriteria &criteria);
    // Drops a change of the current claim that was not stored, reads the
    // claims again and sums them.
    void refreshTotals();
    // The sort selection: the claims in view ordered by one of the six (descending) indexes;
    // the filter in force stays.
    void sortBy(const QString &index);

    // The names of the managed accounts (Comptes), for the "Compte:" criterion.
    QStringList managedAccountNames();

    // The totals over the claims in view, null when none of them has an amount.
    std::optional<double> expectedTotal() const { return m_expected; }
    std::optional<double> receivedTotal() const { return m_received; }
    // As the tab shows them: "47,50", empty for a null total.
    QString expectedTotalText() const;
    QString receivedTotalText() const;

    // "Valider la saisie" of the grid's menu: the current claim, edited in place, stored.
    void storeGridEdit();

    // A plain click on the grid: true when the current claim may be opened in the refunds
    // window; otherwise the message that it was not made by a letter has been shown.
    bool mayOpenClaim();
    // "Valider" of the refunds window: the six fields and the picked refund date stored in the
    // current claim, in one write. False, after the engine's message, when a value is refused:
    // nothing is stored and the window keeps what was typed.
    bool storeClaimFields(const RefundFields &fields, const QDate &refundDate);
    // "Suprime rembours": asks, then deletes the current claim. True when it was deleted.
    bool deleteClaim();
    // "Archive rembours": asks first when no received amount was typed, then hands the claim as
    // the window shows it to the archive workbook and rebuilds the view with `criteria`. True
    // when the claim left the ledger (the window then closes).
    bool archiveClaim(const RefundFields &fields, const QDate &refundDate, LedgerCriteria &criteria);

    static QString notByLetterMessage()
    {
        return QStringLiteral("Opération non conforme, il faut entrer les remboursements par l'onglet courrier !");
    }

signals:
    void totalsChanged();

private:
    void computeTotals();
    void scheduleTotals();

    Workspace &m_ws;
    OverdueClaims *m_overdue = nullptr;
    std::optional<double> m_expected, m_received;
    bool m_totalsPending = false;
};

} // namespace kerbo
