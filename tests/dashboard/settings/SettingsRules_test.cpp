/*
 * Covers how stored settings are read, how the settings page words them, and what its actions
 * write back. Reading has to cope with missing values, wrong types and senseless numbers by giving
 * a default or a clamped value. The actions are coroutines that ask a fake chooser, desktop or
 * presenter and change stored data only after a suitable answer. Most tests therefore set the
 * fake's answer, wait for the action, and compare both its result and what is stored.
 */
#include "dashboard/settings/SettingsActions.h"
#include "dashboard/settings/SettingsRules.h"
#include "platform/settings/StoredSettings.h"

#include "platform/settings/SettingsKeys.h"
#include "ui/ScreenEnvironmentFixture.h"

#include <QFile>

#include <cmath>
#include <limits>

namespace {

using Criteria = FullLibraryScanViewModel::DuplicateMatchingCriteria;

class SettingsRulesTest : public ScreenEnvironmentFixture {};

TEST_F(SettingsRulesTest, FreshSettingsReadAsTheirDefaultsWithoutWriting)
{
    EXPECT_FALSE(StoredSettings::autoScanOnLaunch(*settings));
    EXPECT_FALSE(StoredSettings::notifyOnScanComplete(*settings));
    EXPECT_TRUE(StoredSettings::defaultKeepBestAutomatically(*settings));
    EXPECT_DOUBLE_EQ(SettingsRules::similarityThreshold(*settings), 0.8);
    EXPECT_EQ(SettingsRules::duplicateMatchingCriteria(*settings), Criteria::similarPhotos);
    EXPECT_EQ(SettingsRules::exportLocationPath(*settings), std::nullopt);
    // Forces out anything still waiting to be written, so the absence of the file proves that
    // reading a default does not store it.
    settings->sync();
    EXPECT_FALSE(QFile::exists(settings->filePath()));
}

TEST_F(SettingsRulesTest, UnreasonableStoredValuesReadAsTheDefaults)
{
    // Values that are not finite give the default and not an end of the slider: infinity reads as
    // 0.8, while the huge but finite 1e308 further down is clamped to 0.98.
    for (double stored : {std::nan(""), std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity()}) {
        settings->setDouble(SettingsKeys::defaultSimilarityThreshold, stored);
        EXPECT_DOUBLE_EQ(SettingsRules::similarityThreshold(*settings), 0.8) << stored;
    }
    // A number stored as text has the wrong type and is not converted, so the default applies and
    // not 0.5.
    settings->setString(SettingsKeys::defaultSimilarityThreshold, QStringLiteral("0.5"));
    EXPECT_DOUBLE_EQ(SettingsRules::similarityThreshold(*settings), 0.8);
    // A value between two whole percentages is kept as it is; only the text drops the fraction.
    settings->setDouble(SettingsKeys::defaultSimilarityThreshold, 0.578);
    EXPECT_DOUBLE_EQ(SettingsRules::similarityThreshold(*settings), 0.578);
    // Out of the slider's range: clamped to its ends, so the page shows what the slider can.
    const struct {
        double stored;
        double read;
        const char* text;
    } outOfRange[] = {{1e308, 0.98, "98%"}, {-1e308, 0.3, "30%"}, {1.5, 0.98, "98%"}, {0.0, 0.3, "30%"}};
    for (const auto& c : outOfRange) {
        settings->setDouble(SettingsKeys::defaultSimilarityThreshold, c.stored);
        EXPECT_DOUBLE_EQ(SettingsRules::similarityThreshold(*settings), c.read) << c.stored;
        EXPECT_EQ(SettingsRules::similarityValueText(SettingsRules::similarityThreshold(*settings)),
                  QString::fromLatin1(c.text)) << c.stored;
    }

    // The stored name has to match exactly. Another capital letter, a trailing space or an empty
    // text gives similarPhotos, which is also the default.
    const struct {
        const char* raw;
        Criteria criteria;
    } criteria[] = {{"exactMatch", Criteria::exactMatch}, {"fileSize", Criteria::fileSize},
                    {"fileName", Criteria::fileName},     {"FileName", Criteria::similarPhotos},
                    {"", Criteria::similarPhotos},        {"similarPhotos ", Criteria::similarPhotos}};
    for (const auto& c : criteria) {
        settings->setString(SettingsKeys::duplicateMatchingCriteria, QString::fromLatin1(c.raw));
        EXPECT_EQ(SettingsRules::duplicateMatchingCriteria(*settings), c.criteria) << c.raw;
    }
    // A value of the wrong type reads like a missing one: the default criterion here, and no path
    // at all below.
    settings->setBool(SettingsKeys::duplicateMatchingCriteria, true);
    EXPECT_EQ(SettingsRules::duplicateMatchingCriteria(*settings), Criteria::similarPhotos);
    settings->setBool(SettingsKeys::defaultExportLocationPath, true);
    EXPECT_EQ(SettingsRules::exportLocationPath(*settings), std::nullopt);
}

TEST(SettingsTextsTest, FolderCountAndPercentWording)
{
    EXPECT_EQ(SettingsRules::localFolderCountText(0), "0 local folders added");
    EXPECT_EQ(SettingsRules::localFolderCountText(1), "1 local folder added");
    EXPECT_EQ(SettingsRules::localFolderCountText(2), "2 local folders added");
    // The percentage is cut, so 0.578 shows as 57%. The rows for 0.57 and 0.29 guard against a
    // plain multiplication, which lands just below the whole number and would show 56% and 28%.
    // NaN has no integer value, so it needs its own result.
    const struct {
        double value;
        const char* text;
    } percents[] = {{0.8, "80%"}, {0.57, "57%"}, {0.578, "57%"}, {0.3, "30%"}, {0.98, "98%"},
                    {0.29, "29%"}, {std::nan(""), "0%"}};
    for (const auto& p : percents)
        EXPECT_EQ(SettingsRules::similarityValueText(p.value), QString::fromLatin1(p.text)) << p.value;
    EXPECT_EQ(SettingsRules::exportPathText(std::nullopt), "Default location not set");
    EXPECT_EQ(SettingsRules::exportPathText(QStringLiteral("/x/y")), "/x/y");
}

TEST_F(SettingsRulesTest, ChosenExportFolderIsStoredWithItsBookmark)
{
    const QString folder = makeFolder("Exports");
    chooser->answers = {folder};
    auto choosing = SettingsActions::chooseDefaultExportFolder(*chooser, *settings);
    // Runs the event loop until the coroutine is done and then hands over its result, which is the
    // folder to show.
    const auto shown = QCoro::waitFor(choosing);
    EXPECT_EQ(shown, folder);
    EXPECT_EQ(settings->stringValue(SettingsKeys::defaultExportLocationPath), folder);
    // In these tests the bookmark of a folder is simply its path in UTF-8, so it can be compared
    // directly. Path and bookmark must be stored together, since they describe the same folder.
    EXPECT_EQ(settings->dataValue(SettingsKeys::defaultExportLocationBookmark), folder.toUtf8());
    ASSERT_EQ(chooser->requests.size(), 1);
    const FolderChooserRequest& request = chooser->requests[0];
    EXPECT_EQ(request.prompt, "Set as Default");
    EXPECT_EQ(request.message, "Choose a folder to use automatically for future exports.");
    EXPECT_TRUE(request.startDirectory.endsWith("/Trelvane Exports"));
    EXPECT_TRUE(request.canCreateFolders);
}

TEST_F(SettingsRulesTest, CancelledOrUnbookmarkableFolderKeepsThePreviousOne)
{
    const QString previous = makeFolder("Previous");
    // Both halves of the earlier choice are stored, so that a change to only one of them would be
    // noticed.
    settings->setString(SettingsKeys::defaultExportLocationPath, previous);
    settings->setData(SettingsKeys::defaultExportLocationBookmark, previous.toUtf8());
    // Cancelled, then a path that is no folder at all (so no bookmark can be made of it).
    chooser->answers = {std::nullopt, dir.filePath("missing")};
    // The first round uses the cancelled answer and the second the missing path. Both must return
    // nothing and leave path and bookmark as they were, so the bookmark has to be made before
    // anything is stored.
    for (int i = 0; i < 2; ++i) {
        auto choosing = SettingsActions::chooseDefaultExportFolder(*chooser, *settings);
        EXPECT_EQ(QCoro::waitFor(choosing), std::nullopt);
        EXPECT_EQ(settings->stringValue(SettingsKeys::defaultExportLocationPath), previous);
        EXPECT_EQ(settings->dataValue(SettingsKeys::defaultExportLocationBookmark), previous.toUtf8());
    }
}

TEST_F(SettingsRulesTest, NotificationsAreStoredOnlyWhenTheServiceAnswers)
{
    desktop->notificationsAvailable = false;
    auto refused = SettingsActions::enableNotifications(*desktop, *settings);
    EXPECT_FALSE(QCoro::waitFor(refused));
    // A refusal must leave the key absent. Looking only for a false value would not reveal that
    // something had been written.
    EXPECT_FALSE(settings->contains(SettingsKeys::notifyOnScanComplete));

    desktop->notificationsAvailable = true;
    auto granted = SettingsActions::enableNotifications(*desktop, *settings);
    EXPECT_TRUE(QCoro::waitFor(granted));
    EXPECT_EQ(settings->boolValue(SettingsKeys::notifyOnScanComplete), true);
    // The refused attempt counts as well: the desktop is asked each time, and an earlier refusal
    // is not remembered.
    EXPECT_EQ(desktop->permissionRequests, 2);

    SettingsActions::disableNotifications(*settings);
    EXPECT_EQ(settings->boolValue(SettingsKeys::notifyOnScanComplete), false);
    // Switching off needs no answer from the desktop, so the number of requests stays the same.
    EXPECT_EQ(desktop->permissionRequests, 2);

    // Only a desktop without a notification service refuses; the alert says that, not a permission.
    const AlertRequest alert = SettingsActions::notificationsUnavailableAlert();
    EXPECT_EQ(alert.title, "Notifications Unavailable");
    EXPECT_EQ(alert.message, QStringLiteral("Trelvane can\u2019t send notifications: your desktop has no notification "
                                            "service running. Once one is running, try again."));
    EXPECT_EQ(alert.buttons, QStringList{"OK"});
}

TEST_F(SettingsRulesTest, ResetNeedsTheDestructiveButtonAndLeavesSourcesAndSettings)
{
    const QString folder = makeFolder("Pics");
    makeFile("Pics/a.jpg");
    storeSources({folderSource(folder)});
    // One photo with one person and a face, so that each kind of scan data the test looks at has
    // something to lose.
    LibraryScanData data;
    addPhoto(data, fileId(folder + "/a.jpg"), "Pics");
    const PersonRecord person = addPerson(data, "Anna", fileId(folder + "/a.jpg"));
    addFace(data, person, fileId(folder + "/a.jpg"));
    storeScanData(data);
    settings->setBool(SettingsKeys::autoScanOnLaunch, true);
    environment();

    const AlertRequest confirmation = SettingsActions::resetConfirmation();
    EXPECT_EQ(confirmation.buttons, (QStringList{"Cancel", "Reset"}));
    // Cancel is both the default and the cancel button, so neither confirming without reading nor
    // dismissing the alert can start the reset. The button that erases has to be picked on
    // purpose.
    EXPECT_EQ(confirmation.defaultButton, 0);
    EXPECT_EQ(confirmation.cancelButton, 0);
    EXPECT_EQ(confirmation.destructiveButton, 1);

    // The fake answers with the default button: Return must not reset.
    auto returned = SettingsActions::confirmResetAllData(*presenter, *engine);
    // The result tells whether the data was reset, and the person still being there confirms it.
    EXPECT_FALSE(QCoro::waitFor(returned));
    EXPECT_EQ(engine->people().size(), 1);

    // Answers with the index named by the request itself, so the test keeps choosing the erasing
    // button even if the order changes.
    presenter->answer = [](const AlertRequest& request) { return request.destructiveButton; };
    auto reset = SettingsActions::confirmResetAllData(*presenter, *engine);
    EXPECT_TRUE(QCoro::waitFor(reset));
    EXPECT_TRUE(engine->people().isEmpty());
    EXPECT_EQ(engine->visiblePhotoCount(), 0);
    // The reset removes the results of scans only. The chosen folder and the launch setting
    // remain, so a new scan can start from the same sources.
    EXPECT_EQ(engine->folderSources().size(), 1);
    EXPECT_EQ(settings->boolValue(SettingsKeys::autoScanOnLaunch), true);
    // One request for each attempt: the question is asked again after a refusal, and once is
    // enough to confirm.
    EXPECT_EQ(presenter->requests.size(), 2);
    EXPECT_EQ(presenter->requests[0].title, "Reset All Scan Data?");
}

} // namespace
