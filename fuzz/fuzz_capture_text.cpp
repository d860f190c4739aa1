// What a capture receives from a page: the copied selection, the frames' text and markup, the
// page's heading, on each of the sites, driven through the capture button and the save.
// The input is split on NUL bytes: selection, frame 0 text, frame 1 text, frame 1 markup; its
// first byte picks the address.
#include "FuzzWorkspace.h"
#include "capture/CaptureFlow.h"
#include "capture/ScriptedBrowser.h"
#include "capture/SheetText.h"
#include "community/CommunityLink.h"
#include "sheets/SheetSelection.h"

using namespace kerbo;

namespace {
struct Screen {
    Screen() : browser(folder.fakes.clipboard), selection(folder.ws), flow(folder.ws, selection, browser, community) {}
    fuzz::FuzzFolder folder;
    ScriptedBrowser browser;
    NoCommunityLink community;
    SheetSelection selection;
    CaptureFlow flow;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Screen *screen = new Screen;
    if (size < 1) return 0;
    static const QString addresses[] = {
        QStringLiteral("http://www.kerbo-odr.fr/odr/fiche.php?n=1234"),
        QStringLiteral("http://www.vintolia.fr/offre.php?id=12045"),
        QStringLiteral("http://www.quarmel.fr/offres/42"),
        QStringLiteral("about:blank"),
    };
    const QList<QByteArray> parts = fuzz::bytes(data + 1, size - 1).split('\0');
    const auto part = [&](int i) { return decodeSheetBytes(parts.value(i)); };
    ScriptedBrowser &b = screen->browser;
    b.setAddress(addresses[data[0] % 4]);
    screen->flow.setAddressText(b.address());
    b.selection = part(0);
    b.texts.clear();
    b.markups.clear();
    if (parts.size() > 1) b.texts[0] = part(1);
    if (parts.size() > 2) b.texts[1] = part(2);
    if (parts.size() > 3) b.markups[1] = part(3);
    screen->folder.fakes.dialogs.clear();
    try {
        screen->flow.clear();
        screen->flow.showName(part(1).left(200));
        screen->flow.captureOffer();
        if (screen->flow.view().nextToName) screen->flow.saveSheet();
        screen->flow.showPageText(part(2));
    } catch (const StoreError &) {
    }
    screen->folder.keepSmall();
    return 0;
}
