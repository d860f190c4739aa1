#pragma once
// Hints shared by the account entry windows and the change window.
#include <QString>

namespace kerbo::hints {
inline const QString accountNumber =
    QStringLiteral("Il est déconseillé de modifier manuellement le numéro de compte. Certaines fonctions du logiciel y sont liées.");
inline const QString initials = QStringLiteral("On peut modifier ou ajouter des lettres dans initiales");
inline const QString ribKey = QStringLiteral("La clé est calculée en cours de saisie");
// The seven IBAN boxes share one group title; a screen reader tells them apart by this name.
inline QString ibanGroup(int number) { return QStringLiteral("IBAN, groupe %1").arg(number); }
} // namespace kerbo::hints
