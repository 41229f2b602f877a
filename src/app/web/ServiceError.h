#pragma once

#include <QString>

// Why a request to the maker's web service did not give a usable answer. The description is
// the text the update check shows to the user.
class ServiceError {
public:
    enum class Kind {
        rejected,       // the service refused with a message of its own
        offline,        // not reached, or no usable answer
        notConfigured,  // this copy names a service, but not in a usable form
        noService,      // this build names no service at all: it never contacts one
    };

    static ServiceError rejected(const QString& message) { return ServiceError(Kind::rejected, message); }
    static ServiceError offline() { return ServiceError(Kind::offline, {}); }
    static ServiceError notConfigured() { return ServiceError(Kind::notConfigured, {}); }
    static ServiceError noService() { return ServiceError(Kind::noService, {}); }

    Kind kind() const { return m_kind; }
    QString errorDescription() const;

    friend bool operator==(const ServiceError&, const ServiceError&) = default;

private:
    ServiceError(Kind kind, const QString& message) : m_kind(kind), m_message(message) {}

    Kind m_kind;
    QString m_message;
};
