/*
 * Implements the letters panels of the Utilitaires tab: checking and storing the stamp price,
 * opening postal tracking with the number on the clipboard, and choosing where the saved-letter
 * dialog starts. The stamp price file is written only through writeStampPrice. LetterViewing keeps
 * whether a letter has been viewed, and that flag decides the dialog's starting folder.
 */
#include "LetterUtilities.h"

#include "common/Seams.h"
#include "common/Titles.h"
#include "letters/LetterComposition.h"

#include <QDir>
#include <QRegularExpression>

namespace kerbo {

bool isCompleteStampPrice(const QString &text)
{
    // Anchored at both ends, so "0,48" matches. A box still holding mask blanks, such as "0,4_",
    // fails, and so does "10,48".
    static const QRegularExpression price(QStringLiteral("^\\d,\\d\\d$"));
    return price.match(text).hasMatch();
}

QString storeStampPrice(const SettingsFiles &settings, const QString &text)
{
    // A half-typed price would make every later "Ajoute timbre" fail on the file it reads.
    if (!isCompleteStampPrice(text))
        return QStringLiteral("Le prix du timbre s'écrit avec un chiffre, une virgule et deux chiffres, "
                              "par exemple 0,48.");
    writeStampPrice(settings, text);
    return {};
}

QString showTracking(Services &services, const QString &trackingUrl, const QString &number)
{
    // The number goes to the clipboard before the browser is tried, so it can be pasted even when
    // the page fails to open.
    services.clipboard.setText(number);
    if (!services.desktop.openUrl(trackingUrl)) {
        services.dialogs.message(title::Warning,
                                 QStringLiteral("Impossible d'ouvrir la page de suivi %1 dans le navigateur. "
                                                "Le numéro %2 est dans le presse-papier.")
                                     .arg(trackingUrl, number),
                                 Dialogs::Icon::Warning);
        return number;
    }
    return kTrackingNext;
}

LetterViewing::LetterViewing(QString workDir) : m_workDir(std::move(workDir)) {}

QString LetterViewing::lettersFolder() const { return QDir(m_workDir).filePath(QStringLiteral("courriers")); }

// The first choice starts in courriers/. After viewed() has been called, it starts in the working
// folder itself.
QString LetterViewing::startFolder() const { return m_viewedOnce ? m_workDir : lettersFolder(); }

QString LetterViewing::choose(Dialogs &dialogs) const { return dialogs.openFile(dialogTitle(), startFolder(), filter()); }

} // namespace kerbo
