#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests: serves registered bodies by path, answers
// 404 otherwise, can leave a path unanswered, and logs every request path in order.
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTcpServer>

class QTcpSocket;

namespace kerbo::test {

class LoopbackHttpServer : public QObject {
    Q_OBJECT
public:
    explicit LoopbackHttpServer(QObject *parent = nullptr);
    ~LoopbackHttpServer() override;

    bool isListening() const { return m_server.isListening(); }
    quint16 port() const { return m_server.serverPort(); }
    // "http://127.0.0.1:PORT", without a trailing slash.
    QString base() const;
    QString url(const QString &path) const { return base() + path; }

    // `path` is matched without its query ("/a.jpg" answers "/a.jpg?x=1" too).
    void serve(const QString &path, const QByteArray &body,
               const QByteArray &contentType = "text/html; charset=utf-8");
    // Requests for `path` are read and logged but never answered.
    void hang(const QString &path);
    // Forgets a served or hanging path (it answers 404 again).
    void remove(const QString &path);

    // Request targets in arrival order, query included.
    QStringList requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }
    int requestCount(const QString &path) const;

signals:
    void requested(const QString &target);

private:
    struct Page {
        QByteArray body;
        QByteArray contentType;
    };
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const QByteArray &method, const QString &target);

    QTcpServer m_server;
    QHash<QString, Page> m_pages;
    QSet<QString> m_hanging;
    QStringList m_requests;
    QHash<QTcpSocket *, QByteArray> m_pending;
};

} // namespace kerbo::test
