/*
 * Sends real requests from ServiceAPI to a local TLS server and checks both what arrives there and
 * how each outcome is reported. A test sets the server's reply, calls get() or post(), which block
 * in awaitTask() until the coroutine ends, and then inspects the result and the server's request
 * log. A delivered reply counts as success whatever its status, an unusable configuration is
 * refused before connecting, and a broken transfer becomes offline(). The two higher-level calls
 * are stricter and turn unsuitable replies into offline() as well. The log grows during a test, so
 * tests with several requests look at the last entry or at the count.
 */
#include "AwaitTask.h"
#include "app/TlsTestServer.h"
#include "app/web/ServiceAPI.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

namespace {

ServiceConfiguration configFor(const QString& base, const QString& product = "trelvane-test")
{
    ServiceConfiguration config;
    config.apiBase = base;
    config.productId = product;
    config.buildNumber = "42";
    // Without the test server's client configuration the TLS handshake would fail, and every
    // request would end as offline().
    config.sslConfiguration = TlsTestServer::clientConfiguration();
    return config;
}

ServiceAPI clientFor(const QString& base, const QString& product = "trelvane-test")
{
    // The configuration is copied into the lambda, so the client does not depend on the arguments
    // staying alive.
    return ServiceAPI([config = configFor(base, product)] { return config; });
}

// Passing no body is what makes send() issue a GET. The timeout goes to send(), while awaitTask()
// keeps its own limit of 10000 ms. If that one runs out, a rejected() error takes the place of a
// result, so a hang is not mistaken for offline(). A client made by clientFor() within the call
// expression lives until the wait is over.
ServiceResult<ServiceAPI::Reply> get(const ServiceAPI& api, const QString& path, QMap<QString, QString> query = {},
                                     double timeout = 10)
{
    std::optional<ServiceResult<ServiceAPI::Reply>> result = awaitTask(api.send(path, std::nullopt, query, timeout));
    if (!result)
        return ServiceError::rejected("the request never finished");
    return *result;
}

// A JSON object as body turns the request into a POST; no query items are added here.
ServiceResult<ServiceAPI::Reply> post(const ServiceAPI& api, const QString& path, const QJsonObject& body)
{
    std::optional<ServiceResult<ServiceAPI::Reply>> result = awaitTask(api.send(path, body, {}, 10));
    if (!result)
        return ServiceError::rejected("the request never finished");
    return *result;
}

// Broken or non-object JSON yields an empty object without an error, so a typo in an expected
// literal would compare equal to {}.
QJsonObject object(const char* json) { return QJsonDocument::fromJson(json).object(); }

class ServiceAPITest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test talks to a server that is
    // not listening.
    void SetUp() override { ASSERT_TRUE(server.isListening()); }

    TlsTestServer server;
};

TEST_F(ServiceAPITest, GetSendsJsonAcceptTheProductAndReturnsStatusAndObject)
{
    server.respondWith(TlsTestServer::Response::json(200, R"({"a": 1, "b": "x"})"));
    const auto result = get(clientFor(server.baseUrl()), "/app/version", {{"build", "42"}});

    ASSERT_TRUE(result.ok()) << result.error().errorDescription().toStdString();
    EXPECT_EQ(result.value().status, 200);
    EXPECT_EQ(result.value().json, object(R"({"a": 1, "b": "x"})"));
    ASSERT_EQ(server.requests().size(), 1);
    const TlsTestServer::Request& request = server.requests().first();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, "/app/version");
    EXPECT_EQ(request.headers.value("accept"), "application/json");
    EXPECT_EQ(request.query.queryItemValue("build"), "42");
    EXPECT_EQ(request.query.queryItemValue("product"), "trelvane-test");
    // Two items, the caller's build and the added product, show that nothing else is put in the
    // query.
    EXPECT_EQ(request.query.queryItems().size(), 2);
    EXPECT_TRUE(request.body.isEmpty());
}

// HTTP errors such as 404 and 500 still give ok(), with the status left for the caller to judge.
// An array, plain text or an empty body gives an empty object and not a failure.
TEST_F(ServiceAPITest, AnyDeliveredReplyIsReturnedWithItsStatusAndOnlyAnObjectBody)
{
    struct Case {
        int status;
        QByteArray body;
        QJsonObject expected;
    };
    const Case cases[] = {
        {200, R"({"k": [1, 2]})", object(R"({"k": [1, 2]})")},
        {200, "[1, 2, 3]", {}},
        {200, "plain text", {}},
        {200, "", {}},
        {404, R"({"error": "missing"})", object(R"({"error": "missing"})")},
        {500, "Internal error", {}},
    };
    for (const Case& c : cases) {
        server.respondWith(TlsTestServer::Response::json(c.status, c.body));
        const auto result = get(clientFor(server.baseUrl()), "/support");
        ASSERT_TRUE(result.ok()) << c.status << " " << c.body.constData();
        EXPECT_EQ(result.value().status, c.status) << c.body.constData();
        EXPECT_EQ(result.value().json, c.expected) << c.body.constData();
    }
}

// For a GET the query map replaces the path's own query, so "stale" disappears, and a product
// given by the caller wins over the configured one. The value "a b&c=d+e" contains a space and the
// separators "&", "=" and "+", which would split or change it if sent unencoded.
TEST_F(ServiceAPITest, GetKeepsTheCallersProductAndReplacesAnyQueryOfThePath)
{
    get(clientFor(server.baseUrl()), "/support?stale=1", {{"product", "caller"}, {"q", "a b&c=d+e"}});

    ASSERT_EQ(server.requests().size(), 1);
    const TlsTestServer::Request& request = server.requests().first();
    EXPECT_EQ(request.path, "/support");
    EXPECT_FALSE(request.query.hasQueryItem("stale"));
    EXPECT_EQ(request.query.queryItemValue("product"), "caller");
    // Reserved characters travel encoded, so the server reads back exactly what was sent.
    EXPECT_EQ(request.query.queryItemValue("q", QUrl::FullyDecoded), "a b&c=d+e");
}

// The reverse of a GET in two ways: the query in the path is kept, and the configured product
// overwrites the caller's. The product travels in the JSON body and not in the query.
TEST_F(ServiceAPITest, PostSendsTheBodyWithTheConfiguredProductAndKeepsThePathQuery)
{
    const auto result = post(clientFor(server.baseUrl()), "/feedback?kept=1",
                             QJsonObject{{"product", "caller"}, {"text", "hello"}});

    ASSERT_TRUE(result.ok());
    ASSERT_EQ(server.requests().size(), 1);
    const TlsTestServer::Request& request = server.requests().first();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/feedback");
    EXPECT_EQ(request.query.queryItemValue("kept"), "1");
    EXPECT_FALSE(request.query.hasQueryItem("product"));
    EXPECT_EQ(request.headers.value("content-type"), "application/json");
    EXPECT_EQ(request.headers.value("accept"), "application/json");
    // The extra parentheses stop the preprocessor from splitting the macro arguments at the commas
    // inside the braces.
    EXPECT_EQ(QJsonDocument::fromJson(request.body).object(),
              (QJsonObject{{"product", "trelvane-test"}, {"text", "hello"}}));
}

// White space around the base is trimmed but slashes are not merged: a base ending in "/api/" plus
// "/support" gives "/api//support".
TEST_F(ServiceAPITest, PathIsAppendedToTheBaseAsItStands)
{
    get(clientFor(server.baseUrl() + "/api/"), "/support");
    get(clientFor("  " + server.baseUrl() + "\n"), "/support");

    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requests()[0].path, "/api//support");
    EXPECT_EQ(server.requests()[1].path, "/support");
}

TEST_F(ServiceAPITest, UnusableConfigurationIsRefusedBeforeAnyConnection)
{
    ConnectionCounter plain;
    ASSERT_TRUE(plain.isListening());
    // Several malformed bases carry the test server's real port, so a lenient parser that repaired
    // them would reach it and turn the expected refusal into a success.
    const QString port = QString::number(server.port());
    struct Case {
        QString base;
        QString product;
        // Rows that give just a base and a product expect notConfigured(). Rows with a blank base
        // name noService() explicitly, and it takes precedence when the product is empty too.
        ServiceError error = ServiceError::notConfigured();
    };
    // No base at all is a build without a service, not a broken one.
    const Case cases[] = {
        {plain.httpUrl(), "p"},
        {"", "p", ServiceError::noService()},
        {" \n\t", "p", ServiceError::noService()},
        {"", "", ServiceError::noService()},
        {"HTTPS://127.0.0.1:" + port, "p"},
        {"https:127.0.0.1:" + port, "p"},
        {"https:/127.0.0.1:" + port, "p"},
        {"https://", "p"},
        {"https://:" + port, "p"},
        {"ftp://127.0.0.1:" + port, "p"},
        {"https://127.0.0.1:" + port + "/a b", "p"},
        {server.baseUrl(), ""},
        {server.baseUrl(), "  "},
    };
    for (const Case& c : cases) {
        const auto result = get(clientFor(c.base, c.product), "/support");
        ASSERT_FALSE(result.ok()) << c.base.toStdString();
        EXPECT_EQ(result.error(), c.error) << c.base.toStdString();
    }

    // A good request afterwards is the only one that reached either server.
    ASSERT_TRUE(get(clientFor(server.baseUrl()), "/support").ok());
    EXPECT_EQ(plain.count(), 0);
    EXPECT_EQ(server.connectionCount(), 1);
}

TEST_F(ServiceAPITest, FailedTransfersAreOffline)
{
    ConnectionCounter plain;
    ASSERT_TRUE(plain.isListening());
    // Presents an identity that the client configuration does not accept, so the handshake has to
    // fail before any request is sent.
    TlsTestServer stranger(TestTlsIdentity::stranger());
    ASSERT_TRUE(stranger.isListening());

    struct Case {
        const char* name;
        QString base;
        TlsTestServer::Response response;
        double timeout;
    };
    // One byte over the cap and sent without a length, so the excess can be noticed only while the
    // body is being read.
    TlsTestServer::Response unsized = TlsTestServer::Response::json(200, QByteArray(ServiceAPI::maxReplyBytes + 1, ' '));
    unsized.sendLength = false;
    // qCompress() puts a four-byte length before the zlib stream; mid(4) removes it, leaving what
    // HTTP calls deflate. The run of spaces is tiny on the wire and passes the cap only once
    // unpacked, so the limit has to hold for decoded bytes.
    TlsTestServer::Response compressed =
        TlsTestServer::Response::json(200, qCompress(QByteArray(ServiceAPI::maxReplyBytes + 1, ' ')).mid(4));
    compressed.headers.append({QByteArray("Content-Encoding"), QByteArray("deflate")});
    // The body is complete JSON of 30 bytes but announces 500, so it must be refused for its
    // length and not for a parse error. The automatic length is switched off to leave the false
    // one as the only such header.
    TlsTestServer::Response truncated = TlsTestServer::Response::json(200, R"({"whatsapp": "+49 30 1234567"})");
    truncated.headers.append({QByteArray("Content-Length"), QByteArray("500")});
    truncated.sendLength = false;
    TlsTestServer::Response redirect = TlsTestServer::Response::json(302, "");
    // Points at the plain HTTP listener, whose connection count would rise if the redirect were
    // followed.
    redirect.headers.append({"Location", (plain.httpUrl() + "/support").toUtf8()});
    const Case cases[] = {
        {"closed without a reply", server.baseUrl(), TlsTestServer::Response::closeWithoutReply(), 10},
        {"no reply within the time-out", server.baseUrl(), TlsTestServer::Response::neverReply(), 0.3},
        {"redirect to http", server.baseUrl(), redirect, 10},
        {"body over the cap", server.baseUrl(),
         TlsTestServer::Response::json(200, QByteArray(ServiceAPI::maxReplyBytes + 1, ' ')), 10},
        {"body over the cap without a length", server.baseUrl(), unsized, 10},
        {"compressed body over the cap", server.baseUrl(), compressed, 10},
        {"body shorter than its length", server.baseUrl(), truncated, 10},
        {"untrusted certificate", stranger.baseUrl(), TlsTestServer::Response::json(200, "{}"), 10},
    };
    for (const Case& c : cases) {
        server.respondWith(c.response);
        const auto result = get(clientFor(c.base), "/support", {}, c.timeout);
        ASSERT_FALSE(result.ok()) << c.name;
        EXPECT_EQ(result.error(), ServiceError::offline()) << c.name;
    }
    EXPECT_EQ(plain.count(), 0);
    // The request log stays empty because the failed handshake comes before any HTTP data.
    EXPECT_TRUE(stranger.requests().isEmpty());
}

TEST_F(ServiceAPITest, BodyOfExactlyTheCapIsRead)
{
    QByteArray body = R"({"k": 1})";
    // Pads the 8-byte object with spaces, which JSON permits after a value, up to exactly
    // maxReplyBytes. Together with the cases of one byte more, this pins the limit as inclusive.
    body += QByteArray(ServiceAPI::maxReplyBytes - body.size(), ' ');
    server.respondWith(TlsTestServer::Response::json(200, body));

    const auto result = get(clientFor(server.baseUrl()), "/support");

    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.value().json.value("k").toInt(), 1);
}

TEST_F(ServiceAPITest, ConfigurationIsReadAgainForEveryRequest)
{
    QString base;
    // Captures base by reference, so the assignment below changes what the same client reads. The
    // first request fails on the empty base and the second succeeds.
    const ServiceAPI api([&base] { return configFor(base); });

    EXPECT_FALSE(get(api, "/support").ok());
    base = server.baseUrl();
    EXPECT_TRUE(get(api, "/support").ok());
}

// The string is handed over as received: surrounding spaces stay and an empty string counts as an
// answer. A number, null, a missing key, an array or a status other than 200 gives offline().
TEST_F(ServiceAPITest, SupportNumberIsTheWhatsappStringOfA200Reply)
{
    struct Case {
        int status;
        QByteArray body;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {200, R"({"whatsapp": " +49 30 1234567 "})", QString(" +49 30 1234567 ")},
        {200, R"({"whatsapp": ""})", QString()},
        {200, R"({"whatsapp": 4930123456})", std::nullopt},
        {200, R"({"whatsapp": null})", std::nullopt},
        {200, R"({"other": "+4930123456"})", std::nullopt},
        {200, R"(["+4930123456"])", std::nullopt},
        {404, R"({"whatsapp": "+4930123456"})", std::nullopt},
    };
    for (const Case& c : cases) {
        server.respondWith(TlsTestServer::Response::json(c.status, c.body));
        // Two layers to unwrap: the optional tells whether the coroutine finished in time, the
        // result inside it whether the service gave a number.
        const auto result = awaitTask(clientFor(server.baseUrl()).supportWhatsAppNumber());
        ASSERT_TRUE(result.has_value()) << c.body.constData();
        if (c.expected) {
            ASSERT_TRUE(result->ok()) << c.body.constData();
            EXPECT_EQ(result->value(), *c.expected);
        } else {
            ASSERT_FALSE(result->ok()) << c.body.constData();
            EXPECT_EQ(result->error(), ServiceError::offline()) << c.body.constData();
        }
    }
    EXPECT_EQ(server.requests().last().path, "/support");
    EXPECT_EQ(server.requests().last().query.queryItems(),
              (QList<QPair<QString, QString>>{{"product", "trelvane-test"}}));
}

TEST_F(ServiceAPITest, UpdateQuerySendsTheBuildAndTreatsOtherStatusesAsOffline)
{
    server.respondWith(TlsTestServer::Response::json(
        200, R"({"latestBuild": 43, "downloadUrl": "https://example.com/t.AppImage", "latestVersion": "1.1"})"));
    const auto offered = awaitTask(clientFor(server.baseUrl()).availableUpdate(42));
    // Finished, succeeded and found an update are three separate levels. Build 43 is offered to
    // build 42, so the innermost optional is filled.
    ASSERT_TRUE(offered && offered->ok());
    ASSERT_TRUE(offered->value().has_value());
    EXPECT_EQ(offered->value()->build, 43);
    EXPECT_EQ(server.requests().last().path, "/app/version");
    EXPECT_EQ(server.requests().last().query.queryItemValue("build"), "42");
    EXPECT_EQ(server.requests().last().query.queryItemValue("product"), "trelvane-test");

    // The body still names a build, so it is the 404 alone that makes this offline(), although a
    // plain send() would return such a reply as a success.
    server.respondWith(TlsTestServer::Response::json(404, R"({"latestBuild": 43})"));
    const auto missing = awaitTask(clientFor(server.baseUrl()).availableUpdate(42));
    ASSERT_TRUE(missing && !missing->ok());
    EXPECT_EQ(missing->error(), ServiceError::offline());
}

TEST(ServiceErrorTest, DescriptionsAreTheUserTexts)
{
    EXPECT_EQ(ServiceError::rejected("Try later.").errorDescription(), "Try later.");
    // Only the end of the sentence is compared, which leaves its beginning free to change.
    EXPECT_TRUE(ServiceError::offline().errorDescription().endsWith(
        "could not be reached. Check your internet connection and try again."));
    EXPECT_TRUE(ServiceError::notConfigured().errorDescription().endsWith("Please download it again."));
    EXPECT_EQ(ServiceError::noService().errorDescription(),
              "This copy of Trelvane does not check for updates; new versions come with your system's software "
              "updates or a new build.");
}

// Keys given as b, a come out as a, b, so the same items produce the same query whatever order
// they were written in.
TEST(ServiceAPIQueryItems, FollowTheDictionaryOrder)
{
    EXPECT_TRUE(ServiceAPI::queryItems({}).isEmpty());
    EXPECT_EQ(ServiceAPI::queryItems({{"b", "2"}, {"a", "1"}}),
              (QList<QPair<QString, QString>>{{"a", "1"}, {"b", "2"}}));
}

}  // namespace
