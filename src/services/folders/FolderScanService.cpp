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
    QStringList result;
    FileTreeWalker::Callbacks callbacks;
    callbacks.enterFolder = [&stop](QByteArrayView name) {
        return !stop.isCancelled() && !skippedFolderNames().contains(QFile::decodeName(name.toByteArray()))
            && !skippedPackageExtensions().contains(FileTreeWalker::lowerExtension(name));
    };
    callbacks.file = [&result](const QString& folderPrefix, QByteArrayView name, int) {
        if (imageExtensions().contains(FileTreeWalker::lowerExtension(name)))
            result.append(folderPrefix + QFile::decodeName(name.toByteArray()));
    };
    FileTreeWalker::walk(folder, true, callbacks);
    return result;
}
