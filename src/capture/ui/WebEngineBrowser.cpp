#include "WebEngineBrowser.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <QWebEngineContextMenuRequest>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <memory>

namespace kerbo {

// Every page of the program, the main one and those of the windows pages open: new windows obey
// pop-up blocking, and the main page tells the capture where it is going.
class KerboWebPage : public QWebEnginePage {
public:
    KerboWebPage(QWebEngineProfile *profile, WebEngineBrowser &browser, bool main, QObject *parent)
        : QWebEnginePage(profile, parent), m_browser(browser), m_main(main)
    {
        // Debian ships no French catalogue for the browser's own menu texts.
        const struct {
            WebAction action;
            const char *text;
        } texts[] = {{Back, "Précédent"},
                     {Forward, "Suivant"},
                     {Reload, "Actualiser"},
                     {Cut, "Couper"},
                     {Copy, "Copier"},
                     {Paste, "Coller"},
                     {SelectAll, "Tout sélectionner"},
                     {CopyLinkToClipboard, "Copier l'adresse du lien"},
                     {CopyImageToClipboard, "Copier l'image"},
                     {CopyImageUrlToClipboard, "Copier l'adresse de l'image"}};
        for (const auto &t : texts) action(t.action)->setText(QString::fromUtf8(t.text));
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame) override
    {
        if (m_main && isMainFrame) emit m_browser.navigationStarting(url);
        return true;
    }
    QWebEnginePage *createWindow(WebWindowType) override
    {
        if (m_browser.m_popupsBlocked) return nullptr;
        return m_browser.makePopup()->page();
    }

private:
    WebEngineBrowser &m_browser;
    bool m_main;
};

namespace {

// The right-click menu keeps the few actions that make sense here, in French.
class KerboWebView : public QWebEngineView {
public:
    using QWebEngineView::QWebEngineView;

protected:
    void contextMenuEvent(QContextMenuEvent *event) override
    {
        const QWebEngineContextMenuRequest *request = lastContextMenuRequest();
        if (!request) return;
        auto *menu = new QMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        auto add = [this, menu](QWebEnginePage::WebAction a) { menu->addAction(page()->action(a)); };
        if (request->isContentEditable()) {
            add(QWebEnginePage::Cut);
            add(QWebEnginePage::Copy);
            add(QWebEnginePage::Paste);
        } else if (!request->selectedText().isEmpty()) {
            add(QWebEnginePage::Copy);
        }
        if (request->mediaType() == QWebEngineContextMenuRequest::MediaTypeImage) {
            add(QWebEnginePage::CopyImageToClipboard);
            add(QWebEnginePage::CopyImageUrlToClipboard);
        }
        if (request->linkUrl().isValid()) add(QWebEnginePage::CopyLinkToClipboard);
        if (!menu->isEmpty()) menu->addSeparator();
        add(QWebEnginePage::Back);
        add(QWebEnginePage::Forward);
        add(QWebEnginePage::Reload);
        add(QWebEnginePage::SelectAll);
        menu->popup(event->globalPos());
    }
};

QString frameScript(int frame, Browser::Content what)
{
    const QString property = what == Browser::Content::Text ? QStringLiteral("innerText") : QStringLiteral("innerHTML");
    // A frame of another site throws on access: that is a failed read like a missing frame.
    return QStringLiteral("(function(){try{var w=%1<0?window:window.frames[%1];if(!w)return null;"
                          "var d=w.document;if(!d||!d.body)return null;var v=d.body.%2;"
                          "return typeof v==='string'?v:null;}catch(e){return null;}})()")
        .arg(frame)
        .arg(property);
}

// The capture goes on from an answer: it may show a message, ask a question or wait for a
// picture. None of that may run inside the browser's callback, a timer or the clipboard's
// signal, whose sender can be gone once it returns (the exit sequence runs meanwhile), so the
// answer is posted to the event loop.
void post(QObject *context, std::function<void()> answer)
{
    QMetaObject::invokeMethod(context, std::move(answer), Qt::QueuedConnection);
}

} // namespace

WebEngineBrowser::WebEngineBrowser(QWidget *viewParent, QWebEngineProfile *profile, QObject *parent)
    : Browser(parent), m_profile(profile ? profile : QWebEngineProfile::defaultProfile())
{
    m_view = new KerboWebView(viewParent);
    m_view->setObjectName(QStringLiteral("WebBrowser1"));
    m_view->setAccessibleName(QStringLiteral("Navigateur"));
    m_view->setPage(new KerboWebPage(m_profile, *this, true, m_view));
    connect(m_view, &QWebEngineView::urlChanged, this, &Browser::urlChanged);
    connect(m_view, &QWebEngineView::loadFinished, this, &Browser::loadFinished);
}

WebEngineBrowser::~WebEngineBrowser()
{
    // Its pages call back into this object: they go first.
    delete m_view.data();
    for (const QPointer<QWebEngineView> &p : std::as_const(m_popups)) delete p.data();
}

QList<QWebEngineView *> WebEngineBrowser::popups() const
{
    QList<QWebEngineView *> open;
    for (const QPointer<QWebEngineView> &p : m_popups)
        if (p) open << p.data();
    return open;
}

QWebEngineView *WebEngineBrowser::makePopup()
{
    m_popups.removeAll(nullptr);
    auto *view = new KerboWebView;
    view->setObjectName(QStringLiteral("WebPopup"));
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->setPage(new KerboWebPage(m_profile, *this, false, view));
    connect(view->page(), &QWebEnginePage::windowCloseRequested, view, &QWidget::close);
    view->resize(800, 600);
    view->show();
    m_popups << view;
    return view;
}

void WebEngineBrowser::open(const QString &address)
{
    m_view->load(QUrl::fromUserInput(address));
}

void WebEngineBrowser::back()
{
    m_view->page()->triggerAction(QWebEnginePage::Back);
}

void WebEngineBrowser::stop()
{
    m_view->page()->triggerAction(QWebEnginePage::Stop);
}

QString WebEngineBrowser::address() const
{
    const QUrl url = m_view->url();
    return url.isEmpty() ? QString() : url.toString();
}

void WebEngineBrowser::readFrame(int frame, Content what, Reply done)
{
    // Whichever comes first, the answer or the time-out, answers; the other is dropped.
    auto answered = std::make_shared<bool>(false);
    m_view->page()->runJavaScript(frameScript(frame, what), [this, answered, done](const QVariant &v) {
        if (*answered) return;
        *answered = true;
        const std::optional<QString> read =
            v.typeId() == QMetaType::QString ? std::optional<QString>(v.toString()) : std::nullopt;
        post(this, [done, read] { done(read); });
    });
    QTimer::singleShot(kReplyTimeoutMs, this, [this, answered, done] {
        if (*answered) return;
        *answered = true;
        post(this, [done] { done(std::nullopt); });
    });
}

void WebEngineBrowser::copySelection(std::function<void(bool)> done)
{
    QWebEnginePage *page = m_view->page();
    if (!page->hasSelection()) {
        done(false);
        return;
    }
    // The copied text reaches the clipboard later, from the browser's own process.
    auto answered = std::make_shared<bool>(false);
    auto watch = std::make_shared<QMetaObject::Connection>();
    *watch = connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this, answered, watch, done] {
        // An emptying of the clipboard that lands late is not the copy.
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        if (*answered || !data || !data->hasText()) return;
        *answered = true;
        QObject::disconnect(*watch);
        post(this, [done] { done(true); });
    });
    QTimer::singleShot(kReplyTimeoutMs, this, [this, answered, watch, done] {
        if (*answered) return;
        *answered = true;
        QObject::disconnect(*watch);
        post(this, [done] { done(false); });
    });
    page->triggerAction(QWebEnginePage::Copy);
}

} // namespace kerbo
