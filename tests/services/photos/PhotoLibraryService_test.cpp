/*
 * Checks how the photo service turns a caller's request into calls on a photo library, and what it
 * makes of the answers. Most tests fill a fake library with assets, call the service, then read
 * the requests the fake recorded, so both the result and the traffic are pinned. One deletion test
 * also runs a second service over a directory library with image files on disk, a fake desktop and
 * a presenter that answers by itself. Asynchronous calls are driven to their end with waitFor
 * before their results are compared.
 */
#include "services/photos/PhotoLibraryService.h"

#include "platform/FakeDesktopIntegration.h"
#include "platform/desktop/Presenter.h"
#include "platform/photos/DirectoryPhotoLibrary.h"
#include "services/FakePhotoLibrary.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <limits>

namespace {

// The test and the service work on the same fake, so assets and answers can still be set after the
// service exists. The member order matters: library must be built before service, whose
// initialiser uses it.
class PhotoLibraryServiceTest : public ::testing::Test {
protected:
    std::shared_ptr<FakePhotoLibrary> library = std::make_shared<FakePhotoLibrary>();
    PhotoLibraryService service{library};
};

class ConfirmingPresenter : public Presenter {
public:
    // Finishes at once with 1, so the deletion test below runs through without a user.
    QCoro::Task<int> present(AlertRequest) override { co_return 1; }
};

QByteArray contents(const QString& path)
{
    QFile file(path);
    // The marker text makes a file that cannot be opened differ from an empty one when a
    // comparison fails.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

TEST_F(PhotoLibraryServiceTest, ExistenceIsAskedInChunksOf500)
{
    QStringList identifiers;
    // Every hundredth identifier exists, from id-0 to id-1200, which makes 13 spread over all
    // three chunks.
    for (int i = 0; i < 1201; ++i) {
        identifiers << QStringLiteral("id-%1").arg(i);
        if (i % 100 == 0)
            library->add(identifiers.last());
    }
    const QSet<QString> existing = service.existingIdentifiers(identifiers);
    ASSERT_EQ(library->fetchRequests.size(), 3u);
    EXPECT_EQ(library->fetchRequests[0], identifiers.mid(0, 500));
    EXPECT_EQ(library->fetchRequests[1], identifiers.mid(500, 500));
    // 1201 identifiers split into 500, 500 and a remainder of 201, in the caller's order.
    EXPECT_EQ(library->fetchRequests[2], identifiers.mid(1000));
    EXPECT_EQ(existing.size(), 13);
    EXPECT_TRUE(existing.contains("id-1200"));
    EXPECT_FALSE(existing.contains("id-1199"));

    // Cleared so that the next check sees only what the empty question causes, which is no fetch
    // at all.
    library->fetchRequests.clear();
    EXPECT_TRUE(service.existingIdentifiers({}).isEmpty());
    EXPECT_TRUE(library->fetchRequests.empty());
}

TEST_F(PhotoLibraryServiceTest, DeletionIsOneRequestForTheFoundAssetsAllOrNothing)
{
    library->add("a");
    library->add("b");

    // Nothing found: no deletion is asked for.
    EXPECT_TRUE(QCoro::waitFor(service.deleteAssets({"gone", "missing"})).deleted.isEmpty());
    EXPECT_TRUE(library->deletionRequests.empty());

    // Declined or failed: nothing counts as deleted.
    library->deletionAnswer = {false, "declined"};
    EXPECT_TRUE(QCoro::waitFor(service.deleteAssets({"a", "b"})).deleted.isEmpty());
    ASSERT_EQ(library->deletionRequests.size(), 1u);

    library->deletionAnswer = {true, {}};
    // The unknown identifier drops out without spoiling the batch: the one request carries two
    // assets, and the result names just those.
    EXPECT_EQ(QCoro::waitFor(service.deleteAssets({"a", "gone", "b"})).deleted, (QSet<QString>{"a", "b"}));
    ASSERT_EQ(library->deletionRequests.size(), 2u);
    EXPECT_EQ(library->deletionRequests[1].size(), 2);
}

// A photo listed twice in one batch (two groups naming it, say) is one photo to delete: the
// directory library would otherwise find it already in the Trash and undo the whole batch.
TEST_F(PhotoLibraryServiceTest, ARepeatedIdentifierIsDeletedOnceWithTheRestOfTheBatch)
{
    QTemporaryDir dir;
    const QString root = dir.filePath("Photos Library.photoslibrary");
    ASSERT_TRUE(QDir().mkpath(root));
    // Files on disk are needed here, since the trash step takes them out of the folder, as the
    // check on a.jpg further down shows.
    for (const char* name : {"a.jpg", "b.jpg"}) {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::gray);
        ASSERT_TRUE(image.save(root + '/' + name));
    }
    auto desktop = std::make_shared<FakeDesktopIntegration>();
    PhotoLibraryService directory(std::make_shared<DirectoryPhotoLibrary>(
        root, dir.filePath("index.bin"), std::make_shared<ConfirmingPresenter>(), desktop));

    EXPECT_EQ(QCoro::waitFor(directory.deleteAssets({"a.jpg", "b.jpg", "a.jpg"})).deleted,
              (QSet<QString>{"a.jpg", "b.jpg"}));
    // Two trash requests in the order first named, although three identifiers went in.
    EXPECT_EQ(desktop->trashRequests, QStringList({root + "/a.jpg", root + "/b.jpg"}));
    EXPECT_FALSE(QFile::exists(root + "/a.jpg"));

    // The same rule seen from the fake: two mentions of c reach the library as one asset.
    library->add("c");
    EXPECT_EQ(QCoro::waitFor(service.deleteAssets({"c", "c"})).deleted, QSet<QString>{"c"});
    ASSERT_EQ(library->deletionRequests.size(), 1u);
    EXPECT_EQ(library->deletionRequests[0].size(), 1);
}

TEST_F(PhotoLibraryServiceTest, ExportWritesTheOriginalUnderAFreeName)
{
    QTemporaryDir folder;
    library->add("2024/IMG_1.JPG");
    // Both the plain name and the first numbered one are taken, so the search for a free name has
    // to go on to (3).
    for (const char* taken : {"IMG_1.JPG", "IMG_1 (2).JPG"}) {
        QFile file(folder.filePath(taken));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("already here");
    }
    const auto asset = service.asset("2024/IMG_1.JPG");
    ASSERT_TRUE(asset.has_value());
    const auto written = QCoro::waitFor(service.exportOriginal(*asset, folder.path()));
    EXPECT_EQ(written, folder.filePath("IMG_1 (3).JPG"));
    EXPECT_EQ(contents(folder.filePath("IMG_1 (3).JPG")), "bytes of 2024/IMG_1.JPG");
    EXPECT_EQ(contents(folder.filePath("IMG_1.JPG")), "already here");

    // A failed write gives nothing.
    EXPECT_FALSE(QCoro::waitFor(service.exportOriginal(*asset, folder.filePath("no-such-folder"))).has_value());
}

TEST_F(PhotoLibraryServiceTest, ResourceChoicePrefersThePhotoElseTheFirst)
{
    // The Photo resource stands second, so choosing by position alone would give sidecar.aae.
    library->add("both").resources = {{PhotoAssetResource::Type::Other, "sidecar.aae", "both"},
                                      {PhotoAssetResource::Type::Photo, "picture.heic", "both"}};
    library->add("noPhoto").resources = {{PhotoAssetResource::Type::Other, "first.mov", "noPhoto"},
                                         {PhotoAssetResource::Type::Other, "second.aae", "noPhoto"}};
    // An asset can exist without resources; it then has no filename, like an unknown identifier,
    // and exporting it gives nothing.
    library->add("empty").resources = {};

    EXPECT_EQ(service.originalFilename("both"), "picture.heic");
    EXPECT_EQ(service.originalFilename("noPhoto"), "first.mov");
    EXPECT_FALSE(service.originalFilename("empty").has_value());
    EXPECT_FALSE(service.originalFilename("gone").has_value());

    QTemporaryDir folder;
    const auto written = QCoro::waitFor(service.exportOriginal(*service.asset("noPhoto"), folder.path()));
    EXPECT_EQ(written, folder.filePath("first.mov"));
    EXPECT_FALSE(QCoro::waitFor(service.exportOriginal(*service.asset("empty"), folder.path())).has_value());
}

TEST_F(PhotoLibraryServiceTest, LoadImageFitsTheTargetAndRefusesUnusableSizes)
{
    QImage wide(400, 200, QImage::Format_ARGB32_Premultiplied);
    wide.fill(Qt::gray);
    library->add("a", {}, wide);
    const auto asset = *service.asset("a");
    const auto image = QCoro::waitFor(service.loadImage(asset, {100.8, 100.2}));
    ASSERT_TRUE(image.has_value());
    // The fractional target is rounded down, 100.8 x 100.2 to 100 x 100; rounding to the nearest
    // would ask for a width of 101 and overshoot.
    EXPECT_EQ(library->imageRequestBounds.back(), QSize(100, 100));
    // NaN needs its own case because ordered comparisons with it are false, so a test such as
    // width <= 0 lets it through.
    for (QSizeF bad : {QSizeF(0, 10), QSizeF(10, -1), QSizeF(std::numeric_limits<double>::quiet_NaN(), 10)})
        EXPECT_FALSE(QCoro::waitFor(service.loadImage(asset, bad)).has_value());
    // Still the single request from the good size: the three bad ones were refused before reaching
    // the library.
    EXPECT_EQ(library->imageRequests.size(), 1);
}
