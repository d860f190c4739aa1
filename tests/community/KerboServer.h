#pragma once
// The reference server kerbo-server, started for one test on a free loopback port with its own
// names database; its log lines (one per request) are kept.
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace kerbo::test {

class KerboServer {
public:
    explicit KerboServer(const QStringList &options = {})
    {
        m_process.setProgram(QStringLiteral(KERBO_SERVER_PROGRAM));
        m_process.setArguments(QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--address"),
                                           QStringLiteral("127.0.0.1"), QStringLiteral("--database"), database()} +
                               options);
        m_process.start();
        if (!m_process.waitForStarted(10000)) return;
        // The first line names the port it listens on.
        for (int i = 0; i < 100 && !m_log.contains('\n'); ++i) {
            m_process.waitForReadyRead(100);
            m_log += m_process.readAllStandardOutput();
        }
        const QByteArray first = m_log.left(m_log.indexOf('\n'));
        m_port = quint16(first.mid(first.lastIndexOf(' ') + 1).toUInt());
    }
    ~KerboServer()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(3000)) m_process.kill();
        m_process.waitForFinished(3000);
    }
    bool running() const { return m_port != 0 && m_process.state() == QProcess::Running; }
    quint16 port() const { return m_port; }
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
    QString database() const { return m_dir.filePath(QStringLiteral("noms.db")); }
    // Every line written so far: the port, then "<address> <path> <status>" per request.
    QStringList log()
    {
        m_log += m_process.readAllStandardOutput();
        return QString::fromLocal8Bit(m_log).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QByteArray m_log;
    quint16 m_port = 0;
};

} // namespace kerbo::test
