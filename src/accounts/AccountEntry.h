#pragma once
// What the account entry windows compute while the user types, and what "Valider" stores: one
// object per window (simple or international), holding the text of every box.
#include <QObject>
#include <QString>
#include <array>

namespace kerbo {

class Workspace;

// The four "Nouveau ..." buttons of the "Comptes" tab.
enum class EntryVariant { RipSimple, RibSimple, RipInternational, RibInternational };

class AccountEntry : public QObject {
    Q_OBJECT
public:
    enum Box {
        Civility,   // "M.", "Mme", "Mlle"
        Surname,
        FirstName,
        Initials,
        Address1,
        Address2,
        Postcode,
        Town,
        Occasional, // "Oui", "Non"
        Number,
        Bank,
        BankPlace,  // "Centre CCP ou ville" / "Domiciliation"
        BankCode,
        BranchCode,
        AccountNumber,
        Key,
        // international window only
        BankAddress1,
        BankAddress2,
        Branch,
        Iban1, Iban2, Iban3, Iban4, Iban5, Iban6, Iban7,
        Bic,
        BoxCount
    };
    Q_ENUM(Box)

    static const QString kRefused; // "Les donnés ne sont pas remplies correctement."

    AccountEntry(Workspace &ws, bool international, QObject *parent = nullptr);

    bool international() const { return m_international; }
    // Most characters a box accepts, 0 when unlimited.
    static int maxLength(Box box);
    // True when the box shows and stores capitals.
    static bool capitals(Box box);

    // One of the four buttons: sets the captions, deletes the sample account, and for "Nouveau
    // RIP simple" moves the managed accounts to their last row. Engine errors reach the caller.
    void prepare(EntryVariant variant);
    QString caption() const { return m_caption; }
    QString branchCaption() const { return m_branchCaption; }
    bool agencyEnabled() const { return m_agencyEnabled; }

    // Showing the window: proposes the number, disables "Valider".
    void show();

    QString text(Box box) const { return m_boxes[box]; }
    // The user typed: the text is cut to the box's length and put in capitals where the box
    // shows capitals, then the box's rule runs (initials, key, enabling of "Valider").
    void setText(Box box, const QString &typed);
    bool saveEnabled() const { return m_saveEnabled; }

    // "Valider": stores the account in ComptesOcas or Comptes, renumbers the managed accounts
    // and clears the boxes. A row the table refuses shows kRefused, leaves the table as it was
    // and keeps the boxes. Returns true when the account was stored.
    bool save();
    // "Annuler": the simple window clears its boxes, the international one keeps them.
    void cancel();
    void clearBoxes();

signals:
    // A box's text changed (typed and reformatted, computed, proposed or cleared).
    void boxChanged(kerbo::AccountEntry::Box box, const QString &text);
    void saveEnabledChanged(bool enabled);

private:
    void put(Box box, const QString &text);
    void setSaveEnabled(bool on);
    void updateInitials();
    void updateKey();
    void updateSaveEnabled();
    bool required(Box box) const;
    void writeRow(class Table &t) const;

    Workspace &m_ws;
    bool m_international;
    std::array<QString, BoxCount> m_boxes;
    QString m_caption;
    QString m_branchCaption;
    bool m_agencyEnabled = true;
    bool m_saveEnabled = false;
};

} // namespace kerbo
