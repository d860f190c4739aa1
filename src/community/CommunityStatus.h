#pragma once
// The two panels of the main window's status bar: the first tells the connection state (or who
// the chat is connected with), the second what went wrong or what arrived. Any part of the
// community link writes here; the status bar only shows it.
#include <QObject>
#include <QString>

namespace kerbo {

class CommunityStatus : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    QString first() const { return m_first; }
    QString second() const { return m_second; }
    void setFirst(const QString &text)
    {
        if (text == m_first) return;
        m_first = text;
        emit changed();
    }
    void setSecond(const QString &text)
    {
        if (text == m_second) return;
        m_second = text;
        emit changed();
    }

signals:
    void changed();

private:
    QString m_first, m_second;
};

} // namespace kerbo
