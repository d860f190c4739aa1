#pragma once
// The program's browser: a Chromium web view (`WebBrowser1`) behind the capture's Browser
// interface. Pages asking for a new window get a plain top-level window, or nothing while
// pop-ups are blocked.
#include "capture/Browser.h"

#include <QList>
#include <QPointer>
#include <QWebEngineView>

class QWebEngineProfile;

namespace kerbo {

class WebEngineBrowser : public Browser {
    Q_OBJECT
public:
    // A read or a copy that has not answered after this long has failed.
    static constexpr int kReplyTimeoutMs = 5000;

    // The view is made a child of `viewParent`; `profile` defaults to the shared default one.
    WebEngineBrowser(QWidget *viewParent, QWebEngineProfile *profile = nullptr, QObject *parent = nullptr);
    ~WebEngineBrowser() override;

    QWebEngineView *view() const { return m_view; }
    // Windows opened by pages and still open.
    QList<QWebEngineView *> popups() const;
    // Follows the capture's pop-up blocking; blocked until told otherwise.
    void setPopupsBlocked(bool blocked) { m_popupsBlocked = blocked; }

    void open(const QString &address) override;
    void back() override;
    void stop() override;
    QString address() const override;
    void readFrame(int frame, Content what, Reply done) override;
    void copySelection(std::function<void(bool)> done) override;

private:
    friend class KerboWebPage;
    QWebEngineView *makePopup();

    bool m_popupsBlocked = true;
    QWebEngineProfile *m_profile = nullptr;
    QPointer<QWebEngineView> m_view; // owned by its parent widget
    QList<QPointer<QWebEngineView>> m_popups;
};

} // namespace kerbo
