// The password file params/Mdp.txt: any bytes read as the file give some password, and a password
// the form accepts, written back, reads the same.
#include "FuzzSupport.h"
#include "community/MailPassword.h"

#include <QDir>
#include <QFile>

using namespace kerbo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool folder = QDir(fuzz::workDir()).mkpath(QStringLiteral("params"));
    (void)folder;
    static const MailPasswordFile file(fuzz::workDir());
    QFile f(file.path());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    f.write(fuzz::bytes(data, size));
    f.close();
    const QString password = file.read();
    fuzz::require(!password.contains(QLatin1Char('\n')) && !password.contains(QLatin1Char('\r')),
                  "one line gives one password");
    if (!mailpassword::isStorable(password)) return 0;
    fuzz::require(file.write(password), "the file is written");
    fuzz::require(file.read() == password, "a stored password reads back the same");
    fuzz::require(mailpassword::unscramble(mailpassword::scramble(password)) == password, "the scramble is reversible");
    return 0;
}
