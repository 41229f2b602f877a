/*
 * Maps each kind of failure to the sentence the user reads; only a rejection brings its own text,
 * which is passed on unchanged.
 */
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
    case Kind::noService:
        // Builds from source and distribution packages name no service; nothing is broken.
        return QStringLiteral("This copy of Trelvane does not check for updates; new versions come with "
                              "your system's software updates or a new build.");
    }
    // Reached only by a value outside the enum, since each kind returns from its own case.
    return {};
}
