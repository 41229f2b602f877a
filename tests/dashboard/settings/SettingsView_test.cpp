/*
 * Drives the settings page over fake platform services and checks what it shows against what lands
 * in the settings store. Tests call build(), which puts a fresh page into a plain window, then
 * click or move its controls and read both sides. The store, the engine, the fake presenter and
 * the fake chooser belong to the shared screen fixture and outlast a page, so values seeded before
 * build() are what the page opens with. Answers that come later, such as a permission or a chosen
 * folder, are awaited by running the event loop.
 */
#include "dashboard/settings/SettingsView.h"

#include "dashboard/ManageSourcesView.h"
#include "platform/TestGate.h"
#include "platform/settings/SettingsKeys.h"
#include "ui/ScreenEnvironmentFixture.h"
#include "ui/WheelTurn.h"
#include "ui/kit/SwitchToggle.h"
#include "ui/widgets/PillButton.h"

#include <QApplication>
#include <QCoroSignal>
#include <QFile>
#include <QPointer>
#include <QScrollBar>
#include <QSlider>
#include <QTest>

#include <memory>

namespace {

// Answers the notification request only when the test lets it.
class HeldDesktop final : public FakeDesktopIntegration {
public:
    // Read only when the coroutine resumes, so a test may still change it while the request is
    // held.
    bool answer = true;
    QCoro::Task<bool> requestNotificationPermission() override
    {
        // Counted before the wait, so a request shows up here even while its answer is held back.
        ++permissionRequests;
        // Suspends until the gate emits its signal. An emission that came earlier is not
        // remembered, so release() has to follow the request.
        co_await qCoro(&m_gate, &TestGate::opened);
        co_return answer;
    }
    void release() { m_gate.open(); }

private:
    // The suspended coroutine uses this gate and the answer, so the object must outlive a pending
    // request.
    TestGate m_gate;
};

class SettingsViewTest : public ScreenEnvironmentFixture {
protected:
    // Assigning the new window destroys the previous one together with the page inside it, so
    // pointers from an earlier build() are dead after this call. An override desktop is only
    // borrowed and stays the caller's.
    SettingsView* build(DesktopIntegration* desktopOverride = nullptr)
    {
        ScreenEnvironment env = environment();
        // Copies the fixture's environment with the desktop swapped when an override is given. The
        // values are matched by position, so their order must follow the struct.
        ScreenEnvironment used{env.engine,        env.similarFaces, env.select,
                               env.settings,      env.presenter,    env.folderChooser,
                               env.imageChooser,  desktopOverride ? *desktopOverride : env.desktop,
                               env.photoLibraryFolder};
        window = std::make_unique<QWidget>();
        window->resize(860, 600);
        auto* view = new SettingsView(used, window.get());
        // No layout ties the page to the window, so the size is passed on by hand.
        view->resize(window->size());
        window->show();
        return view;
    }

    // The raw bytes on disk, after flushing pending changes. A file that cannot be opened gives an
    // empty array, the same as an empty file.
    QByteArray settingsFile() const
    {
        settings->sync();
        QFile file(settings->filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void TearDown() override
    {
        // The page goes first, while the engine and services it was built on are still there.
        window.reset();
        ScreenEnvironmentFixture::TearDown();
    }

    std::unique_ptr<QWidget> window;
};

TEST_F(SettingsViewTest, FreshPageShowsTheDefaultsAndBuildingItWritesNothing)
{
    SettingsView* view = build();
    EXPECT_FALSE(view->autoScanSwitch()->isOn());
    EXPECT_FALSE(view->notificationSwitch()->isOn());
    EXPECT_TRUE(view->keepBestSwitch()->isOn());
    // The slider counts in thousandths: position 800 is a threshold of 0.8, shown as 80%.
    EXPECT_EQ(view->similaritySlider()->value(), 800);
    EXPECT_EQ(view->similarityText(), "80%");
    EXPECT_EQ(view->exportPathText(), "Default location not set");
    EXPECT_EQ(view->folderCountText(), "0 local folders added");

    // Stored values, one of them unreasonable, are shown and left as they are.
    settings->setDouble(SettingsKeys::defaultSimilarityThreshold, std::nan(""));
    settings->setBool(SettingsKeys::autoScanOnLaunch, true);
    settings->setString(SettingsKeys::defaultExportLocationPath, QStringLiteral("/somewhere/Exports"));
    // Taken after the seeding and before the second page is built, so a write made by building the
    // page shows up as a difference in bytes.
    const QByteArray before = settingsFile();
    view = build();
    // Lets work queued by the new page run, or a deferred write would slip past the comparison.
    QTest::qWait(0);
    EXPECT_TRUE(view->autoScanSwitch()->isOn());
    // Not-a-number falls back to the default on screen only; the comparison of the file below
    // shows that the odd value stays stored.
    EXPECT_EQ(view->similarityText(), "80%");
    EXPECT_EQ(view->exportPathText(), "/somewhere/Exports");
    EXPECT_EQ(settingsFile(), before);
}

TEST_F(SettingsViewTest, SwitchesAndSliderWriteTheirKeys)
{
    const QString shown = makeFolder("One");
    // The second folder is stored disabled and still counted: the line is about added folders, not
    // enabled ones.
    storeSources({folderSource(shown), folderSource(makeFolder("Two"), false)});
    SettingsView* view = build();
    EXPECT_EQ(view->folderCountText(), "2 local folders added");
    engine->removeFolderSource(engine->folderSources().at(1));
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->folderCountText() == "1 local folder added"; }));

    QTest::mouseClick(view->autoScanSwitch(), Qt::LeftButton);
    EXPECT_TRUE(view->autoScanSwitch()->isOn());
    EXPECT_EQ(settings->boolValue(SettingsKeys::autoScanOnLaunch), true);
    QTest::mouseClick(view->keepBestSwitch(), Qt::LeftButton);
    EXPECT_FALSE(view->keepBestSwitch()->isOn());
    EXPECT_EQ(settings->boolValue(SettingsKeys::defaultKeepBestAutomatically), false);

    // Position 578 is stored as 0.578 but shown as 57%, so the text is cut down, not rounded. 0
    // and 5000 lie outside the range and end at its limits, 0.3 and 0.98. 570 covers a
    // floating-point trap: 0.57 * 100 comes out just below 57, and plain truncation would show
    // 56%.
    const struct {
        int position;
        double stored;
        const char* text;
    } positions[] = {{578, 0.578, "57%"}, {0, 0.3, "30%"}, {5000, 0.98, "98%"}, {570, 0.57, "57%"}};
    for (const auto& p : positions) {
        view->similaritySlider()->setValue(p.position);
        // The fallback of -1 lies outside the slider's range, so a key that was never written
        // cannot pass.
        EXPECT_DOUBLE_EQ(settings->doubleValue(SettingsKeys::defaultSimilarityThreshold, -1), p.stored);
        EXPECT_EQ(view->similarityText(), QString::fromLatin1(p.text));
    }

    QTest::mouseClick(view->manageSourcesPill(), Qt::LeftButton);
    ASSERT_NE(view->manageSources(), nullptr);
    EXPECT_TRUE(view->manageSources()->isVisible());
}

TEST_F(SettingsViewTest, AHugeStoredThresholdShowsAtTheTopAndKeysMoveByWholePercents)
{
    // Scaled to thousandths this value exceeds the largest double, about 1.8e308, and an infinite
    // value has no defined conversion to int. The limit therefore has to apply before the
    // conversion.
    settings->setDouble(SettingsKeys::defaultSimilarityThreshold, 1e308);
    SettingsView* view = build();
    QSlider* slider = view->similaritySlider();
    EXPECT_EQ(slider->value(), slider->maximum());
    EXPECT_EQ(view->similarityText(), "98%");

    slider->setValue(800);
    slider->setFocus();
    // The presses build on each other from 800: an arrow key moves 10 positions and a page key 50,
    // giving 810, 860, 850 and 800.
    const struct {
        Qt::Key key;
        double stored;
        const char* text;
    } presses[] = {{Qt::Key_Right, 0.81, "81%"}, {Qt::Key_PageUp, 0.86, "86%"},
                   {Qt::Key_Left, 0.85, "85%"},  {Qt::Key_PageDown, 0.80, "80%"}};
    for (const auto& p : presses) {
        QTest::keyClick(slider, p.key);
        EXPECT_DOUBLE_EQ(settings->doubleValue(SettingsKeys::defaultSimilarityThreshold, -1), p.stored) << p.text;
        EXPECT_EQ(view->similarityText(), QString::fromLatin1(p.text));
    }
}

// Scrolling the page past the slider changes nothing; once picked, the wheel moves it.
TEST_F(SettingsViewTest, TheWheelOverTheSliderScrollsThePageUntilTheSliderIsPicked)
{
    SettingsView* view = build();
    // A low window makes the page taller than its viewport, which gives the scroll bar a range.
    window->resize(860, 360);
    view->resize(window->size());
    // Keyboard focus takes effect only in an active window, and the second half of the test
    // depends on the slider having it.
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QSlider* slider = view->similaritySlider();
    view->ensureWidgetVisible(slider, 0, 0);
    // Puts the focus on the page, so the slider does not hold it at the first turn.
    view->setFocus();
    QScrollBar* page = view->verticalScrollBar();
    ASSERT_GT(page->maximum(), 0);
    const int top = page->value();
    ASSERT_LT(top, page->maximum()) << "room to scroll on";

    turnWheel(slider, -1);
    EXPECT_GT(page->value(), top);
    EXPECT_EQ(slider->value(), 800);
    EXPECT_EQ(view->similarityText(), "80%");
    // The 80% on screen is the default; the missing key shows that the wheel did not even write
    // the same value back.
    EXPECT_FALSE(settings->contains(SettingsKeys::defaultSimilarityThreshold));

    slider->setFocus();
    const int scrolled = page->value();
    turnWheel(slider, -1);
    EXPECT_EQ(page->value(), scrolled);
    // The turn takes off 30 positions, 800 to 770, as much as three presses of an arrow key.
    EXPECT_EQ(view->similarityText(), "77%");
    EXPECT_DOUBLE_EQ(settings->doubleValue(SettingsKeys::defaultSimilarityThreshold, -1), 0.77);
}

TEST_F(SettingsViewTest, NotificationSwitchTurnsOnOnlyWhenGrantedAndExplainsARefusal)
{
    desktop->notificationsAvailable = false;
    SettingsView* view = build();
    QTest::mouseClick(view->notificationSwitch(), Qt::LeftButton);
    EXPECT_FALSE(view->notificationSwitch()->isOn());
    ASSERT_EQ(presenter->requests.size(), 1);
    EXPECT_EQ(presenter->requests[0].title, "Notifications Unavailable");
    // Holds for a missing key as well as for a stored false; a refusal may leave either.
    EXPECT_NE(settings->boolValue(SettingsKeys::notifyOnScanComplete), true);

    desktop->notificationsAvailable = true;
    QTest::mouseClick(view->notificationSwitch(), Qt::LeftButton);
    EXPECT_TRUE(view->notificationSwitch()->isOn());
    EXPECT_EQ(settings->boolValue(SettingsKeys::notifyOnScanComplete), true);

    QTest::mouseClick(view->notificationSwitch(), Qt::LeftButton);
    EXPECT_FALSE(view->notificationSwitch()->isOn());
    EXPECT_EQ(settings->boolValue(SettingsKeys::notifyOnScanComplete), false);
    // Only the two attempts to turn the switch on asked for permission; turning it off stores
    // false without a question.
    EXPECT_EQ(desktop->permissionRequests, 2);
    EXPECT_EQ(presenter->requests.size(), 1);
}

TEST_F(SettingsViewTest, AnswersAfterThePageIsGoneStillReachTheSettings)
{
    HeldDesktop held;
    QPointer<SettingsView> view = build(&held);
    QTest::mouseClick(view->notificationSwitch(), Qt::LeftButton);
    EXPECT_FALSE(view->notificationSwitch()->isOn());
    EXPECT_FALSE(settings->contains(SettingsKeys::notifyOnScanComplete));
    // The page is destroyed with the request still suspended, so the code that resumes after
    // release() has to store the answer without it.
    window.reset();
    ASSERT_TRUE(view.isNull());
    held.release();
    EXPECT_TRUE(QTest::qWaitFor([&] { return settings->boolValue(SettingsKeys::notifyOnScanComplete) == true; }));
    EXPECT_TRUE(presenter->requests.isEmpty());
}

TEST_F(SettingsViewTest, ExportFolderChoiceShowsWhatWasStoredAndKeepsThePreviousOtherwise)
{
    const QString folder = makeFolder("Exports");
    // Three answers, used in order: an existing folder, a cancelled chooser and a path that was
    // never created.
    chooser->answers = {folder, std::nullopt, dir.filePath("gone")};
    SettingsView* view = build();
    QTest::mouseClick(view->chooseExportPill(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->exportPathText() == folder; }));
    EXPECT_EQ(settings->stringValue(SettingsKeys::defaultExportLocationPath), folder);
    for (int i = 0; i < 2; ++i) {
        QTest::mouseClick(view->chooseExportPill(), Qt::LeftButton);
        // These two rounds leave the text as it was, so the pill being enabled again is the sign
        // that the choice has been dealt with.
        EXPECT_TRUE(QTest::qWaitFor([&] { return view->chooseExportPill()->isEnabled(); }));
        EXPECT_EQ(view->exportPathText(), folder);
        EXPECT_EQ(settings->stringValue(SettingsKeys::defaultExportLocationPath), folder);
    }
    EXPECT_EQ(chooser->requests.size(), 3);
    // A second page has only the store to read from, so this checks that the choice was kept
    // there.
    EXPECT_EQ(build()->exportPathText(), folder);
}

TEST_F(SettingsViewTest, ResetAsksAndOnlyTheDestructiveButtonResets)
{
    LibraryScanData data;
    addPhoto(data, "photos:1", "Apple Photos Library");
    const PersonRecord person = addPerson(data, "Anna", "photos:1");
    addFace(data, person, "photos:1");
    storeScanData(data);
    SettingsView* view = build();
    QTest::mouseClick(view->resetPill(), Qt::LeftButton);
    ASSERT_EQ(presenter->requests.size(), 1);
    EXPECT_EQ(presenter->requests[0].title, "Reset All Scan Data?");
    // Without an answer set, the fake presenter's reply does not count as consent, and the person
    // is still there.
    EXPECT_EQ(engine->people().size(), 1);
    // From here on the alert is answered with whichever button it marks as destructive.
    presenter->answer = [](const AlertRequest& request) { return request.destructiveButton; };
    QTest::mouseClick(view->resetPill(), Qt::LeftButton);
    EXPECT_TRUE(engine->people().isEmpty());
    EXPECT_EQ(engine->statusText(), "All scan data cleared.");
}

} // namespace
