/*
 * Checks how ScanSourceStore keeps a list of folder sources as JSON under one settings key. The
 * store and the tests share the same Settings object, so a test can plant raw bytes and load them,
 * or save and inspect the bytes written. Reading is all or nothing: one bad entry gives an empty
 * list, while the stored bytes stay as they were.
 */
#include "services/storage/ScanSourceStore.h"

#include "platform/settings/Settings.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

const QString key = QStringLiteral("Trelvane.folderSources");

class ScanSourceStoreTest : public ::testing::Test {
protected:
    // The order of declaration matters: the settings file lies in dir, and the store is built from
    // the settings.
    QTemporaryDir dir;
    Settings settings{dir.filePath("settings.ini")};
    ScanSourceStore store{settings, key};
};

FolderSource source(const char* name, std::optional<QString> category, bool enabled)
{
    // The two closing bytes, 0x01 and 0xff, are not valid UTF-8 together, so a bookmark treated as
    // text would not survive the round trip.
    return FolderSource{QUuid::createUuid(), QString::fromUtf8(name), QByteArray("/home/u/") + name + "\x01\xff",
                        std::move(category), enabled};
}

TEST_F(ScanSourceStoreTest, listRoundTripsInOrderAsBinaryData)
{
    const QList<FolderSource> sources = {source("Pictures", QStringLiteral("home_d"), true), source("Ünïcode", std::nullopt, false)};
    store.save(sources);
    EXPECT_EQ(ScanSourceStore(settings, key).load(), sources);
    const auto stored = settings.dataValue(key);
    ASSERT_TRUE(stored);
    EXPECT_FALSE(settings.stringValue(key)) << "stored as data, not text";
    // The 18 bytes of the bookmark become 24 base64 characters without padding. The last three,
    // "s", 0x01 and 0xff, give "cwH/", and the slash is escaped in the JSON.
    EXPECT_TRUE(stored->contains(R"("bookmarkData":"L2hvbWUvdS9QaWN0dXJlcwH\/")")) << stored->constData();
}

TEST_F(ScanSourceStoreTest, missingFlagMeansEnabledAndMissingCategoryIsNotWritten)
{
    // A null counts as missing for both optional fields, an unknown key is ignored, and the hex
    // digits of an id may be in either case.
    settings.setData(key, R"([{"id":"00112233-4455-6677-8899-aabbccddeeff","name":"A","bookmarkData":"QQ==","categoryKey":null},
                             {"id":"00112233-4455-6677-8899-AABBCCDDEEF0","name":"B","bookmarkData":"","isEnabled":null,"x":1}])");
    const QList<FolderSource> loaded = store.load();
    ASSERT_EQ(loaded.size(), 2);
    EXPECT_TRUE(loaded[0].isEnabled && loaded[1].isEnabled);
    EXPECT_FALSE(loaded[0].categoryKey);
    EXPECT_EQ(loaded[0].bookmarkData, "A");
    store.save(loaded);
    const QJsonArray written = QJsonDocument::fromJson(*settings.dataValue(key)).array();
    for (const auto& value : written) {
        EXPECT_EQ(value.toObject().value("isEnabled"), QJsonValue(true));
        EXPECT_FALSE(value.toObject().contains("categoryKey"));
    }
}

TEST_F(ScanSourceStoreTest, anythingUndecodableLoadsEmptyAndStaysStored)
{
    // In order: no JSON at all, a missing name, a character outside base64, an id whose first
    // group is one digit short, a number as the flag, and an object in place of the list.
    const QByteArray cases[] = {
        "not json",
        R"([{"id":"00112233-4455-6677-8899-aabbccddeeff","bookmarkData":"QQ=="}])",
        R"([{"id":"00112233-4455-6677-8899-aabbccddeeff","name":"A","bookmarkData":"Q*=="}])",
        R"([{"id":"0011223-4455-6677-8899-aabbccddeeff","name":"A","bookmarkData":"QQ=="}])",
        R"([{"id":"00112233-4455-6677-8899-aabbccddeeff","name":"A","bookmarkData":"QQ==","isEnabled":1}])",
        R"({"id":"00112233-4455-6677-8899-aabbccddeeff","name":"A","bookmarkData":"QQ=="})",
    };
    for (const QByteArray& stored : cases) {
        settings.setData(key, stored);
        EXPECT_TRUE(store.load().isEmpty()) << stored.constData();
        EXPECT_EQ(settings.dataValue(key), stored);
    }
    settings.setString(key, "[]");
    EXPECT_TRUE(store.load().isEmpty());
}

TEST(FolderSource, equalityComparesEveryField)
{
    const FolderSource a{QUuid::createUuid(), "A", "/a", std::nullopt, true};
    FolderSource b = a;
    EXPECT_EQ(a, b);
    b.isEnabled = false;
    EXPECT_NE(a, b);
    b = a;
    // A null QString still fills the optional, so it differs from std::nullopt.
    b.categoryKey = QString();
    EXPECT_NE(a, b) << "an empty category is still a category";
}

} // namespace
