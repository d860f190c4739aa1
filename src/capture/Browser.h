#pragma once
// What the capture needs of the embedded browser, so that its logic runs against a real web view
// in the program and against a scripted page in tests. Reads are asynchronous: the answer comes
// to a callback, on the interface thread, and is empty when the read failed or came too late.
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

namespace kerbo {

class Browser : public QObject {
    Q_OBJECT
public:
    enum class Content { Text, Markup };
    using Reply = std::function<void(std::optional<QString>)>;

    using QObject::QObject;
    ~Browser() override = default;

    virtual void open(const QString &address) = 0; // as typed: "example.org" is completed
    virtual void back() = 0;                       // nothing when there is no previous page
    virtual void stop() = 0;                       // stops the current loading
    virtual QString address() const = 0;           // of the page shown; empty when none

    // The body of frame `frame` of the page (0 the first frame; -1 the page itself), as its text
    // (blocks and line breaks end a line) or its markup. A missing frame, or one from another
    // site, is a failed read.
    virtual void readFrame(int frame, Content what, Reply done) = 0;
    // Copies the user's selection to the clipboard as plain text; `done(true)` once it is there,
    // `done(false)` when nothing was selected (the clipboard then keeps what it held) or it did
    // not arrive in time.
    virtual void copySelection(std::function<void(bool)> done) = 0;
    // An answer that comes from the page reaches `done` through the event loop, never from
    // inside the browser's callback, a timer or the clipboard's signal: what follows may open
    // a message box or wait for a picture.

signals:
    void navigationStarting(const QUrl &url); // the main frame leaves for another page
    void urlChanged(const QUrl &url);         // the main frame's address changed
    void loadFinished(bool ok);               // the page and its frames have loaded
};

} // namespace kerbo
