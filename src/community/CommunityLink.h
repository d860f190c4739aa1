#pragma once
// The calls the capture and the Web tab make to the product's server. They wait for the answer
// (the window repaints meanwhile; see ServerLink). The program uses `Community`; tests of the
// callers use the recording link, and NoCommunityLink talks to nobody.
#include <QDate>
#include <QString>
#include <QStringList>

namespace kerbo {

class CommunityLink {
public:
    virtual ~CommunityLink() = default;
    // A name other users gave the product of this identifier; empty when none is known.
    virtual QString proposeName(const QString &identif) = 0;
    // Shares the name given to a saved sheet, with its product identifier, closing date and
    // offer kind.
    virtual void shareName(const QString &identif, const QString &name, const QDate &closingDate,
                           const QString &offerKind) = 0;
    // When an offer site is opened: version check, then the connection of the chat.
    virtual void checkVersion() = 0;
    virtual void connectChat() = 0;
};

class NoCommunityLink : public CommunityLink {
public:
    QString proposeName(const QString &) override { return {}; }
    void shareName(const QString &, const QString &, const QDate &, const QString &) override {}
    void checkVersion() override {}
    void connectChat() override {}
};

class RecordingCommunityLink : public CommunityLink {
public:
    QString proposeName(const QString &identif) override
    {
        calls << QStringLiteral("proposeName ") + identif;
        return proposedName;
    }
    void shareName(const QString &identif, const QString &name, const QDate &closingDate,
                   const QString &offerKind) override
    {
        calls << QStringLiteral("shareName %1|%2|%3").arg(identif, name, offerKind);
        closingDates << closingDate;
    }
    void checkVersion() override { calls << QStringLiteral("checkVersion"); }
    void connectChat() override { calls << QStringLiteral("connectChat"); }
    QString proposedName;
    QStringList calls;
    QList<QDate> closingDates; // of each shared name
};

} // namespace kerbo
