/*
 * Sends requests to the web service and turns each outcome into either a reply or a ServiceError.
 * The public calls go through send(), which checks the configuration, builds a GET or POST, waits
 * for the transfer and parses the body. send() hands back any HTTP status as a success, so its
 * callers decide which ones they accept. Replies are capped in size both while they arrive and
 * once they are complete.
 */
#include "app/web/ServiceAPI.h"

#include "app/web/HttpsUrl.h"
#include "platform/log/Log.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <cmath>
#include <memory>

namespace {

QNetworkAccessManager* sharedNetworkManager()
{
    // One manager for the whole program, living on the GUI thread until the application ends.
    static QPointer<QNetworkAccessManager> manager;
    // The application owns the manager; when it is destroyed the pointer turns null, and a later
    // call would create a new one.
    if (!manager)
        manager = new QNetworkAccessManager(QCoreApplication::instance());
    return manager;
}

struct ReplyDeleter {
    // The coroutine may be resumed from one of the reply's own signals, so deleting the reply on
    // the spot could destroy an object still in use.
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};

QString encodedQuery(const QList<QPair<QString, QString>>& items)
{
    QStringList parts;
    // Names and values are encoded before joining, so a "&" or "=" inside a value cannot split it:
    // "a b&c" becomes "a%20b%26c".
    for (const auto& [name, value] : items)
        parts << QString::fromLatin1(QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value));
    return parts.join(u'&');
}

// A reply that carries an HTTP status was delivered, whatever the status; only failures of
// the transfer itself (connection, TLS, time-out, redirect refused, abort) count as offline.
bool transferFailed(const QNetworkReply& reply)
{
    const QNetworkReply::NetworkError error = reply.error();
    if (error == QNetworkReply::NoError)
        return false;
    // A 404 sets an error but is content-related and has a status, so it counts as delivered. A
    // connection lost halfway counts as failed even though a status had already arrived.
    const bool transportError = error < QNetworkReply::ContentAccessDenied  // network and proxy errors
        || error == QNetworkReply::ProtocolUnknownError || error == QNetworkReply::ProtocolFailure;
    return transportError || !reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
}

// Qt reads 0 as "no time-out", so the shortest is one millisecond; a day is plenty as the longest.
int timeoutMilliseconds(double seconds)
{
    // Rounded up, so 0.0004 seconds becomes 1 millisecond and not 0.
    const double ms = std::ceil(seconds * 1000.0);
    // Written as a negation so that NaN, which fails every comparison, also gets the shortest
    // time-out.
    if (!(ms >= 1.0))
        return 1;
    return ms > 86'400'000.0 ? 86'400'000 : static_cast<int>(ms);
}

void capReplySize(QNetworkReply* reply, qint64 cap)
{
    auto guard = [reply, cap](qint64 bytes) {
        // Aborting makes the reply finish with an error, which send() then reports as offline. A
        // reply that has already finished is left alone.
        if (bytes > cap && reply->isRunning())
            reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, guard] {
        // A declared length over the cap ends the transfer before the body is read; a missing
        // header reads as 0 and passes.
        guard(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
    });
    // Counts the bytes as delivered, after any content decoding, so a compressed body cannot
    // grow past the cap either.
    QObject::connect(reply, &QIODevice::readyRead, reply, [reply, guard] { guard(reply->bytesAvailable()); });
}

}  // namespace

ServiceAPI::ServiceAPI() : ServiceAPI(&ServiceConfiguration::compiledIn) {}

ServiceAPI::ServiceAPI(ServiceConfigurationSource source, QNetworkAccessManager* network)
    : m_source(std::move(source)), m_network(network)
{
}

ServiceConfiguration ServiceAPI::configuration() const
{
    // The source is asked on each call, so a changed configuration applies from the next request
    // on.
    ServiceConfiguration config = m_source();
    config.apiBase = config.apiBase.trimmed();
    config.productId = config.productId.trimmed();
    return config;
}

QList<QPair<QString, QString>> ServiceAPI::queryItems(const QMap<QString, QString>& query)
{
    QList<QPair<QString, QString>> items;
    // QMap iterates in key order, so equal queries always give the same text.
    for (auto it = query.cbegin(); it != query.cend(); ++it)
        items.append({it.key(), it.value()});
    return items;
}

// Path, body and query are taken by value because the coroutine outlives the call expression;
// references could dangle once it is suspended.
QCoro::Task<ServiceResult<ServiceAPI::Reply>> ServiceAPI::send(QString path, std::optional<QJsonObject> body,
                                                               QMap<QString, QString> query,
                                                               double timeoutSeconds) const
{
    const ServiceConfiguration config = configuration();
    // An empty base address has its own error, apart from a configuration that is present but
    // unusable.
    if (config.apiBase.isEmpty())
        co_return ServiceError::noService();
    if (!config.namesService())
        co_return ServiceError::notConfigured();
    std::optional<QUrl> url = httpsUrl(config.apiBase + path);
    if (!url)
        co_return ServiceError::notConfigured();

    if (!body) {
        // In a GET a product given by the caller is kept; in a POST the configured one replaces
        // it.
        if (!query.contains(QStringLiteral("product")))
            query.insert(QStringLiteral("product"), config.productId);
        url->setQuery(encodedQuery(queryItems(query)), QUrl::StrictMode);
    }

    QNetworkRequest request(*url);
    request.setSslConfiguration(config.sslConfiguration.value_or(QSslConfiguration::defaultConfiguration()));
    // The cache is neither read nor written, so each answer comes from the network.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // Redirects are followed, but not from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(timeoutMilliseconds(timeoutSeconds));
    request.setRawHeader("Accept", "application/json");

    QNetworkAccessManager* network = m_network ? m_network : sharedNetworkManager();
    std::unique_ptr<QNetworkReply, ReplyDeleter> reply;
    if (body) {
        body->insert(QStringLiteral("product"), config.productId);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        reply.reset(network->post(request, QJsonDocument(*body).toJson(QJsonDocument::Compact)));
    } else {
        reply.reset(network->get(request));
    }
    // Attached before the coroutine suspends, so the guards are in place when the first data
    // arrives.
    capReplySize(reply.get(), maxReplyBytes);

    co_await reply.get();

    if (transferFailed(*reply)) {
        qCInfo(Log::service, "%s failed: network", qUtf8Printable(path));
        co_return ServiceError::offline();
    }
    const QByteArray bytes = reply->readAll();
    // The guard does not abort a finished reply, so the complete body is measured once more here.
    if (bytes.size() > maxReplyBytes) {
        qCInfo(Log::service, "%s failed: network", qUtf8Printable(path));
        co_return ServiceError::offline();
    }
    Reply result;
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A body that is not a JSON object gives an empty one, which callers see as missing fields and
    // not as a failed parse.
    result.json = QJsonDocument::fromJson(bytes).object();
    qCInfo(Log::service, "%s -> %d", qUtf8Printable(path), result.status);
    co_return result;
}

QCoro::Task<ServiceResult<QString>> ServiceAPI::supportWhatsAppNumber() const
{
    const ServiceResult<Reply> reply = co_await send(QStringLiteral("/support"), std::nullopt, {},
                                                     defaultTimeoutSeconds);
    if (!reply.ok())
        co_return reply.error();
    const QJsonValue number = reply.value().json.value(QLatin1String("whatsapp"));
    // A reply without a text number is treated like an unreachable service, so callers need only
    // one fallback.
    if (reply.value().status != 200 || !number.isString())
        co_return ServiceError::offline();
    co_return number.toString();
}

QCoro::Task<ServiceResult<std::optional<AvailableUpdate>>> ServiceAPI::availableUpdate(qint64 currentBuild) const
{
    // Built before the call: GCC 12 rejects a braced map initialiser as a coroutine argument.
    QMap<QString, QString> query;
    query.insert(QStringLiteral("build"), QString::number(currentBuild));
    const ServiceResult<Reply> reply =
        co_await send(QStringLiteral("/app/version"), std::nullopt, query, defaultTimeoutSeconds);
    if (!reply.ok())
        co_return reply.error();
    if (reply.value().status != 200)
        co_return ServiceError::offline();
    // An empty optional here is a success: the service answered but has nothing to offer this
    // build.
    co_return AvailableUpdate::fromReply(currentBuild, reply.value().json);
}
