#pragma once

#include <QString>

#include <optional>

// The name, version and build the About card shows. A value the build did not provide
// falls back; an empty one is shown as it is.
struct AboutInfo {
    QString appName;
    QString appVersion;
    QString buildNumber;
    // Whether the build names a web service, so that the update check and the support
    // number lookup go online; by default it names none and nothing does.
    bool goesOnline = false;

    static AboutInfo make(std::optional<QString> name, std::optional<QString> version, std::optional<QString> build);
    // The values compiled into the program.
    static AboutInfo current();
};
