#pragma once
// The "Web" tab put together: the browser and its surroundings, the capture controls and the
// picture preview, each from its subsystem, joined here by their signals.
#include <QObject>

class QPushButton;
class QWidget;

namespace kerbo {

class CaptureFlow;
class CapturePanels;
class CommunityLink;
class Pictures;
class ProductsTab;
class SheetSelection;
class VisualPreview;
class WebTab;
class Workspace;
struct StartupState;

class WebPage : public QObject {
    Q_OBJECT
public:
    // The tab's widgets go into `page`; the Produits tab shares the pictures and shows the
    // captured text.
    WebPage(Workspace &ws, SheetSelection &selection, CommunityLink &community, QWidget *page, ProductsTab &products,
            QObject *parent = nullptr);
    ~WebPage() override;

    WebTab &tab() { return *m_tab; }
    CaptureFlow &flow() { return *m_flow; }
    CapturePanels &panels() { return *m_panels; }
    Pictures &pictures() { return *m_pictures; }
    VisualPreview &preview() { return *m_preview; }

    // Start-up steps: nothing captured yet, the capture's buttons off until a page allows them,
    // then the start address, buttons and site from what start-up read.
    void beforeStart();
    void startup(const StartupState &state);
    // The tab is shown or left.
    void entered();
    void left();

private:
    void wire(SheetSelection &selection, ProductsTab &products);
    void enableCaptureButtons(bool enabled);
    Workspace &m_ws;
    WebTab *m_tab = nullptr;
    CaptureFlow *m_flow = nullptr;
    Pictures *m_pictures = nullptr;
    VisualPreview *m_preview = nullptr;
    CapturePanels *m_panels = nullptr;
    QPushButton *m_forumTwin = nullptr; // RbButton59
};

} // namespace kerbo
