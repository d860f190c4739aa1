// The loopback server the browser and picture tests rely on: pages, 404, unanswered paths,
// kept-alive connections and requests split across several reads.
#include "LoopbackHttpServer.h"
#include "TestMain.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

using kerbo::test::LoopbackHttpServer;

namespace {

struct Fetched {
    int status = 0;
    QByteArray body;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
};

Fetched fetch(QNetworkAccessManager &nam, const QString &url, int timeoutMs = 5000)
{
    QNetworkRequest request{QUrl(url)};
    request.setTransferTimeout(timeoutMs);
    QNetworkReply *reply = nam.get(request);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    if (!reply->isFinished()) finished.wait(timeoutMs + 5000);
    Fetched f;
    f.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    f.body = reply->readAll();
    f.error = reply->error();
    reply->deleteLater();
    return f;
}

} // namespace

class TestLoopbackServer : public QObject {
    Q_OBJECT

private slots:
    void servesPagesAndLogsPaths()
    {
        LoopbackHttpServer server;
        QVERIFY(server.isListening());
        QVERIFY(server.base().startsWith(QStringLiteral("http://127.0.0.1:")));
        server.serve(QStringLiteral("/a.html"), "<p>A</p>");
        server.serve(QStringLiteral("/b.jpg"), "JPEG", "image/jpeg");
        QNetworkAccessManager nam;
        nam.setProxy(QNetworkProxy::NoProxy);

        // The same manager keeps its connection alive between these requests.
        const Fetched a = fetch(nam, server.url(QStringLiteral("/a.html?x=1")));
        QCOMPARE(a.status, 200);
        QCOMPARE(a.body, QByteArray("<p>A</p>"));
        const Fetched b = fetch(nam, server.url(QStringLiteral("/b.jpg")));
        QCOMPARE(b.status, 200);
        QCOMPARE(b.body, QByteArray("JPEG"));
        const Fetched missing = fetch(nam, server.url(QStringLiteral("/nothing")));
        QCOMPARE(missing.status, 404);

        QCOMPARE(server.requests(),
                 QStringList({QStringLiteral("/a.html?x=1"), QStringLiteral("/b.jpg"), QStringLiteral("/nothing")}));
        QCOMPARE(server.requestCount(QStringLiteral("/a.html")), 1);
    }

    void aHangingPathIsLoggedButNeverAnswered()
    {
        LoopbackHttpServer server;
        server.hang(QStringLiteral("/slow.jpg"));
        QNetworkAccessManager nam;
        nam.setProxy(QNetworkProxy::NoProxy);
        const Fetched f = fetch(nam, server.url(QStringLiteral("/slow.jpg")), 300);
        QCOMPARE(f.error, QNetworkReply::OperationCanceledError);
        QCOMPARE(f.status, 0);
        QCOMPARE(server.requests(), QStringList{QStringLiteral("/slow.jpg")});
    }

    void requestsSplitAndPipelinedOnOneSocket()
    {
        LoopbackHttpServer server;
        server.serve(QStringLiteral("/one"), "1");
        server.serve(QStringLiteral("/two"), "22");
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, server.port());
        QVERIFY(socket.waitForConnected(5000));
        // The first request arrives in two pieces, the second glued to the end of the first.
        socket.write("GET /one HTTP/1.1\r\nHost: x\r\n");
        socket.flush();
        QTest::qWait(50);
        QCOMPARE(server.requests().size(), 0);
        socket.write("\r\nGET /two HTTP/1.1\r\nHost: x\r\n\r\n");
        socket.flush();
        QByteArray received;
        QTRY_VERIFY_WITH_TIMEOUT((received += socket.readAll()).count("HTTP/1.1 200 OK") == 2, 5000);
        QVERIFY(received.contains("Content-Length: 1\r\n"));
        QVERIFY(received.endsWith("\r\n\r\n22"));
        QCOMPARE(server.requests(), QStringList({QStringLiteral("/one"), QStringLiteral("/two")}));
    }

    void severalConnectionsAtOnce()
    {
        LoopbackHttpServer server;
        server.serve(QStringLiteral("/p"), "page");
        QList<QTcpSocket *> sockets;
        for (int i = 0; i < 4; ++i) {
            auto *s = new QTcpSocket(this);
            s->connectToHost(QHostAddress::LocalHost, server.port());
            QVERIFY(s->waitForConnected(5000));
            sockets << s;
        }
        for (QTcpSocket *s : sockets) s->write("GET /p HTTP/1.1\r\nHost: x\r\n\r\n");
        for (QTcpSocket *s : sockets) {
            QByteArray got;
            QTRY_VERIFY_WITH_TIMEOUT((got += s->readAll()).endsWith("page"), 5000);
            delete s;
        }
        QCOMPARE(server.requestCount(QStringLiteral("/p")), 4);
    }
};

KERBO_TEST(TestLoopbackServer)
#include "tst_loopbackserver.moc"
