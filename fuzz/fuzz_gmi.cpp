// The GMI's readers of offer text: any shelf name and any length text from an offer page, as
// Windows-1252 bytes split on the first NUL byte.
#include "FuzzSupport.h"
#include "common/Cp1252.h"
#include "letters/Gmi.h"

#include <QRandomGenerator>

using namespace kerbo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::application();
    const QByteArray input = fuzz::bytes(data, size);
    // The first NUL splits the input: "ab\0cd" gives the shelf "ab" and the length text "cd". With
    // no NUL, the whole input is the shelf and the length text is empty.
    const qsizetype nul = input.indexOf('\0');
    const QString shelf = cp1252::decode(nul < 0 ? input : input.left(nul));
    const QString length = nul < 0 ? QString() : cp1252::decode(input.mid(nul + 1));

    const QString type = gmi::productType(shelf);
    fuzz::require(!type.isEmpty(), "every shelf gives a type");
    const gmi::LengthCondition c = gmi::lengthCondition(length);
    fuzz::require(c.number.size() <= 3, "the number has at most three characters");
    // Exactly one of the number and the few-lines wording is set, and the lines below tie unit and
    // bound to that choice.
    fuzz::require(c.few.isEmpty() != c.number.isEmpty(), "either a number or a few lines");
    fuzz::require(c.few.isEmpty() || (c.unit.isEmpty() && c.bound.isEmpty()), "a few lines stand alone");
    fuzz::require(!c.few.isEmpty() || !c.bound.isEmpty(), "a number has its bound");

    gmi::PartTables tables;
    for (gmi::PartTable &t : tables) t << gmi::PartRow{shelf, length, type};
    // Seeded with the input size, so the same input generates the same text on every run.
    QRandomGenerator generator{quint32(size)};
    const QString text = gmi::generate(tables, {shelf, type, c}, generator);
    fuzz::require(text.startsWith(shelf), "the first sentence opens the text");
    return 0;
}
