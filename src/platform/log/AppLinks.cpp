/*
 * Builds the program's outside addresses from the one configured website, so the pages and the
 * support address follow when that setting changes.
 */
#include "platform/log/AppLinks.h"

#include "platform/BuildConfig.h"

namespace AppLinks {

namespace {
QUrl onWebsite(const char* path)
{
    QUrl url = website();
    // Replaces the whole path: a configured site ending in "/app" would still give "/help.html",
    // not "/app/help.html".
    url.setPath(QString::fromLatin1(path));
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}
} // namespace

QUrl website()
{
    static const QUrl url(QString::fromUtf8(BuildConfig::website));
    return url;
}

QUrl help()
{
    static const QUrl url = onWebsite("/help.html");
    return url;
}

QUrl privacyPolicy()
{
    static const QUrl url = onWebsite("/privacypolicy.html");
    return url;
}

QUrl terms()
{
    static const QUrl url = onWebsite("/terms-and-conditions.html");
    return url;
}

QUrl supportEmail()
{
    static const QUrl url(QStringLiteral("mailto:support@") + website().host());
    return url;
}

} // namespace AppLinks
