// kerbo-server: the reference community server. It answers the program's form posts (presence
// list, latest version, shared product names) in their framed Windows-1252 replies, keeps the
// presence in memory and the names in an SQLite file.
#include "CommunityServer.h"
#include "NameStore.h"
#include "common/Sites.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <cstdio>

using namespace kerbo::server;

namespace {

void out(FILE *stream, const QString &line)
{
    // Each line is written in the local encoding and flushed at once, so the log appears line by
    // line even when the output goes to a pipe or a file.
    const QByteArray bytes = (line + QLatin1Char('\n')).toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

const char *const kDescription =
    "Serveur de référence de la communauté Kerbo : liste des connectés, dernière version du\n"
    "programme, noms de produits partagés. Kerbo s'y adresse quand la première ligne de\n"
    "params/Serveur.txt donne son adresse (par exemple 192.168.1.10:8080).";

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kerbo-server"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(kDescription));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("port d'écoute (0 : un port libre, affiché)"),
                                        QStringLiteral("PORT"), QStringLiteral("8080"));
    const QCommandLineOption addressOption(QStringLiteral("address"),
                                           QStringLiteral("adresse d'écoute (par défaut toutes)"), QStringLiteral("ADRESSE"));
    const QCommandLineOption versionOption(QStringLiteral("latest-version"),
                                           QStringLiteral("dernière version du programme annoncée"), QStringLiteral("VERSION"),
                                           QStringLiteral("210104"));
    const QCommandLineOption identOption(QStringLiteral("ident"), QStringLiteral("identification attendue du programme"),
                                         QStringLiteral("TEXTE"), kerbo::sites::communityIdent);
    const QCommandLineOption databaseOption(QStringLiteral("database"),
                                            QStringLiteral("fichier SQLite des noms de produits"), QStringLiteral("FICHIER"),
                                            QStringLiteral("kerbo-server.db"));
    const QCommandLineOption expiryOption(QStringLiteral("expiry"),
                                          QStringLiteral("secondes après lesquelles un connecté silencieux est retiré"),
                                          QStringLiteral("SECONDES"), QStringLiteral("1800"));
    parser.addOptions({portOption, addressOption, versionOption, identOption, databaseOption, expiryOption});
    parser.process(app);

    bool portOk = false, expiryOk = false;
    // Port and expiry are parsed before anything opens, and a bad value ends with status 2. A port
    // of 0 passes the check, and listen then picks a free port.
    const uint port = parser.value(portOption).toUInt(&portOk);
    const qint64 expiry = parser.value(expiryOption).toLongLong(&expiryOk);
    if (!portOk || port > 65535 || !expiryOk || expiry <= 0) {
        out(stderr, QStringLiteral("kerbo-server : port ou durée invalide."));
        return 2;
    }
    // Without --address the server listens on every interface. A text that does not parse as an
    // address ends with status 2.
    QHostAddress address = QHostAddress::Any;
    if (parser.isSet(addressOption) && !address.setAddress(parser.value(addressOption))) {
        out(stderr, QStringLiteral("kerbo-server : adresse invalide : ") + parser.value(addressOption));
        return 2;
    }

    // Opening the database before building the server means a missing or unwritable file ends with
    // status 3 before any request is answered.
    NameStore names(parser.value(databaseOption));
    if (!names.isOpen()) {
        out(stderr, QStringLiteral("kerbo-server : base impossible à ouvrir : ") + names.error());
        return 3;
    }
    // The expiry option is in seconds, while ServerOptions wants milliseconds. For example, the
    // default 1800 becomes 1800000.
    CommunityServer community({parser.value(versionOption), parser.value(identOption), expiry * 1000}, names);
    // The elapsed time since this start gives handle the steady millisecond clock it asks for,
    // unaffected by changes to the wall clock.
    QElapsedTimer clock;
    clock.start();

    QHttpServer http;
    // The route matches a single path segment. The full path is taken from the request URL rather
    // than from the matched argument, and the lambda holds community and clock by reference, both
    // living until exec returns.
    http.route(QStringLiteral("/<arg>"), [&](const QUrl &, const QHttpServerRequest &request) {
        const QString path = request.url().path();
        const CommunityServer::Answer answer = community.handle(path, request.body(), request.remoteAddress(), clock.elapsed());
        // One log line per request gives the client address in dotted form, the path and the
        // status.
        out(stdout, QStringLiteral("%1 %2 %3").arg(CommunityServer::addressText(request.remoteAddress()), path).arg(answer.status));
        // A status other than 200 is sent without a body. A reply of 200 carries the framed body
        // labelled as Windows-1252.
        if (answer.status != 200) return QHttpServerResponse(QHttpServerResponder::StatusCode(answer.status));
        return QHttpServerResponse(QByteArrayLiteral("text/html; charset=windows-1252"), answer.body);
    });
    // listen returns the port actually bound and 0 when it cannot listen, which ends with status
    // 1.
    const quint16 listening = http.listen(address, quint16(port));
    if (!listening) {
        out(stderr, QStringLiteral("kerbo-server : impossible d'écouter sur le port %1.").arg(port));
        return 1;
    }
    // The printed port is the bound one, so a start with --port 0 still tells clients where to
    // connect.
    out(stdout, QStringLiteral("kerbo-server : port %1").arg(listening));
    return app.exec();
}
