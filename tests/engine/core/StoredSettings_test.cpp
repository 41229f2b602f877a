/*
 * Checks StoredSettings against a settings file: first the values an empty store yields, then a
 * round trip through a restart. The setters, the readers and the engine that start() gives work on
 * the fixture's shared `settings` object. The round trip writes six values, syncs, swaps
 * `settings` for a new object on the same path and starts the engine again, so what it then checks
 * has come back from disk.
 */
#include "engine/EngineFixture.h"

#include "platform/settings/SettingsKeys.h"
#include "platform/settings/StoredSettings.h"

namespace {

using Engine = FullLibraryScanViewModel;

class StoredSettingsTest : public EngineFixture {};

TEST_F(StoredSettingsTest, AFreshStoreGivesTheDefaults)
{
    Engine& e = start();
    EXPECT_FALSE(StoredSettings::autoScanOnLaunch(*settings));
    EXPECT_FALSE(StoredSettings::notifyOnScanComplete(*settings));
    EXPECT_TRUE(StoredSettings::defaultKeepBestAutomatically(*settings));
    EXPECT_DOUBLE_EQ(StoredSettings::defaultSimilarityThreshold(*settings), 0.8);
    EXPECT_EQ(StoredSettings::duplicateMatchingCriteria(*settings), QStringLiteral("similarPhotos"));
    EXPECT_TRUE(StoredSettings::photosLibraryEnabled(*settings));
    EXPECT_TRUE(e.photosLibraryEnabled());
    // With the flag still false the engine declines to scan; the restart test sets it and expects
    // true from the same call.
    EXPECT_FALSE(e.autoScanIfNeeded());
}

// What a screen writes is what its reader finds after the application starts again: each
// value is stored with the type its reader takes, never as text it would pass over.
TEST_F(StoredSettingsTest, WrittenValuesAreReadBackAfterARestart)
{
    storeSources({folderSource(makeFolder(QStringLiteral("Pics")))});
    start();
    StoredSettings::setAutoScanOnLaunch(*settings, true);
    StoredSettings::setNotifyOnScanComplete(*settings, true);
    StoredSettings::setDefaultKeepBestAutomatically(*settings, false);
    StoredSettings::setDefaultSimilarityThreshold(*settings, 0.55);
    StoredSettings::setDuplicateMatchingCriteria(*settings, Engine::rawValue(Engine::DuplicateMatchingCriteria::fileName));
    StoredSettings::setPhotosLibraryEnabled(*settings, false);
    settings->sync();

    // The sync above has to come first: a new object on the same path knows only what has reached
    // the file.
    settings = std::make_shared<Settings>(settings->filePath());
    Engine& restarted = start();
    EXPECT_FALSE(restarted.photosLibraryEnabled());
    EXPECT_TRUE(restarted.autoScanIfNeeded());
    EXPECT_TRUE(StoredSettings::notifyOnScanComplete(*settings));
    EXPECT_FALSE(StoredSettings::defaultKeepBestAutomatically(*settings));
    EXPECT_DOUBLE_EQ(StoredSettings::defaultSimilarityThreshold(*settings), 0.55);
    EXPECT_EQ(Engine::duplicateMatchingCriteria(StoredSettings::duplicateMatchingCriteria(*settings)),
              Engine::DuplicateMatchingCriteria::fileName);
    // The readers above could cover a value of the wrong type with a default, so the typed reads
    // are checked for presence alone, here and for the number and the text below.
    for (const char* flag : {SettingsKeys::autoScanOnLaunch, SettingsKeys::notifyOnScanComplete,
                             SettingsKeys::defaultKeepBestAutomatically, SettingsKeys::photosLibraryEnabled})
        EXPECT_TRUE(settings->boolValue(QString::fromLatin1(flag)).has_value()) << flag;
    EXPECT_TRUE(settings->doubleValue(QString::fromLatin1(SettingsKeys::defaultSimilarityThreshold)).has_value());
    EXPECT_TRUE(settings->stringValue(QString::fromLatin1(SettingsKeys::duplicateMatchingCriteria)).has_value());
}

} // namespace
