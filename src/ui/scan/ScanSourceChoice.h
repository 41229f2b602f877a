#pragma once

#include "services/records/FolderSource.h"

#include <QList>
#include <QString>

#include <optional>

// The rules of the scan-source selection sheet, kept apart from its widgets.
namespace ScanSourceChoice {

// True when no source would be scanned: the photo library is off and no folder is ticked.
// A ticked folder that needs reconnecting still counts; whether it can be read is the
// engine's business.
bool nothingSelected(bool photosLibraryEnabled, const QList<FolderSource>& folderSources);

// "12 photos" and "12 items": no singular form, a count of 1 reads "1 photos" too.
QString photosLibraryDetail(int count);
QString folderDetail(int count);

// What a source row shows as its icon: an image asset of the application for the three
// category keys of the dashboard's category rows, the "folder" symbol otherwise.
struct SourceIcon {
    enum class Kind { asset, symbol };
    Kind kind = Kind::symbol;
    QString name;
    friend bool operator==(const SourceIcon&, const SourceIcon&) = default;
};
SourceIcon folderIcon(const std::optional<QString>& categoryKey);
SourceIcon photosLibraryIcon();

} // namespace ScanSourceChoice
