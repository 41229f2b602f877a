/*
 * Pins down the image cache's keys, its two limits and its lookup of all cached pictures of one
 * photo. Entries are stored under an identifier, a bar and a size, each with a cost given by the
 * caller. Passing either the count or the cost limit evicts the entry used longest ago, and
 * reading an entry with object() counts as use.
 */
#include "services/images/ImageCache.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

QImage imageOf(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::red);
    return image;
}

} // namespace

TEST(ImageCacheTest, KeyIsTheIdentifierAndTheLargerSideTruncated)
{
    struct Case {
        QString identifier;
        double width, height;
        QString key;
    };
    // The larger side is picked before the fraction is cut: 99.99 and 100.5 give 100. The bar
    // inside "a|b.jpg" is kept as it is.
    for (const Case& c : {Case{"photos:ABC", 200.7, 150, "photos:ABC|200"}, Case{"photos:ABC", 200.2, 199, "photos:ABC|200"},
                          Case{"file:/a|b.jpg", 99.99, 100.5, "file:/a|b.jpg|100"}, Case{"photos:X", 0.5, 0.25, "photos:X|0"}}) {
        EXPECT_EQ(ImageCache::key(c.identifier, c.width, c.height), c.key) << c.key.toStdString();
    }
    EXPECT_EQ(ImageCache::cost(imageOf(30, 20)), 30 * 20 * 4);
}

TEST(ImageCacheTest, CountLimitEvictsTheLeastRecentlyUsed)
{
    ImageCache cache(3, 1'000'000);
    for (const char* key : {"a", "b", "c"})
        cache.setObject(key, imageOf(1, 1), 4);
    ASSERT_TRUE(cache.object("a").has_value()); // a is now the most recent
    cache.setObject("d", imageOf(1, 1), 4);
    EXPECT_EQ(cache.count(), 3);
    EXPECT_FALSE(cache.object("b").has_value());
    for (const char* key : {"a", "c", "d"})
        EXPECT_TRUE(cache.object(key).has_value()) << key;
}

TEST(ImageCacheTest, CostLimitHoldsAndReplacingAnEntryCountsItOnce)
{
    ImageCache cache(100, 1000);
    cache.setObject("a", imageOf(10, 10), 400);
    cache.setObject("b", imageOf(10, 10), 400);
    // Replacing b must first take off its old 400. Counted twice, the total would be 1200, over
    // the limit of 1000, and a would be evicted too early. Adding c really does reach 1200, so a
    // goes and 800 remains.
    cache.setObject("b", imageOf(10, 10), 400);
    EXPECT_EQ(cache.totalCost(), 800);
    cache.setObject("c", imageOf(10, 10), 400);
    EXPECT_EQ(cache.totalCost(), 800);
    EXPECT_FALSE(cache.object("a").has_value());

    cache.setObject("huge", imageOf(20, 20), 1600); // dearer than the whole budget
    EXPECT_FALSE(cache.object("huge").has_value());
    // The refused picture pushed nothing else out: b and c still make up the 800.
    EXPECT_EQ(cache.totalCost(), 800);

    cache.removeAllObjects();
    EXPECT_EQ(cache.count(), 0);
    EXPECT_EQ(cache.totalCost(), 0);
}

TEST(ImageCacheTest, PicturesOfAPhotoAreThoseWithAKnownSizeStillCached)
{
    ImageCache cache(3, 1'000'000);
    auto sides = [&](const QString& photo) {
        QList<int> found;
        for (const ImageCache::Picture& picture : cache.picturesOf(photo)) {
            EXPECT_EQ(picture.fullSize, QSize(400, 300));
            found << picture.image.width();
        }
        std::sort(found.begin(), found.end());
        return found;
    };
    cache.setObject("file:/a|b.jpg|200", imageOf(200, 150), 4, QSize(400, 300));
    cache.setObject("file:/a|b.jpg|100", imageOf(100, 75), 4, QSize(400, 300));
    cache.setObject("file:/a|b.jpg|50", imageOf(50, 38), 4); // size not known: never a source
    EXPECT_EQ(sides("file:/a|b.jpg"), QList<int>({100, 200}));
    // The photo's name ends at the last bar of the key. Cut at the first one, "file:/a|b.jpg|200"
    // would wrongly belong to "file:/a".
    EXPECT_TRUE(sides("file:/a").isEmpty());

    // Replaced without a size, then evicted: gone from the photo's pictures as from the cache.
    cache.setObject("file:/a|b.jpg|100", imageOf(100, 75), 4);
    EXPECT_EQ(sides("file:/a|b.jpg"), QList<int>({200}));
    cache.setObject("file:/c.jpg|10", imageOf(10, 8), 4, QSize(400, 300));
    // The fourth entry exceeds the limit of three. The 200 picture goes although picturesOf has
    // just returned it, so being listed there does not count as use.
    EXPECT_FALSE(cache.object("file:/a|b.jpg|200").has_value());
    EXPECT_TRUE(sides("file:/a|b.jpg").isEmpty());
    EXPECT_EQ(sides("file:/c.jpg"), QList<int>({10}));
    cache.removeAllObjects();
    EXPECT_TRUE(sides("file:/c.jpg").isEmpty());
}
