#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUrl>

#include <optional>

// One update offered by the web service.
struct AvailableUpdate {
    QString version;        // text to show; may be empty
    qint64 build = 0;       // the offered build number
    bool required = false;  // the running build is older than the service's minimum
    QUrl url;               // the download address, always "https://host…"
    QString notes;          // release notes, plain text; may be empty

    // What a 200 reply of "/app/version" offers the running build: nothing when the build is
    // current or the download address is unusable.
    static std::optional<AvailableUpdate> fromReply(qint64 currentBuild, const QJsonObject& reply);

    friend bool operator==(const AvailableUpdate&, const AvailableUpdate&) = default;
};

// The running build number from its decimal text: an optional "+" or "-", then digits and
// nothing else (no blanks, no dots); 0 when the text is anything else or does not fit in a
// signed 64-bit number.
qint64 parseBuildNumber(const QString& text);

// A JSON number as an integer, cut toward zero and clamped to the 64-bit range; true and
// false count as 1 and 0; any other value is 0.
qint64 jsonInteger(const QJsonValue& value);
