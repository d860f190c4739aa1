#pragma once
// One running Kerbo per user: a lock file says who runs, a local socket carries the command
// line of a second start to the running one.
#include <QLockFile>
#include <QObject>
#include <QStringList>
#include <memory>

class QLocalServer;

namespace kerbo {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `key` names the lock; the program uses its executable's name and the user.
    explicit SingleInstance(const QString &key, QObject *parent = nullptr);
    ~SingleInstance() override;
    static QString defaultKey(const QString &executableName);

    // True when this process is the first: it then listens for later starts. False when
    // another instance runs: the command line has been handed to it (UnPas21DejaLance).
    bool tryRun(const QStringList &arguments);

signals:
    void otherTryToRun(const QStringList &arguments); // answerSecondStart

private:
    QString m_key;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
};

} // namespace kerbo
