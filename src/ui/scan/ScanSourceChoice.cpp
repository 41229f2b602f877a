/*
 * Pure functions that turn source states, counts and category keys into what the sheet shows. They
 * hold no state and touch no widget, so each answer depends on the arguments alone.
 */
#include "ui/scan/ScanSourceChoice.h"

#include <algorithm>

bool ScanSourceChoice::nothingSelected(bool photosLibraryEnabled, const QList<FolderSource>& folderSources)
{
    if (photosLibraryEnabled)
        return false;
    // An empty folder list also gives true, so with the library off and no folders nothing is
    // selected.
    return std::none_of(folderSources.cbegin(), folderSources.cend(),
                        [](const FolderSource& source) { return source.isEnabled; });
}

QString ScanSourceChoice::photosLibraryDetail(int count)
{
    return QString::number(count) + QStringLiteral(" photos");
}

QString ScanSourceChoice::folderDetail(int count)
{
    return QString::number(count) + QStringLiteral(" items");
}

ScanSourceChoice::SourceIcon ScanSourceChoice::folderIcon(const std::optional<QString>& categoryKey)
{
    static const QStringList categoryAssets{QStringLiteral("doc"), QStringLiteral("home_d"), QStringLiteral("external")};
    // A missing key and an unlisted one both fall through to the folder symbol.
    if (categoryKey && categoryAssets.contains(*categoryKey))
        return {SourceIcon::Kind::asset, *categoryKey};
    return {SourceIcon::Kind::symbol, QStringLiteral("folder")};
}

ScanSourceChoice::SourceIcon ScanSourceChoice::photosLibraryIcon()
{
    return {SourceIcon::Kind::asset, QStringLiteral("gallery")};
}
