#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QString>
#include <QUrlQuery>

#include <functional>

class QSslServer;
class QSslSocket;
class QTcpServer;

// A throw-away TLS identity for 127.0.0.1, made once per test run with the openssl command.
struct TestTlsIdentity {
    QSslCertificate certificate;
    QSslKey key;

    bool isNull() const { return certificate.isNull() || key.isNull(); }

    // The identity test clients trust.
    static const TestTlsIdentity& trusted();
    // A second self-signed identity that no test client trusts.
    static const TestTlsIdentity& stranger();
};

// A minimal HTTPS/1.1 server on 127.0.0.1 and an ephemeral port, for testing the web-service
// client without any network beyond loopback. Each connection carries one request and is
// closed after the response. Clients trust it only through clientConfiguration(); nothing
// ever ignores TLS errors.
class TlsTestServer : public QObject {
    Q_OBJECT
public:
    struct Request {
        QByteArray method;
        QByteArray target;  // as sent: path and query
        QString path;
        QUrlQuery query;
        QMap<QByteArray, QByteArray> headers;  // names lower-cased
        QByteArray body;
    };

    struct Response {
        enum class Action { reply, closeWithoutReply, neverReply };
        Action action = Action::reply;
        int status = 200;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        bool sendLength = true;  // false: no Content-Length, the body ends when the connection does

        static Response json(int status, const QByteArray& body) { return {Action::reply, status, body, {}, true}; }
        static Response closeWithoutReply() { return {Action::closeWithoutReply, 0, {}, {}, true}; }
        static Response neverReply() { return {Action::neverReply, 0, {}, {}, true}; }
    };

    using Handler = std::function<Response(const Request&)>;

    explicit TlsTestServer(const TestTlsIdentity& identity = TestTlsIdentity::trusted(), QObject* parent = nullptr);
    ~TlsTestServer() override;

    bool isListening() const;
    quint16 port() const;
    QString baseUrl() const;  // "https://127.0.0.1:<port>"

    void setHandler(Handler handler) { m_handler = std::move(handler); }
    void respondWith(const Response& response)
    {
        m_handler = [response](const Request&) { return response; };
    }

    const QList<Request>& requests() const { return m_requests; }
    int connectionCount() const { return m_connections; }

    // A client configuration that trusts the trusted() identity and nothing else.
    static QSslConfiguration clientConfiguration();

signals:
    void requestReceived();

private:
    void serve(QSslSocket* socket);

    QSslServer* m_server;
    Handler m_handler;
    QList<Request> m_requests;
    int m_connections = 0;
};

// A plain TCP listener on 127.0.0.1 that only counts connections, to prove none was made.
class ConnectionCounter : public QObject {
    Q_OBJECT
public:
    explicit ConnectionCounter(QObject* parent = nullptr);
    bool isListening() const;
    QString httpUrl() const;  // "http://127.0.0.1:<port>"
    int count() const { return m_count; }

private:
    QTcpServer* m_server;
    int m_count = 0;
};
