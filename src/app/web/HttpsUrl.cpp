/*
 * Accepts text only when its raw prefix, a strict parse and a non-empty host all agree; otherwise
 * returns nothing.
 */
#include "app/web/HttpsUrl.h"

std::optional<QUrl> httpsUrl(const QString& text)
{
    if (!text.startsWith(QLatin1String("https://")))
        return std::nullopt;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return std::nullopt;
    return url;
}
