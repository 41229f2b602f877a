#pragma once

// Every key of the user settings, named once. Each comment gives the type its reader
// expects and the value when the key is absent.
namespace SettingsKeys {

// Bool, false: start a scan when the window is first shown.
inline constexpr auto autoScanOnLaunch = "autoScanOnLaunch";
// Bool, false: post a notification when a scan that analysed new photos ends.
inline constexpr auto notifyOnScanComplete = "notifyOnScanComplete";
// Double, 0.8: the similar-face model's threshold when it is created.
inline constexpr auto defaultSimilarityThreshold = "defaultSimilarityThreshold";
// Bool, true: the duplicates screen marks all but the best copy.
inline constexpr auto defaultKeepBestAutomatically = "defaultKeepBestAutomatically";
// String, "similarPhotos": a raw duplicate matching criterion; any other text counts as that.
inline constexpr auto duplicateMatchingCriteria = "duplicateMatchingCriteria";
// Data, absent: the bookmark of the default export folder.
inline constexpr auto defaultExportLocationBookmark = "defaultExportLocationBookmark";
// String, absent: that folder's path, written with the bookmark.
inline constexpr auto defaultExportLocationPath = "defaultExportLocationPath";

// The engine's own keys.
// Bool, true: the photo library is a scan source.
inline constexpr auto photosLibraryEnabled = "Trelvane.photosLibraryEnabled";
// Data, absent: the folder sources as JSON.
inline constexpr auto folderSources = "Trelvane.folderSources";
// String list, absent (every enabled source): the labels whose photos are shown.
inline constexpr auto enabledSourceLabels = "Trelvane.enabledSourceLabels";
// Date, absent: when the last scan ended.
inline constexpr auto lastScanDate = "Trelvane.lastScanDate";
// String list, absent: the labels of a scan that started analysing and did not finish (the
// program quit or stopped); the next start shows them as that scan would have.
inline constexpr auto unfinishedScanSourceLabels = "Trelvane.unfinishedScanSourceLabels";
// String list, absent: folders of folder sources (or inside them) that a walk found to be
// mount points and that still hold photos of the scan data; a missing photo below one that
// is not mounted now is kept.
inline constexpr auto sourceMountPoints = "Trelvane.sourceMountPoints";

} // namespace SettingsKeys
