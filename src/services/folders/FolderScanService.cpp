#include "services/folders/FolderScanService.h"

#include "platform/decoders/ImageDecoder.h"
#include "platform/desktop/FolderChooser.h"
#include "platform/photos/FileTreeWalker.h"

#include <QFile>

const QSet<QString>& FolderScanService::imageExtensions()
{
    // Exactly what the decoders read, so every listed file can be loaded.
    return ImageDecoder::imageExtensions();
}

const QSet<QString>& FolderScanService::skippedFolderNames()
{
    static const QSet<QString> set = {"Library", "DerivedData", "node_modules", ".git", ".build", "Pods",
                                      "$RECYCLE.BIN", "System Volume Information", ".Trash", "CoreSimulator"};
    return set;
}

const QSet<QString>& FolderScanService::skippedPackageExtensions()
{
    static const QSet<QString> set = {"photoslibrary", "app", "xcassets", "framework", "bundle", "xcodeproj",
                                      "xcworkspace"};
    return set;
}

QCoro::Task<std::optional<QString>> FolderScanService::chooseFolder(FolderChooser& chooser,
                                                                    std::optional<QString> startingAt) const
{
    FolderChooserRequest request;
    request.prompt = QStringLiteral("Select Folder to Scan");
    request.message = QStringLiteral("Choose a folder — Trelvane will scan it (including subfolders) for photos.");
    request.startDirectory = startingAt.value_or(QString());
    co_return co_await chooser.chooseFolder(std::move(request));
}

QStringList FolderScanService::findImageFiles(const QString& folder, const CancellationToken& stop) const
{
    return listImageFiles(folder, stop).files;
}

ImageFileListing FolderScanService::listImageFiles(const QString& folder, const CancellationToken& stop) const
{
    ImageFileListing listing;
    const auto entered = [](QByteArrayView name) {
        return !skippedFolderNames().contains(QFile::decodeName(name.toByteArray()))
            && !skippedPackageExtensions().contains(FileTreeWalker::lowerExtension(name));
    };
    const auto isImage = [](QByteArrayView name) {
        return imageExtensions().contains(FileTreeWalker::lowerExtension(name));
    };
    FileTreeWalker::Callbacks callbacks;
    callbacks.enterFolder = [&](QByteArrayView name) { return !stop.isCancelled() && entered(name); };
    callbacks.file = [&](const QString& folderPrefix, QByteArrayView name, int) {
        if (isImage(name))
            listing.files.append(folderPrefix + QFile::decodeName(name.toByteArray()));
    };
    // Only what would have been scanned counts: a folder's contents are unknown, so it counts
    // whenever it would have been entered.
    callbacks.unreadableName = [&](const QString& folderPrefix, QByteArrayView name, bool isFolder) {
        if (isFolder ? !entered(name) : !isImage(name))
            return;
        FileTreeWalker::logUnreadableName(folderPrefix, name);
        ++listing.unreadableNames;
    };
    FileTreeWalker::walk(folder, true, callbacks);
    return listing;
}
