#include "app/web/ServiceError.h"

QString ServiceError::errorDescription() const
{
    switch (m_kind) {
    case Kind::rejected:
        return m_message;
    case Kind::offline:
        return QStringLiteral("The Calvora server could not be reached. "
                              "Check your internet connection and try again.");
    case Kind::notConfigured:
        return QStringLiteral("This copy of Trelvane is missing its settings for the web service. "
                              "Please download it again.");
    }
    return {};
}
