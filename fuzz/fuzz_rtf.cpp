// The RTF reader on any bytes; what it reads must write out and read back to the same text.
#include "FuzzSupport.h"
#include "letters/Rtf.h"

#include <QTextDocument>

using namespace kerbo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::application();
    QTextDocument doc;
    if (!rtf::read(fuzz::bytes(data, size), doc)) return 0;
    const QByteArray written = rtf::write(doc);
    QTextDocument again;
    fuzz::require(rtf::read(written, again), "what we write reads");
    fuzz::require(again.toRawText() == doc.toRawText(), "the text survives a write and a read");
    return 0;
}
