#pragma once

#include "app/web/AvailableUpdate.h"
#include "app/web/ServiceConfiguration.h"
#include "app/web/ServiceResult.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

#include <optional>

class QNetworkAccessManager;

// The program's one client of the maker's web service: HTTPS only, JSON replies, no cached
// replies, a time-out per request. Runs on the GUI thread; the wait for the network
// suspends without blocking it. Copies share nothing but the process-wide network manager.
class ServiceAPI {
public:
    struct Reply {
        int status = 0;    // the HTTP status; 0 when the response was not HTTP
        QJsonObject json;  // empty when the body is not a JSON object
    };

    // Bodies above this size are refused as a failed transfer.
    static constexpr qint64 maxReplyBytes = 1024 * 1024;
    static constexpr double defaultTimeoutSeconds = 10.0;

    // The compiled-in configuration over the process-wide network manager.
    ServiceAPI();
    explicit ServiceAPI(ServiceConfigurationSource source, QNetworkAccessManager* network = nullptr);

    // A GET with `query` plus `product` when `body` is empty, else a POST of `body` with the
    // configured `product`. Any status is returned; only a failed transfer is `offline`, and
    // a build that names no service is `noService` and a configuration that is incomplete or
    // not "https://host…" is `notConfigured`, both before anything is sent.
    QCoro::Task<ServiceResult<Reply>> send(QString path, std::optional<QJsonObject> body,
                                           QMap<QString, QString> query, double timeoutSeconds) const;

    // The support chat number exactly as the service sent it.
    QCoro::Task<ServiceResult<QString>> supportWhatsAppNumber() const;

    // The offered update, or nothing when the running build is current or the offer has no
    // usable download address.
    QCoro::Task<ServiceResult<std::optional<AvailableUpdate>>> availableUpdate(qint64 currentBuild) const;

    // The configuration as this client reads it now, base URL and product trimmed.
    ServiceConfiguration configuration() const;

    static QList<QPair<QString, QString>> queryItems(const QMap<QString, QString>& query);

private:
    ServiceConfigurationSource m_source;
    QNetworkAccessManager* m_network;
};
