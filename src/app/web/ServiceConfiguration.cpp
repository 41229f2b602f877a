#include "app/web/ServiceConfiguration.h"

#include "platform/BuildConfig.h"

ServiceConfiguration ServiceConfiguration::compiledIn()
{
    ServiceConfiguration config;
    config.apiBase = QString::fromUtf8(BuildConfig::serviceApiBase);
    config.productId = QString::fromUtf8(BuildConfig::productId);
    config.buildNumber = QString::fromUtf8(BuildConfig::buildNumber);
    return config;
}
