#pragma once
// A browser for tests of the capture logic: the page is a script of frames, the selection is a
// text put on the clipboard seam by the copy command, and the events are sent by the test.
#include "Browser.h"
#include "common/Seams.h"

#include <QMap>
#include <QStringList>

namespace kerbo {

class ScriptedBrowser : public Browser {
    Q_OBJECT
public:
    explicit ScriptedBrowser(Clipboard &clipboard, QObject *parent = nullptr) : Browser(parent), m_clipboard(clipboard) {}

    void open(const QString &address) override
    {
        opened << address;
        m_address = address;
    }
    void back() override { ++backs; }
    void stop() override { ++stops; }
    QString address() const override { return m_address; }
    void readFrame(int frame, Content what, Reply done) override
    {
        const auto &frames = what == Content::Text ? texts : markups;
        done(frames.contains(frame) ? std::optional<QString>(frames.value(frame)) : std::nullopt);
    }
    void copySelection(std::function<void(bool)> done) override
    {
        ++copies;
        if (selection.isEmpty()) {
            done(false);
            return;
        }
        m_clipboard.setText(selection);
        done(true);
    }

    void setAddress(const QString &address) { m_address = address; }
    QMap<int, QString> texts, markups; // by frame number, -1 the page itself
    QString selection;
    QStringList opened;
    int backs = 0, stops = 0, copies = 0;

private:
    Clipboard &m_clipboard;
    QString m_address;
};

} // namespace kerbo
