/*
 * Creates self-signed certificates with the openssl command and serves HTTPS on loopback with
 * them. Bytes from each encrypted connection collect in a buffer until parse() finds a whole
 * request, which is recorded, passed to the handler and answered as the Response says. Everything
 * runs on Qt signals, so the event loop must be running for a request to be served.
 */
#include "app/TlsTestServer.h"

#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <memory>

namespace {

// An unreadable file gives empty bytes, which later become a null certificate or key that isNull()
// reports.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TestTlsIdentity makeIdentity()
{
    // The folder and its files vanish on return, so the certificate and key are parsed into memory
    // before that.
    QTemporaryDir dir;
    if (!dir.isValid())
        return TestTlsIdentity();
    const QString keyPath = dir.filePath("key.pem");
    const QString certPath = dir.filePath("cert.pem");
    QProcess openssl;
    // The key is written without a passphrase so that QSslKey can read it directly. The
    // alternative name carries the IP address because clients connect by address, as in baseUrl().
    openssl.start("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                              "-nodes", "-keyout", keyPath, "-out", certPath, "-days", "2", "-subj",
                              "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
    // waitForFinished() is also false when the command could not be started at all.
    if (!openssl.waitForFinished(60000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0) {
        qWarning("openssl could not make a test certificate: %s", openssl.readAllStandardError().constData());
        return TestTlsIdentity();
    }
    TestTlsIdentity identity;
    identity.certificate = QSslCertificate(readAll(certPath), QSsl::Pem);
    identity.key = QSslKey(readAll(keyPath), QSsl::Ec, QSsl::Pem);
    return identity;
}

struct ParsedRequest {
    bool complete = false;
    TlsTestServer::Request request;
};

// Keeps no state: it is called again with the whole buffer as more bytes arrive, and complete
// stays false until the headers and the announced body are there.
ParsedRequest parse(const QByteArray& buffer)
{
    ParsedRequest parsed;
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return parsed;
    // Splitting at the line feed leaves a carriage return on each line, which trimmed() removes.
    // value() gives an empty string where a part is missing instead of failing an index check.
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    TlsTestServer::Request& request = parsed.request;
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    // "/a?b=1" gives the path "/a" and the query "b=1"; without a question mark the whole target
    // is the path.
    const qsizetype question = request.target.indexOf('?');
    request.path = QString::fromUtf8(question < 0 ? request.target : request.target.left(question));
    if (question >= 0)
        request.query.setQuery(QString::fromUtf8(request.target.mid(question + 1)));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        // Lines without a name before the colon are skipped, and a repeated header keeps its last
        // value.
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    // A missing or non-numeric length counts as 0, so such a request is complete as soon as its
    // headers are.
    const qsizetype length = request.headers.value("content-length", "0").toLongLong();
    const QByteArray rest = buffer.mid(headerEnd + 4);
    if (rest.size() < length)
        return parsed;
    request.body = rest.left(length);
    parsed.complete = true;
    return parsed;
}

QByteArray responseBytes(const TlsTestServer::Response& response)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + " Test\r\n";
    out += "Content-Type: application/json\r\n";
    if (response.sendLength)
        out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    out += "Connection: close\r\n";
    for (const auto& [name, value] : response.headers)
        out += name + ": " + value + "\r\n";
    return out + "\r\n" + response.body;
}

}  // namespace

const TestTlsIdentity& TestTlsIdentity::trusted()
{
    // Made on the first call and then kept. stranger() has a static of its own, so the two hold
    // different keys.
    static const TestTlsIdentity identity = makeIdentity();
    return identity;
}

const TestTlsIdentity& TestTlsIdentity::stranger()
{
    static const TestTlsIdentity identity = makeIdentity();
    return identity;
}

TlsTestServer::TlsTestServer(const TestTlsIdentity& identity, QObject* parent)
    : QObject(parent), m_server(new QSslServer(this))
{
    // Requests that arrive before a test sets its own handler get an empty JSON object.
    m_handler = [](const Request&) { return Response::json(200, "{}"); };
    // Without an identity the server never listens, which tests can detect through isListening().
    if (identity.isNull())
        return;
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(identity.certificate);
    config.setPrivateKey(identity.key);
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_server->setSslConfiguration(config);
    // Counted when the handshake starts, so a client that then rejects the certificate still shows
    // up here, though not in requests().
    connect(m_server, &QSslServer::startedEncryptionHandshake, this, [this] { ++m_connections; });
    connect(m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (QTcpSocket* socket = m_server->nextPendingConnection())
            serve(static_cast<QSslSocket*>(socket));
    });
    // Port 0 lets the system pick a free one; port() and baseUrl() are meaningful only after this.
    m_server->listen(QHostAddress::LocalHost, 0);
}

TlsTestServer::~TlsTestServer() = default;

bool TlsTestServer::isListening() const { return m_server->isListening(); }

quint16 TlsTestServer::port() const { return m_server->serverPort(); }

QString TlsTestServer::baseUrl() const { return QStringLiteral("https://127.0.0.1:%1").arg(port()); }

QSslConfiguration TlsTestServer::clientConfiguration()
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    // Replaces the whole list of authorities, so the system's own are not consulted.
    config.setCaCertificates({TestTlsIdentity::trusted().certificate});
    return config;
}

void TlsTestServer::serve(QSslSocket* socket)
{
    socket->setParent(this);
    // Shared because the lambda is copied into the connection and also called directly below; both
    // copies must add to the same bytes.
    auto buffer = std::make_shared<QByteArray>();
    auto onReadyRead = [this, socket, buffer] {
        *buffer += socket->readAll();
        const ParsedRequest parsed = parse(*buffer);
        if (!parsed.complete)
            return;
        buffer->clear();
        // One request per connection: later bytes on this socket are no longer read.
        disconnect(socket, &QIODevice::readyRead, this, nullptr);
        // Recorded before the handler and the signal, so both already find it in requests().
        m_requests.append(parsed.request);
        const Response response = m_handler(parsed.request);
        emit requestReceived();
        switch (response.action) {
        case Response::Action::reply:
            socket->write(responseBytes(response));
            // Closes only after the pending response bytes have been written.
            socket->disconnectFromHost();
            break;
        case Response::Action::closeWithoutReply:
            socket->disconnectFromHost();
            break;
        // The socket stays open and silent, so the client has to give up by itself.
        case Response::Action::neverReply:
            break;
        }
    };
    connect(socket, &QIODevice::readyRead, this, onReadyRead);
    // The request may have arrived with the end of the handshake, before anyone listened.
    if (socket->bytesAvailable() > 0)
        onReadyRead();
}

ConnectionCounter::ConnectionCounter(QObject* parent) : QObject(parent), m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (QTcpSocket* socket = m_server->nextPendingConnection()) {
            ++m_count;
            socket->setParent(this);
            // Drops the connection at once, after counting it, without reading or sending
            // anything.
            socket->abort();
        }
    });
    m_server->listen(QHostAddress::LocalHost, 0);
}

bool ConnectionCounter::isListening() const { return m_server->isListening(); }

QString ConnectionCounter::httpUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server->serverPort()); }
