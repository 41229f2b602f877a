#include "engine/DuplicateKeys.h"

#include <gtest/gtest.h>


TEST(FileNameKey, Table)
{
    const struct {
        const char* path;
        const char* key;
    } cases[] = {
        {"/a/IMG_0001 (2).JPG", "img_0001.jpg"},
        {"/b/img_0001.jpg", "img_0001.jpg"},
        {"/a/IMG_0001 (2) (3).JPG", "img_0001 (2).jpg"}, // the marker goes once
        {"/a/IMG_0001(2).JPG", "img_0001(2).jpg"},       // no blank before it
        {"/a/IMG (x).JPG", "img (x).jpg"},
        {"/a/archive.tar.gz", "archive.tar.gz"},
        {"/a/README", "readme."},
        {"/a/.hidden", ".hidden."},
        {"/a/trailing.", "trailing.."},
        {"/a/Photo (12)", "photo."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fileNameKey(QString::fromUtf8(c.path)), QString::fromUtf8(c.key)) << c.path;
}

TEST(IdentifierOrder, ComposedFormsByCodePoint)
{
    EXPECT_TRUE(isBeforeInIdentifierOrder("file:/a", "file:/b"));
    EXPECT_TRUE(isBeforeInIdentifierOrder("file:/a", "file:/ab")); // a proper prefix first
    EXPECT_FALSE(isBeforeInIdentifierOrder("file:/a", "file:/a"));
    EXPECT_TRUE(isBeforeInIdentifierOrder("file:/B", "file:/a")); // byte order, not by letter
    // "e" + combining acute composes to U+00E9, which sorts after "f".
    EXPECT_TRUE(isBeforeInIdentifierOrder(QString::fromUtf8("file:/f"), QString::fromUtf8("file:/e\u0301")));
    EXPECT_EQ(identifierOrderKey(QString::fromUtf8("e\u0301")), identifierOrderKey(QString::fromUtf8("\u00e9")));
    // A character beyond the first 65,536 sorts after U+FFFD by code point, although its
    // UTF-16 form starts with a lower unit.
    EXPECT_TRUE(isBeforeInIdentifierOrder(QString::fromUtf8("\uFFFD"), QString::fromUtf8("\U0001F600")));
}

