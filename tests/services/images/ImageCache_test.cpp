#include "services/images/ImageCache.h"

#include <gtest/gtest.h>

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
    cache.setObject("b", imageOf(10, 10), 400);
    EXPECT_EQ(cache.totalCost(), 800);
    cache.setObject("c", imageOf(10, 10), 400);
    EXPECT_EQ(cache.totalCost(), 800);
    EXPECT_FALSE(cache.object("a").has_value());

    cache.setObject("huge", imageOf(20, 20), 1600); // dearer than the whole budget
    EXPECT_FALSE(cache.object("huge").has_value());
    EXPECT_EQ(cache.totalCost(), 800);

    cache.removeAllObjects();
    EXPECT_EQ(cache.count(), 0);
    EXPECT_EQ(cache.totalCost(), 0);
}
