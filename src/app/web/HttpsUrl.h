#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// The URL that `text` spells when it is written exactly as "https://" and a host, and parses
// strictly. The raw text is checked because QUrl lower-cases schemes and accepts forms such
// as "https:host" that carry no authority.
std::optional<QUrl> httpsUrl(const QString& text);
