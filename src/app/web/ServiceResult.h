#pragma once

#include "app/web/ServiceError.h"

#include <QtGlobal>

#include <utility>
#include <variant>

// A value or the ServiceError that prevented it. Coroutines hand failures back this way
// instead of throwing, so no exception ever crosses a suspension point.
template <typename T>
class ServiceResult {
public:
    ServiceResult(T value) : m_state(std::move(value)) {}
    ServiceResult(ServiceError error) : m_state(std::move(error)) {}

    bool ok() const { return std::holds_alternative<T>(m_state); }
    const T& value() const
    {
        Q_ASSERT(ok());
        return std::get<T>(m_state);
    }
    const ServiceError& error() const
    {
        Q_ASSERT(!ok());
        return std::get<ServiceError>(m_state);
    }

private:
    std::variant<T, ServiceError> m_state;
};
