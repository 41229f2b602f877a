/*
 * Turns the build's UTF-8 constants into a configuration and tells whether it is complete enough
 * for requests.
 */
#include "app/web/ServiceConfiguration.h"

#include "app/web/HttpsUrl.h"
#include "platform/BuildConfig.h"

ServiceConfiguration ServiceConfiguration::compiledIn()
{
    ServiceConfiguration config;
    config.apiBase = QString::fromUtf8(BuildConfig::serviceApiBase);
    config.productId = QString::fromUtf8(BuildConfig::productId);
    config.buildNumber = QString::fromUtf8(BuildConfig::buildNumber);
    return config;
}

bool ServiceConfiguration::namesService() const
{
    // Trimmed first, so a product of blanks counts as none.
    return !productId.trimmed().isEmpty() && httpsUrl(apiBase.trimmed()).has_value();
}
