#pragma once
// The SMTP password. It lives in the desktop's keyring (the secret service, through QtKeychain)
// and is read only when a mail leaves or the settings panel is filled. Without a keyring it goes
// to params/Mdp.txt, scrambled and readable by its owner only; once a keyring answers, a password
// found in that file moves into the keyring and the file goes.
#include "store/SettingsFiles.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>

namespace kerbo {

namespace mailpassword {
// Reversible scramble of Mdp.txt: every byte of the password's Windows-1252 form is exclusive-ored
// with the high byte of a fixed 16-bit constant. That byte is below 0x20, so a typable character
// (0x20 and above) never turns into a line end and the file keeps one line. A password the code
// page cannot hold (or one beginning with the mark's own three characters) is written as the
// UTF-8 byte order mark and its UTF-8 bytes, scrambled alike.
QByteArray scramble(const QString &password);
// The password of a line of Mdp.txt (its line end already cut). Any bytes give some text.
QString unscramble(const QByteArray &line);
// A password the form accepts: no control character (none is typable, and two of them would
// scramble into line ends).
bool isStorable(const QString &password);
} // namespace mailpassword

// params/Mdp.txt, the file of a machine without keyring.
class MailPasswordFile {
public:
    explicit MailPasswordFile(const QString &workDir) : m_settings(workDir) {}
    bool exists() const;
    // The password in clear; empty when the file is missing or empty.
    QString read() const;
    // Replaces the file atomically, mode 600; false when it cannot be written (params/ is never
    // created).
    bool write(const QString &password) const;
    bool remove() const;
    QString path() const;

private:
    SettingsFiles m_settings;
};

class MailPassword : public QObject {
    Q_OBJECT
public:
    enum class Place { Unknown, Keyring, File };
    using ReadDone = std::function<void(const QString &password)>;
    using StoreDone = std::function<void(bool stored)>;

    explicit MailPassword(const QString &workDir, QObject *parent = nullptr);

    // The stored password, given to `done` from the event loop (empty when none is stored).
    // Nothing is called when this object goes first.
    void read(ReadDone done);
    // Stores `password`: in the keyring when one answers (then no Mdp.txt is left), else in the
    // file. `done` gets false when neither took it.
    void store(const QString &password, StoreDone done);

    // Where the last read or store found the password's home.
    Place lastPlace() const { return m_lastPlace; }
    // The keyring entry: one per working folder, as the file was.
    static inline const QString service = QStringLiteral("Kerbo");
    QString key() const { return m_key; }

private:
    void moveFileIntoKeyring();

    MailPasswordFile m_file;
    QString m_key;
    Place m_lastPlace = Place::Unknown;
};

} // namespace kerbo
