/*
 * Follows image requests from identifier and size to a cached picture, for photo library items
 * ("photos:") and files ("file:"). The library is a fake, while the cache, the load limiter and
 * the decode memory budget are the real shared ones. Tests control timing by having the library
 * hold its requests or by taking decode memory themselves, then read how many loads run, wait or
 * were asked for. As the shared objects outlive a test, each one has to finish its loads and
 * return what it took. The fixture empties the cache around every test.
 */
#include "services/images/ImageSourceService.h"

#include "platform/ImageFixtures.h"
#include "services/FakePhotoLibrary.h"
#include "platform/decoders/DecodeByteBudget.h"
#include "services/images/ImageCache.h"
#include "services/images/ImageLoadLimiter.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace {

using Result = std::optional<QImage>;

class ImageSourceServiceTest : public ::testing::Test {
protected:
    void SetUp() override { ImageCache::shared().removeAllObjects(); }
    void TearDown() override
    {
        // Every slot must be back, or the next test (and the application) would starve.
        library->holdImageRequests = false;
        // Holding is switched off before this loop: a released load hands its slot to a waiter,
        // whose own request would otherwise be held in turn.
        while (library->releaseOldestHeld()) {
        }
        // Slots come back only as the loads finish in the event loop, so the count is waited for
        // rather than read once.
        EXPECT_TRUE(QTest::qWaitFor([] { return ImageLoadLimiter::shared().available() == 6; }, 5000));
        ImageCache::shared().removeAllObjects();
    }

    // Starts a load now; the task runs as far as it can at once.
    QCoro::Task<Result> load(const QString& identifier, QSizeF size = {100, 100}, CancellationToken token = {})
    {
        return service.image(identifier, size, std::move(token));
    }

    // Six loads of photos "1" to "6" that the library holds: every slot taken.
    std::vector<QCoro::Task<Result>> takeEverySlot()
    {
        library->holdImageRequests = true;
        std::vector<QCoro::Task<Result>> running;
        for (int i = 1; i <= ImageLoadLimiter::defaultSlots; ++i) {
            library->add(QString::number(i));
            running.push_back(load("photos:" + QString::number(i)));
        }
        return running;
    }

    // Declared before the service, which is built on it. The tests keep this pointer to steer the
    // library and to read what it was asked.
    std::shared_ptr<FakePhotoLibrary> library = std::make_shared<FakePhotoLibrary>();
    ImageSourceService service{std::make_shared<PhotoLibraryService>(library)};
};

} // namespace

TEST_F(ImageSourceServiceTest, SizesWithTheSameTruncatedLargerSideShareOneEntry)
{
    library->add("ABC");
    const Result first = QCoro::waitFor(load("photos:ABC", {200.7, 150}));
    ASSERT_TRUE(first.has_value());
    const Result second = QCoro::waitFor(load("photos:ABC", {200.2, 199}));
    ASSERT_TRUE(second.has_value());
    // Both sizes are cut to 200, so both requests use the key "photos:ABC|200" and the second
    // never reaches the library. Equal cacheKey values show that both results share the same pixel
    // data.
    EXPECT_EQ(library->imageRequests, QStringList{"ABC"});
    EXPECT_EQ(first->cacheKey(), second->cacheKey());
    EXPECT_EQ(library->imageRequestBounds.front(), QSize(200, 150)); // the target size itself, whole pixels
}

TEST_F(ImageSourceServiceTest, UnusableRequestsGiveNothingWithoutTakingASlot)
{
    library->add("ABC");
    // With the library holding, a request that wrongly got through would keep its slot, and the
    // count would drop to 5.
    library->holdImageRequests = true;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        QString identifier;
        QSizeF size;
    };
    // The prefix must match exactly, so "Photos:" and a bare name are refused. Both sides must be
    // finite and above zero, even though only the larger one goes into the key.
    for (const Case& c : {Case{"ABC", {100, 100}}, Case{"Photos:ABC", {100, 100}}, Case{"", {100, 100}},
                          Case{"photos:ABC", {nan, 100}}, Case{"photos:ABC", {100, inf}}, Case{"photos:ABC", {0, 100}},
                          Case{"photos:ABC", {100, -5}}, Case{"file:/nowhere.jpg", {-1, -1}}}) {
        auto task = load(c.identifier, c.size);
        EXPECT_EQ(ImageLoadLimiter::shared().available(), 6);
        EXPECT_FALSE(QCoro::waitFor(std::move(task)).has_value());
    }
    EXPECT_TRUE(library->imageRequests.isEmpty());
}

TEST_F(ImageSourceServiceTest, SeventhLoadWaitsAndWaitersStartInTheOrderTheyAsked)
{
    library->holdImageRequests = true;
    std::vector<QCoro::Task<Result>> tasks;
    for (int i = 1; i <= 9; ++i) {
        library->add(QString::number(i));
        tasks.push_back(load("photos:" + QString::number(i)));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return library->heldCount() == 6; }, 5000));
    // Gives a seventh load that wrongly got a slot the chance to reach the library before the
    // requests are checked.
    QCoreApplication::processEvents();
    // The six running loads look their photos up on workers, so they reach the library in
    // any order; the waiters start one by one, in the order they asked.
    QStringList running = library->imageRequests;
    running.sort();
    EXPECT_EQ(running, (QStringList{"1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(ImageLoadLimiter::shared().waiting(), 3);

    for (const QString next : {"7", "8", "9"}) {
        ASSERT_TRUE(library->releaseOldestHeld());
        // Photo names equal their place in the order, so once "7" has started the library has seen
        // 7 requests. The new load is held like the others, which brings the held count back to 6.
        ASSERT_TRUE(QTest::qWaitFor([&] { return library->imageRequests.size() == next.toInt(); }, 5000));
        EXPECT_EQ(library->imageRequests.last(), next);
        EXPECT_EQ(library->heldCount(), 6);
    }
    while (library->releaseOldestHeld()) {
    }
    for (auto& task : tasks)
        EXPECT_TRUE(QCoro::waitFor(std::move(task)).has_value());
}

TEST_F(ImageSourceServiceTest, CancelledWaiterGivesNothingAndPassesItsSlotOn)
{
    std::vector<QCoro::Task<Result>> running = takeEverySlot();
    library->add("cancelled");
    library->add("next");
    CancellationToken token;
    auto cancelled = load("photos:cancelled", {100, 100}, token);
    auto next = load("photos:next");
    ASSERT_TRUE(QTest::qWaitFor([&] { return library->heldCount() == 6; }, 5000));
    token.cancel();

    // Just one slot is freed. It is the cancelled waiter's turn first, so "next" can start only if
    // that waiter hands the slot on instead of keeping it.
    ASSERT_TRUE(library->releaseOldestHeld());
    ASSERT_TRUE(QTest::qWaitFor([&] { return library->imageRequests.contains("next"); }, 5000));
    EXPECT_FALSE(library->imageRequests.contains("cancelled"));
    EXPECT_FALSE(QCoro::waitFor(std::move(cancelled)).has_value());
    // A cancelled load must also leave no entry behind that a later request would take for a
    // picture.
    EXPECT_FALSE(ImageCache::shared().object(ImageCache::key("photos:cancelled", 100, 100)).has_value());

    while (library->releaseOldestHeld()) {
    }
    EXPECT_TRUE(QCoro::waitFor(std::move(next)).has_value());
    for (auto& task : running)
        QCoro::waitFor(std::move(task));
}

TEST_F(ImageSourceServiceTest, FailedOrMissingLoadsAreNotCachedAndAreTriedAgain)
{
    // The item exists but its image is null, which counts as a failed load. Both attempts
    // therefore reach the library, as nothing was cached after the first.
    library->add("blank").image = QImage();
    EXPECT_FALSE(QCoro::waitFor(load("photos:blank")).has_value());
    EXPECT_FALSE(QCoro::waitFor(load("photos:blank")).has_value());
    EXPECT_EQ(library->imageRequests, (QStringList{"blank", "blank"}));

    // An item gone from the library: looked up each time, never asked for an image.
    EXPECT_FALSE(QCoro::waitFor(load("photos:gone")).has_value());
    EXPECT_FALSE(QCoro::waitFor(load("photos:gone")).has_value());
    EXPECT_EQ(library->imageRequests.size(), 2);
    EXPECT_EQ(ImageCache::shared().count(), 0);
    // A lookup reads the file system: never on the GUI thread.
    ASSERT_EQ(library->fetchThreads.size(), 4u);
    for (QThread* thread : library->fetchThreads)
        EXPECT_NE(thread, QCoreApplication::instance()->thread());
    EXPECT_EQ(ImageLoadLimiter::shared().available(), 6);
}

TEST_F(ImageSourceServiceTest, FilesAreDecodedFittedAndCached)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("photo.jpg");
    ASSERT_TRUE(ImageFixtures::write(path, ImageFixtures::pattern(QSize(400, 300))));
    // The target's larger side, 100.9, is cut to 100, and 400 x 300 fitted within that gives 100 x
    // 75. The target's 60 does not limit the height.
    const Result image = QCoro::waitFor(load("file:" + path, {100.9, 60}));
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->size(), QSize(100, 75)); // the longer side at most the larger target side
    EXPECT_TRUE(ImageCache::shared().object("file:" + path + "|100").has_value());

    EXPECT_FALSE(QCoro::waitFor(load("file:" + dir.filePath("missing.jpg"))).has_value());
}

TEST_F(ImageSourceServiceTest, FileLoadCancelledWhileWaitingForDecodeMemoryNeverDecodes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("photo.jpg");
    ASSERT_TRUE(ImageFixtures::write(path, ImageFixtures::pattern(QSize(400, 300))));
    // With the whole budget taken here, any decode has to queue, and waiting() shows when it has
    // got there. That makes the moment of cancelling certain.
    DecodeByteBudget& budget = DecodeByteBudget::shared();
    std::optional<DecodeByteBudget::Lease> everything
        = budget.take(DecodeByteBudget::defaultBudget, [] { return false; });
    ASSERT_TRUE(everything.has_value());

    CancellationToken token;
    auto superseded = load("file:" + path, {100, 100}, token);
    ASSERT_TRUE(QTest::qWaitFor([&] { return budget.waiting() == 1; }, 5000));
    token.cancel();
    // It leaves the queue at once, although the memory it waited for is still held.
    ASSERT_TRUE(QTest::qWaitFor([&] { return budget.waiting() == 0; }, 5000));
    EXPECT_FALSE(QCoro::waitFor(std::move(superseded)).has_value());
    EXPECT_FALSE(ImageCache::shared().object(ImageCache::key("file:" + path, 100, 100)).has_value());
    // The cancelled request took no memory: what is in flight is still exactly this test's own
    // lease.
    EXPECT_EQ(budget.inFlight(), DecodeByteBudget::defaultBudget);

    // A live request waits for the memory and then decodes.
    auto wanted = load("file:" + path, {100, 100});
    ASSERT_TRUE(QTest::qWaitFor([&] { return budget.waiting() == 1; }, 5000));
    everything.reset();
    EXPECT_TRUE(QCoro::waitFor(std::move(wanted)).has_value());
    EXPECT_EQ(budget.inFlight(), 0);
}

TEST_F(ImageSourceServiceTest, AJpegThumbnailCountsTheMemoryItDecodesToNotItsFullSize)
{
    QTemporaryDir dir;
    const QString jpeg = dir.filePath("big.jpg");
    const QString bmp = dir.filePath("big.bmp");
    // At four bytes a pixel, 2000 x 1500 needs 12 000 000 bytes, against 1 048 576 left free
    // below. JPEG decoders can produce a reduced picture directly: at an eighth of each side, 250
    // x 188 pixels take 188 000 bytes.
    const QImage picture = ImageFixtures::pattern(QSize(2000, 1500));
    ASSERT_TRUE(ImageFixtures::write(jpeg, picture));
    ASSERT_TRUE(ImageFixtures::write(bmp, picture));
    // All but 1 MiB is taken: the whole 12 MB picture would not fit, a 100-pixel decode does.
    DecodeByteBudget& budget = DecodeByteBudget::shared();
    std::optional<DecodeByteBudget::Lease> most
        = budget.take(DecodeByteBudget::defaultBudget - 1024 * 1024, [] { return false; });
    ASSERT_TRUE(most.has_value());

    std::optional<bool> thumbnailDecoded;
    auto thumbnail = load("file:" + jpeg, {100, 100}).then([&](std::optional<QImage> image) {
        thumbnailDecoded = image.has_value();
    });
    // EXPECT rather than ASSERT, so that on failure the test still goes on to release the memory
    // and finish both loads.
    EXPECT_TRUE(QTest::qWaitFor([&] { return thumbnailDecoded.has_value(); }, 5000))
        << "the thumbnail waited for its full picture's memory";

    // A bitmap decodes whole before it is scaled, so it waits for its full size.
    auto whole = load("file:" + bmp, {100, 100});
    // At least one rather than exactly one: had the thumbnail check failed, that load would be
    // queued here too.
    ASSERT_TRUE(QTest::qWaitFor([&] { return budget.waiting() >= 1; }, 5000));
    most.reset();
    EXPECT_TRUE(QCoro::waitFor(std::move(whole)).has_value());
    // The callback writes to a local variable, so the load has to be finished before the test
    // returns.
    QCoro::waitFor(std::move(thumbnail));
    EXPECT_EQ(thumbnailDecoded, true);
    EXPECT_EQ(budget.inFlight(), 0);
}

TEST_F(ImageSourceServiceTest, ASmallerPictureOfAPhotoCachedLargerIsScaledFromItWithoutDecoding)
{
    QTemporaryDir dir;
    // 204 x 104 fitted within 200 is 200 x 102, and that within 50 is 50 x 26, where the
    // photo itself fits as 50 x 25: the small picture is sized from the photo, as a decode is.
    const QImage source = ImageFixtures::pattern(QSize(204, 104));
    struct Case {
        QString name;
        std::function<bool(const QString&)> make;
    };
    const std::vector<Case> cases = {
        {"turned.heic", [&](const QString& p) { return ImageFixtures::writeHeif(p, source, false, 6); }},
        {"turned.png", [&](const QString& p) {
             // EXIF orientation 6 calls for a quarter turn on display, so this picture stands
             // upright and fits within 50 as 25 x 50.
             return ImageFixtures::write(p, source) && ImageFixtures::setExifOrientation(p, 6);
         }},
        {"plain.jpg", [&](const QString& p) { return ImageFixtures::write(p, source); }},
    };
    DecodeByteBudget& budget = DecodeByteBudget::shared();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString path = dir.filePath(c.name);
        ASSERT_TRUE(c.make(path));
        const QString identifier = "file:" + path;
        // Puts the 200 picture in the cache, the source for the smaller one below. It must finish
        // before the memory is taken, since it needs a decode itself.
        ASSERT_TRUE(QCoro::waitFor(load(identifier, {200, 200})).has_value());

        // All decode memory is held: a decode would wait for it, a scaled copy does not.
        std::optional<DecodeByteBudget::Lease> everything
            = budget.take(DecodeByteBudget::defaultBudget, [] { return false; });
        ASSERT_TRUE(everything.has_value());
        // The outer optional tells whether the load has finished, the inner one whether it gave a
        // picture.
        std::optional<Result> small;
        auto smallLoad = load(identifier, {50, 50}).then([&](Result image) { small = std::move(image); });
        EXPECT_TRUE(QTest::qWaitFor([&] { return small.has_value(); }, 5000)) << "decoded a second time";

        // Larger than any cached picture covers: decoded.
        std::optional<Result> large;
        auto largeLoad = load(identifier, {300, 300}).then([&](Result image) { large = std::move(image); });
        // Exactly one waiter: the large load. If the small one had asked for decode memory as
        // well, there would be two.
        EXPECT_TRUE(QTest::qWaitFor([&] { return budget.waiting() == 1; }, 5000));
        everything.reset();
        QCoro::waitFor(std::move(smallLoad));
        QCoro::waitFor(std::move(largeLoad));
        ASSERT_TRUE(large.has_value() && large->has_value());
        ASSERT_TRUE(small.has_value() && small->has_value());

        // As a decode at that size gives it: same size, same way up.
        const auto decoded = ImageSourceService::decodeThumbnail(path, 50);
        ASSERT_TRUE(decoded.has_value());
        const QImage& scaled = **small;
        EXPECT_EQ(scaled.size(), decoded->size());
        EXPECT_EQ(scaled.format(), QImage::Format_ARGB32_Premultiplied);
        for (const QPointF at : {QPointF(0.1, 0.1), QPointF(0.9, 0.1), QPointF(0.1, 0.9), QPointF(0.9, 0.9)}) {
            // Positions are fractions of the longest index, so both pictures are read at matching
            // spots: at a width of 50, 0.1 gives int(4.9) = 4 and 0.9 gives int(44.1) = 44.
            const QColor expected = decoded->pixelColor(int(at.x() * (decoded->width() - 1)), int(at.y() * (decoded->height() - 1)));
            const QColor actual = scaled.pixelColor(int(at.x() * (scaled.width() - 1)), int(at.y() * (scaled.height() - 1)));
            EXPECT_TRUE(ImageFixtures::near(actual, expected)) << actual.name().toStdString() << " at " << at.x() << "," << at.y();
        }
        // The scaled copy is cached under its own size, so the next request for 50 finds it
        // directly.
        EXPECT_EQ(ImageCache::shared().object(ImageCache::key(identifier, 50, 50))->cacheKey(), scaled.cacheKey());
        EXPECT_EQ(budget.inFlight(), 0);
    }
}

TEST_F(ImageSourceServiceTest, PersonThumbnailLoadSizeAndFaceCrop)
{
    library->add("face", {}, ImageFixtures::pattern(QSize(1200, 1200)));
    PersonRecord person;
    person.representativeAssetID = "photos:face";

    struct Case {
        double side;
        bool withBox;
        QSize requested;
        QSize result;
    };
    // The box is 20 % of the photo; 45 % of it on every side makes the crop 0.38 of the photo.
    for (const Case& c : {Case{40, false, {80, 80}, {80, 80}}, Case{40, true, {600, 600}, {228, 228}},
                          Case{100, true, {1200, 1200}, {456, 456}}}) {
        // Without cached pictures every case has to ask the library, so the last recorded bounds
        // belong to this case.
        ImageCache::shared().removeAllObjects();
        person.representativeFaceBox = c.withBox ? std::optional<QRectF>(QRectF(0.4, 0.4, 0.2, 0.2)) : std::nullopt;
        const Result thumbnail = QCoro::waitFor(service.personThumbnail(person, c.side));
        ASSERT_TRUE(thumbnail.has_value());
        EXPECT_EQ(library->imageRequestBounds.back(), c.requested);
        // Within a pixel: the crop's own rounding of the padded box is not at stake here.
        EXPECT_NEAR(thumbnail->width(), c.result.width(), 1);
        EXPECT_NEAR(thumbnail->height(), c.result.height(), 1);
    }
    person.representativeAssetID = "photos:gone";
    EXPECT_FALSE(QCoro::waitFor(service.personThumbnail(person, 40)).has_value());
}

// Needs no fixture, because these are static functions that are given a path and no service
// object.
TEST(ImageSourceServiceStaticTest, DecodeThumbnailAndPixelSize)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("turned.jpg");
    ASSERT_TRUE(ImageFixtures::write(path, ImageFixtures::pattern(QSize(300, 200))));
    ASSERT_TRUE(ImageFixtures::setExifOrientation(path, 6));
    // The size as stored, before the quarter turn. The decode below applies it: 200 x 300 fitted
    // within 150 gives 100 x 150.
    EXPECT_EQ(ImageSourceService::pixelSize(path), QSize(300, 200));
    const auto image = ImageSourceService::decodeThumbnail(path, 150.9);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->size(), QSize(100, 150));
    // Sizes that cannot bound a picture give no image, although the file itself is readable.
    for (double bad : {0.0, -3.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
        EXPECT_FALSE(ImageSourceService::decodeThumbnail(path, bad).has_value()) << bad;
    const auto offMain = QCoro::waitFor(ImageSourceService::decodeOffMain(path, 30));
    ASSERT_TRUE(offMain.has_value());
    EXPECT_EQ(offMain->size(), QSize(20, 30));
}

TEST_F(ImageSourceServiceTest, ARequestForAPictureBeingLoadedWaitsForThatLoadInsteadOfLoadingAgain)
{
    library->holdImageRequests = true;
    library->add("A");
    CancellationToken givenUp;
    auto first = load("photos:A", {100, 100}, givenUp);
    auto second = load("photos:A");
    ASSERT_TRUE(QTest::qWaitFor([&] { return library->heldCount() == 1; }, 5000));
    QCoreApplication::processEvents();
    // Two requests for the same key lead to one library request and, as the next check shows, one
    // taken slot.
    EXPECT_EQ(library->imageRequests, QStringList{"A"});
    EXPECT_EQ(ImageLoadLimiter::shared().available(), 5);
    // The first asker gives up once its load has begun; the load still serves the second.
    givenUp.cancel();
    ASSERT_TRUE(library->releaseOldestHeld());
    EXPECT_TRUE(QCoro::waitFor(std::move(second)).has_value());
    // The first asker's result is left open. It is awaited only so that its task ends within the
    // test.
    QCoro::waitFor(std::move(first));
    EXPECT_EQ(library->imageRequests, QStringList{"A"});
}

TEST_F(ImageSourceServiceTest, AWaiterLoadsItselfWhenTheLoadItWaitedForGaveUpBeforeStarting)
{
    std::vector<QCoro::Task<Result>> running = takeEverySlot();
    library->add("B");
    CancellationToken givenUp;
    // With every slot taken, this load is still queued when it is cancelled, unlike in the test
    // above, where it had already reached the library. The second request waits for it and has to
    // start a load of its own once it gives up.
    auto first = load("photos:B", {100, 100}, givenUp);
    auto second = load("photos:B");
    ASSERT_TRUE(QTest::qWaitFor([&] { return library->heldCount() == 6; }, 5000));
    givenUp.cancel();
    while (library->releaseOldestHeld()) {
    }
    EXPECT_FALSE(QCoro::waitFor(std::move(first)).has_value());
    // The library still holds requests, and the loop above may already have released B's if it
    // came in time. Either state shows that the second request has begun its own load.
    ASSERT_TRUE(QTest::qWaitFor([&] { return library->heldCount() == 1 || library->imageRequests.contains("B"); }, 5000));
    while (library->releaseOldestHeld()) {
    }
    EXPECT_TRUE(QCoro::waitFor(std::move(second)).has_value());
    // One request in all: the cancelled load never reached the library, and the waiter asked just
    // once.
    EXPECT_EQ(library->imageRequests.count("B"), 1);
    for (auto& task : running)
        QCoro::waitFor(std::move(task));
}
