// kerbo-import's logic on raw file bytes: decoding, the site's checks, the name, the claim
// history, the parser and the store, in a working folder of the fuzzer's own. The first byte
// picks the site, the second whether an existing sheet is replaced.
#include "FuzzWorkspace.h"
#include "capture/SheetImport.h"
#include "capture/SheetText.h"

using namespace kerbo;


extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static fuzz::FuzzFolder *folder = new fuzz::FuzzFolder;
    if (size < 2) return 0;
    const OfferSite sites[] = {OfferSite::Maker, OfferSite::Principal, OfferSite::Secondary};
    ImportRequest request;
    request.site = sites[data[0] % 3];
    request.replace = data[1] & 1;
    const QString text = decodeSheetBytes(fuzz::bytes(data + 2, size - 2));
    try {
        const ImportOutcome outcome = importSheetText(folder->ws, text, request);
        fuzz::require(!outcome.saved || !outcome.name.isEmpty(), "a saved sheet has a name");
        if (outcome.saved)
            fuzz::require(folder->ws.produits().locate(QStringLiteral("NomProduit"), outcome.name),
                          "a saved sheet is in the table");
    } catch (const StoreError &) {
        // A refusal of the engine is an answer, not a crash.
    }
    folder->keepSmall();
    return 0;
}
