#pragma once

#include "platform/core/Date.h"

#include <QList>
#include <QLocale>
#include <QString>

#include <optional>
#include <utility>

// The texts and choices of the information panel that depend only on the photo's facts.
namespace PhotoInfoTexts {

// "4032 × 3024", or an em dash without dimensions.
QString dimensionsText(const std::optional<std::pair<qint64, qint64>>& dimensions);

// The date in the locale's abbreviated style ("Mar 4, 2024"), a line break and the time
// with seconds ("3:07:12 PM"), in local time; an em dash without a date.
QString formattedDate(const std::optional<Date>& date, const QLocale& locale = QLocale());

// A file's full path; for anything else what the engine describes.
QString locationText(const QString& identifier, const QString& engineDescription);
// The path of a "file:" identifier; nothing for any other.
std::optional<QString> filePath(const QString& identifier);

// Only local files can be renamed.
bool isRenamable(const QString& identifier);
bool isLibraryItem(const QString& identifier);

enum class Action { rename, deletePhoto, reveal, copyName, copyPath };
// The button area, row by row; with a delete action "Delete Photo" sits beside "Rename".
QList<QList<Action>> buttonRows(const QString& identifier, bool hasDelete);

// "Open in Photos" for a library item, "Show in File Manager" otherwise.
QString revealTitle(const QString& identifier);
QString revealSymbol(const QString& identifier);

} // namespace PhotoInfoTexts
