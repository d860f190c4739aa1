#include "MailPassword.h"

#include "common/Cp1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <qt6keychain/keychain.h>

namespace kerbo {

namespace mailpassword {
namespace {
// Only the high byte scrambles. It is below 0x20 so that bytes 0x20 and above stay 0x20 and above.
constexpr quint16 kScrambleConstant = 0x17C3;
constexpr char kKey = char(kScrambleConstant >> 8);
const QByteArray kUtf8Mark("\xEF\xBB\xBF");

QByteArray exclusiveOr(QByteArray bytes)
{
    for (char &c : bytes) c = char(c ^ kKey);
    return bytes;
}

bool codePageHolds(const QString &text)
{
    for (QChar c : text)
        if (!cp1252::holds(c.unicode())) return false;
    return true;
}
} // namespace

QByteArray scramble(const QString &password)
{
    // A password that itself begins with the mark's three characters takes the UTF-8 form too.
    const bool codePage = codePageHolds(password) && !cp1252::encode(password).startsWith(kUtf8Mark);
    return exclusiveOr(codePage ? cp1252::encode(password) : kUtf8Mark + password.toUtf8());
}

QString unscramble(const QByteArray &line)
{
    const QByteArray clear = exclusiveOr(line);
    if (clear.startsWith(kUtf8Mark)) return QString::fromUtf8(clear.mid(kUtf8Mark.size()));
    return cp1252::decode(clear);
}

bool isStorable(const QString &password)
{
    for (QChar c : password)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) return false;
    return true;
}
} // namespace mailpassword

namespace {
const QString kFileName = QStringLiteral("params/Mdp.txt");
} // namespace

QString MailPasswordFile::path() const { return m_settings.resolve(kFileName); }

bool MailPasswordFile::exists() const { return QFileInfo(path()).isFile(); }

QString MailPasswordFile::read() const
{
    QFile f(path());
    if (!f.open(QIODevice::ReadOnly)) return {};
    // One line is all the file holds; a huge file is damaged, its start is enough.
    QByteArray bytes = f.read(1 << 16);
    qsizetype end = 0;
    while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n') ++end;
    bytes.truncate(end);
    return mailpassword::unscramble(bytes);
}

bool MailPasswordFile::write(const QString &password) const
{
    const QString target = path();
    if (!QFileInfo(QFileInfo(target).absolutePath()).isDir()) return false;
    QSaveFile f(target);
    if (!f.open(QIODevice::WriteOnly)) return false;
    // Before the first byte: nobody but the owner ever reads even the scrambled form.
    if (!f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        f.cancelWriting();
        return false;
    }
    f.write(mailpassword::scramble(password) + "\r\n");
    return f.commit();
}

bool MailPasswordFile::remove() const { return !exists() || QFile::remove(path()); }

MailPassword::MailPassword(const QString &workDir, QObject *parent)
    : QObject(parent), m_file(workDir),
      m_key(QStringLiteral("SMTP ") + QDir(workDir).absolutePath())
{
}

void MailPassword::read(ReadDone done)
{
    auto *job = new QKeychain::ReadPasswordJob(service, this);
    job->setAutoDelete(true);
    job->setKey(m_key);
    connect(job, &QKeychain::Job::finished, this, [this, done = std::move(done)](QKeychain::Job *finished) {
        auto *reading = static_cast<QKeychain::ReadPasswordJob *>(finished);
        const QKeychain::Error error = reading->error();
        if (error != QKeychain::NoError && error != QKeychain::EntryNotFound) {
            // No keyring answers: the file is the only home.
            m_lastPlace = Place::File;
            done(m_file.read());
            return;
        }
        m_lastPlace = Place::Keyring;
        if (m_file.exists()) {
            // The file is only written while no keyring answers, so it holds the newest password.
            const QString fromFile = m_file.read();
            moveFileIntoKeyring();
            done(fromFile);
            return;
        }
        done(error == QKeychain::NoError ? reading->textData() : QString());
    });
    job->start();
}

void MailPassword::moveFileIntoKeyring()
{
    auto *job = new QKeychain::WritePasswordJob(service, this);
    job->setAutoDelete(true);
    job->setKey(m_key);
    job->setTextData(m_file.read());
    connect(job, &QKeychain::Job::finished, this, [this](QKeychain::Job *finished) {
        if (finished->error() == QKeychain::NoError) m_file.remove();
    });
    job->start();
}

void MailPassword::store(const QString &password, StoreDone done)
{
    auto *job = new QKeychain::WritePasswordJob(service, this);
    job->setAutoDelete(true);
    job->setKey(m_key);
    job->setTextData(password);
    connect(job, &QKeychain::Job::finished, this, [this, password, done = std::move(done)](QKeychain::Job *finished) {
        if (finished->error() == QKeychain::NoError) {
            m_lastPlace = Place::Keyring;
            // An older file would otherwise pass for the newest password at the next read.
            done(m_file.remove());
            return;
        }
        m_lastPlace = Place::File;
        done(m_file.write(password));
    });
    job->start();
}

} // namespace kerbo
