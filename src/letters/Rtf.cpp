/*
 * Shares the Windows-1252 tables of the rich text reader and writer, and adds file access around
 * their byte-level read and write. Both tables are built together, once, from the program's own
 * code page; the reverse lookup keeps only characters from U+00A0 up. save and load report failure
 * through an optional error string.
 */
#include "Rtf.h"
#include "RtfCommon.h"

#include "common/Cp1252.h"

#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QTextDocument>
#include <array>

namespace kerbo::rtf {
namespace {
// Built once from the program's own code page so that both directions agree with it.
struct Tables {
    std::array<char16_t, 128> high{};
    QHash<char16_t, int> back;
    Tables()
    {
        QByteArray bytes;
        for (int b = 0x80; b <= 0xFF; ++b) bytes.append(char(b));
        const QString chars = cp1252::decode(bytes);
        for (int i = 0; i < 128; ++i) {
            high[i] = chars.at(i).unicode();
            // Undefined bytes decode to C1 controls; those are no text worth writing as a byte.
            if (high[i] >= 0xA0 || high[i] > 0xFF) back.insert(high[i], 0x80 + i);
        }
    }
};
const Tables &tables()
{
    // A function-local static: built on the first call, and C++ makes that construction happen
    // once, even across threads.
    static const Tables t;
    return t;
}
} // namespace

int toCp1252(char16_t u)
{
    if (u < 0x80) return u;
    // Any character missing from the reverse table gives -1, for example a C1 control decoded from
    // an undefined byte.
    return tables().back.value(u, -1);
}

char16_t fromCp1252(unsigned char b) { return b < 0x80 ? char16_t(b) : tables().high[b - 0x80]; }

bool save(const QString &path, const QTextDocument &doc, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(write(doc)) < 0 || !file.commit()) {
        if (error) *error = QStringLiteral("Impossible d'enregistrer le fichier %1 : %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

bool load(const QString &path, QTextDocument &doc, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("Impossible d'ouvrir le fichier %1 : %2").arg(path, file.errorString());
        return false;
    }
    // A file that opens but is no RTF gets its own message; read leaves the document untouched
    // then.
    if (!read(file.readAll(), doc)) {
        if (error) *error = QStringLiteral("Le fichier %1 n'est pas un fichier RTF.").arg(path);
        return false;
    }
    return true;
}

} // namespace kerbo::rtf
