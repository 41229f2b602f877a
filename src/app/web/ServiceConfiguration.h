#pragma once

#include <QSslConfiguration>
#include <QString>

#include <functional>
#include <optional>

// Where the maker's web service lives and which product and build this copy is. The program
// uses the values compiled in from CMake; tests hand the client their own, including a TLS
// configuration that trusts only their throw-away certificate.
struct ServiceConfiguration {
    QString apiBase;      // "https://host[/leading/path]"; empty: the service is never contacted
    QString productId;    // sent as `product` with every request
    QString buildNumber;  // decimal text of the running build
    // Unset: the system's. Looked up only when a request is sent: the first lookup loads the
    // TLS library, which an unconfigured service never needs.
    std::optional<QSslConfiguration> sslConfiguration;

    static ServiceConfiguration compiledIn();
    // Whether requests would be sent at all: an HTTPS base and a product are named.
    bool namesService() const;
};

// Read again on every request, so a changed configuration takes effect on the next one.
using ServiceConfigurationSource = std::function<ServiceConfiguration()>;
