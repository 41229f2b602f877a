#pragma once

#include "platform/desktop/DesktopIntegration.h"
#include "platform/async/CancellationToken.h"
#include "platform/core/Date.h"

#include <QCoroTask>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// One image of the photo library. The local identifier is stable for as long as the item
// exists and is the only thing callers keep.
struct PhotoAsset {
    QString localIdentifier;
    Date creationDate;
    // The file behind the asset, as it was when the asset was looked up; nothing when the
    // library cannot tell.
    std::optional<Date> modificationDate = std::nullopt;
    std::optional<qint64> fileSize = std::nullopt;

    friend bool operator==(const PhotoAsset&, const PhotoAsset&) = default;
};

// A stored file behind an asset: the photo itself or something beside it.
struct PhotoAssetResource {
    enum class Type { Photo = 1, Other = 0 };
    Type type = Type::Photo;
    QString originalFilename;
    QString localIdentifier; // the asset it belongs to
};

// The outcome of a batch deletion: all of it or none of it.
struct PhotoDeletionResult {
    bool success = false;
    QString error; // why not, for the log; empty on success
    // Why the Trash refused a file; none when the user declined or nothing could ask.
    TrashProblem problem = TrashProblem::none;
};

// The user's photo library as the rest of the program sees it. One process-wide library is
// installed at start-up (the application's, or a test's); every gateway uses it. The two
// fetches, readImage and filePath read only the files they name, so they may be called on
// any thread, also while the GUI thread uses the library; everything else is called on the
// GUI thread, and the asynchronous calls do their blocking work elsewhere and resolve on the
// GUI thread. Nothing throws: a failure is an empty answer.
class PhotoLibrary {
public:
    virtual ~PhotoLibrary() = default;

    // Every image asset, newest creation date first.
    virtual QList<PhotoAsset> fetchAllImageAssets() = 0;
    // The assets among these identifiers that exist, in the order asked; identifiers that
    // name nothing are left out. One call is one lookup.
    virtual QList<PhotoAsset> fetchAssets(const QStringList& localIdentifiers) = 0;
    // The asset's stored files, the photo first.
    virtual QList<PhotoAssetResource> resources(const PhotoAsset& asset) = 0;

    // The asset's image, upright, fitted within `bounds` with its aspect ratio kept.
    virtual QCoro::Task<std::optional<QImage>> requestImage(PhotoAsset asset, QSize bounds) = 0;
    // The same image, read on the calling thread, which may be any: a scan's worker reads its
    // photos itself and never waits for the GUI thread. Nothing once `stop` is cancelled.
    virtual std::optional<QImage> readImage(const PhotoAsset& asset, QSize bounds, const CancellationToken& stop) = 0;
    // Writes the resource's bytes to a new file at `destinationPath`; never over an existing
    // file, and nothing is left behind when the write fails.
    virtual QCoro::Task<bool> writeResource(PhotoAssetResource resource, QString destinationPath) = 0;
    // Asks the user once to confirm, then deletes every asset or, on any failure, none.
    virtual QCoro::Task<PhotoDeletionResult> deleteAssets(QList<PhotoAsset> assets) = 0;

    // How many entries the last full listing left out because their names are not valid
    // UTF-8: no identifier could name them again.
    virtual int unreadableNameCount() const { return 0; }

    // The absolute path of the folder that holds the library's files; empty when it has none.
    virtual QString rootPath() const = 0;
    // The absolute path of the asset's file, or nothing when the identifier names no asset.
    virtual std::optional<QString> filePath(const QString& localIdentifier) const = 0;

    // The process-wide library; the directory library at its default place until another is
    // installed.
    static std::shared_ptr<PhotoLibrary> shared();
    static void installShared(std::shared_ptr<PhotoLibrary> library);
};
