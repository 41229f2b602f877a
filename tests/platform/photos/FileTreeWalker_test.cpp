#include "platform/photos/FileTreeWalker.h"

#include <gtest/gtest.h>

#include <QString>

#include <random>

// What the walk lets through must name a file again once decoded: exactly the strict UTF-8
// that survives a round trip through text.
TEST(FileTreeWalkerTest, ValidUtf8IsStrict)
{
    const std::pair<const char*, bool> table[] = {
        {"", true},
        {"IMG_0001.JPG", true},
        {"caf\xC3\xA9.jpg", true},                  // é
        {"\xE2\x82\xAC", true},                      // €
        {"\xF0\x9F\x98\x80.png", true},              // an emoji
        {"\xEF\xBF\xBF\xF4\x8F\xBF\xBF", true},      // the last of three and four bytes
        {"caf\xE9.jpg", false},                      // Latin-1
        {"\x80", false},                             // a continuation alone
        {"\xC3", false},                             // cut short
        {"\xE2\x82", false},
        {"\xC0\xAF", false},                         // overlong "/"
        {"\xE0\x80\xAF", false},
        {"\xF0\x80\x80\xAF", false},
        {"\xED\xA0\x80", false},                     // a surrogate
        {"\xF4\x90\x80\x80", false},                 // past U+10FFFF
        {"\xF5\x80\x80\x80", false},
        {"\xE2\x28\xA1", false},                     // a bad third byte
    };
    for (const auto& [bytes, valid] : table)
        EXPECT_EQ(FileTreeWalker::isValidUtf8(QByteArrayView(bytes)), valid) << QByteArray(bytes).toHex().constData();

    std::mt19937 rng(11);
    for (int round = 0; round < 20000; ++round) {
        QByteArray bytes;
        for (int i = int(rng() % 6); i > 0; --i)
            bytes.append(char(rng() % 3 == 0 ? rng() % 0x80 : 0x80 + rng() % 0x80));
        ASSERT_EQ(FileTreeWalker::isValidUtf8(bytes), QString::fromUtf8(bytes).toUtf8() == bytes) << bytes.toHex().constData();
    }
}
