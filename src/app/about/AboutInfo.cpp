/*
 * Supplies the About card's values, using a default only for an absent optional; current() passes
 * three present strings, so an empty build constant stays empty rather than becoming "Trelvane",
 * "1.0" or "1".
 */
#include "app/about/AboutInfo.h"

#include "app/web/ServiceConfiguration.h"
#include "platform/BuildConfig.h"

AboutInfo AboutInfo::make(std::optional<QString> name, std::optional<QString> version, std::optional<QString> build)
{
    return {name.value_or(QStringLiteral("Trelvane")), version.value_or(QStringLiteral("1.0")),
            build.value_or(QStringLiteral("1"))};
}

AboutInfo AboutInfo::current()
{
    AboutInfo info = make(QString::fromUtf8(BuildConfig::bundleName), QString::fromUtf8(BuildConfig::shortVersion),
                          QString::fromUtf8(BuildConfig::buildNumber));
    info.goesOnline = ServiceConfiguration::compiledIn().namesService();
    return info;
}
