#pragma once
// The letters' panels of the "Utilitaires" tab, apart from their widgets: the stamp price the
// "Ajoute timbre" box adds, the postal tracking of a sent letter, and viewing a saved letter in
// the letter editor. The stamp price file itself is read and written by stampPrice and
// writeStampPrice (LetterComposition.h).
#include <QString>

namespace kerbo {

class Dialogs;
class SettingsFiles;
struct Services;

// --- Stamp price ----------------------------------------------------------------------------
// The stamp box holds one digit, a comma and two digits.
inline const QString kStampMask = QStringLiteral("9,99;_");
// True when `text` is a complete stamp price as the box writes it ("0,48").
bool isCompleteStampPrice(const QString &text);
// "  Valider": stores a complete price as the single line of params/Timbre.txt; an incomplete one
// is refused with the warning returned (title "Attention !") and nothing is written.
QString storeStampPrice(const SettingsFiles &settings, const QString &text);

// --- Postal tracking --------------------------------------------------------------------------
inline const QString kTrackingStart = QStringLiteral("1L");
inline const QString kTrackingNext = QStringLiteral("1L060");
inline constexpr int kTrackingLength = 13;
inline const QString kTrackingHelp =
    QStringLiteral("Entrez un numéro de suivi valide, il se copiera dans le presse-papier et sera disponible par 'coller'");

// "Voir suivi": copies `number` to the clipboard, for the user to paste into the postal
// service's tracking page, which it opens in the system's browser. Returns the box's next
// text: "1L060", ready for the next number; the number itself when the page could not be
// opened (after a warning), so that nothing typed is lost.
QString showTracking(Services &services, const QString &trackingUrl, const QString &number);

// --- Viewing a saved letter -------------------------------------------------------------------
// "Voir courriers": the open dialog starts among the letters the first time, then in the working
// folder once a letter has been viewed.
class LetterViewing {
public:
    explicit LetterViewing(QString workDir);

    static QString dialogTitle() { return QStringLiteral("Ouvrir"); }
    static QString filter() { return QStringLiteral("Fichiers RTF (*.rtf)"); }

    QString lettersFolder() const; // courriers/ under the working folder
    QString startFolder() const;
    // The open dialog; the chosen file, or an empty text when cancelled.
    QString choose(Dialogs &dialogs) const;
    // The editor showing the chosen letter has closed.
    void viewed() { m_viewedOnce = true; }

private:
    QString m_workDir;
    bool m_viewedOnce = false;
};

} // namespace kerbo
