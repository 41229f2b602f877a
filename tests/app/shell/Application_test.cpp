/*
 * Runs the application object inside the test process and checks its window, its start-up
 * outcomes, its look and the ways it quits. options() names the same data folder on each call, so
 * two applications built from it compete for one lock. The quit tests store one person, start,
 * rename the person and read the file back to see which name reached the disk; to make a save fail
 * they put a plain file where the data folder was. Much of the work happens on later turns of the
 * event loop, so the tests wait for a condition with a time limit. The last two tests use the
 * instance guard alone.
 */
#include "app/ShellFixture.h"

#include "app/TrelvaneApplication.h"
#include "app/about/AboutPopoverState.h"
#include "app/shell/HeaderControls.h"
#include "app/shell/MainWindow.h"
#include "app/shell/SingleInstanceGuard.h"
#include "app/web/UpdateCheck.h"
#include "engine/RecordingPresenter.h"
#include "platform/desktop/TerminationSignals.h"
#include "services/records/PhotoIdentifier.h"
#include "services/storage/PersistenceStore.h"

#include "ui/theme/Palette.h"
#include "ui/theme/ScrollBarStyle.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QStyle>
#include <QStyleFactory>
#include <QFile>
#include <QHostInfo>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QProxyStyle>
#include <QScreen>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTest>

#include <algorithm>
#include <csignal>

#include <sys/mount.h>
#include <unistd.h>

namespace {

// Each test gets its own copy of the options and changes only what it is about, such as the data
// folder or the presenter.
class Application : public ShellFixture {
protected:
    TrelvaneApplication::Options options() const
    {
        TrelvaneApplication::Options o;
        o.dataFolder = dir.filePath(QStringLiteral("data"));
        o.desktop = desktop;
        o.support = support.get();
        o.serviceApi = ServiceAPI([] { return ServiceConfiguration{}; });
        o.engine = collaborators();
        return o;
    }
};

TEST_F(Application, opensOneFixedWindowWithTheMenuCommandsAndTitleBarControls)
{
    TrelvaneApplication app(options());
    ASSERT_EQ(app.start(), TrelvaneApplication::StartResult::started);
    MainWindow* window = app.window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // Measured on the content and not on the window, because the menu bar takes height of its own.
    EXPECT_EQ(window->content()->size(), QSize(1100, 600));
    EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "the window must not be resizable";
    // A desktop's global menu would take a native bar, and the title-bar controls with it.
    EXPECT_FALSE(window->menuBar()->isNativeMenuBar());
    auto* controls = qobject_cast<HeaderControls*>(window->menuBar()->cornerWidget(Qt::TopRightCorner));
    ASSERT_NE(controls, nullptr);
    EXPECT_TRUE(controls->isVisible());
    // At the right end of the bar above the content.
    EXPECT_TRUE(window->menuBar()->rect().contains(controls->geometry()))
        << controls->geometry().x() << "," << controls->geometry().y() << " " << controls->width() << "x" << controls->height()
        << " in " << window->menuBar()->width() << "x" << window->menuBar()->height();
    // The corner widget is a child of the bar, so both rectangles are in the bar's coordinates.
    // QRect::right() is left + width - 1 on both sides: with a bar 1100 wide, both must be 1099.
    EXPECT_EQ(controls->geometry().right(), window->menuBar()->rect().right());

    const QList<QAction*> menus = window->menuBar()->actions();
    ASSERT_FALSE(menus.isEmpty());
    QStringList commands;
    for (QAction* action : menus.first()->menu()->actions())
        if (!action->isSeparator())
            commands << action->text();
    // Stops the test here if there are fewer than two, since the next lines read entries 0 and 1.
    ASSERT_GE(commands.size(), 2);
    EXPECT_EQ(commands[0], QStringLiteral("About Trelvane"));
    EXPECT_EQ(commands[1], QStringLiteral("Check for Updates\u2026"));

    // The command sets the flag, it never toggles it.
    QAction* about = menus.first()->menu()->actions().first();
    // Triggered twice on purpose: a toggle would be back at its starting value after the second
    // time.
    about->trigger();
    about->trigger();
    EXPECT_TRUE(app.aboutState().isPresented());
}

// Centred with its frame: a frame read before the window is shown is the bare window, and
// the window would sit half a title bar low.
TEST_F(Application, opensCentredFrameIncluded)
{
    TrelvaneApplication app(options());
    ASSERT_EQ(app.start(), TrelvaneApplication::StartResult::started);
    MainWindow* window = app.window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const QRect frame = window->frameGeometry();
    // With no frame the two sizes are equal, and the centring below would prove nothing about the
    // title bar.
    ASSERT_NE(frame.size(), window->size()) << "this platform draws no frame: nothing to check";
    const QRect usable = window->screen()->availableGeometry();
    // One pixel of play, because an odd remainder cannot be halved: a frame 637 high in 1040
    // leaves 403, so 201 above and 202 below.
    EXPECT_LE(std::abs(frame.center().y() - usable.center().y()), 1) << frame.y() << " in " << usable.height();
    // The test screen may be narrower than the window, which it then pins in place.
    if (frame.width() <= usable.width()) {
        EXPECT_LE(std::abs(frame.center().x() - usable.center().x()), 1) << frame.x() << " in " << usable.width();
    }
}

TEST_F(Application, checksSilentlyForUpdatesOnceAfterStartUp)
{
    TrelvaneApplication app(options());
    ASSERT_EQ(app.start(), TrelvaneApplication::StartResult::started);
    ASSERT_NE(app.updateCheck(), nullptr);
    // The spy counts only what is emitted from here on, so the check has to finish on a later turn
    // of the event loop to be seen.
    QSignalSpy finished(app.updateCheck(), &UpdateCheck::checkFinished);
    EXPECT_EQ(finished.count(), 0) << "the check starts after launching has finished, not inside start()";
    // Runs the event loop until the signal comes, and gives false after 5000 ms without it.
    ASSERT_TRUE(finished.wait(5000));
    // Anything already queued would have run by now; a second launch check would show here.
    QCoreApplication::processEvents();
    // A second pass for events that the first one may have posted.
    QCoreApplication::processEvents();
    EXPECT_EQ(finished.count(), 1);
    // An unreachable service is no news for a silent check: nothing is shown.
    EXPECT_TRUE(app.window()->findChildren<QMessageBox*>().isEmpty());
}

TEST_F(Application, drawsWithFusionAndAFixedLightPalette)
{
    // Works on the one application object of the process, so the style, palette and font stay in
    // force after this test; nothing here sets them back.
    TrelvaneApplication::applyLook(*qApp);
    // One style for every scroll area: Fusion, with handles darker than their grooves.
    auto* style = qobject_cast<ScrollBarStyle*>(QApplication::style());
    ASSERT_NE(style, nullptr);
    // The scroll bar style wraps another one, so the name to check is that of the style beneath
    // it, in lower case because the spelling of style names may vary.
    EXPECT_EQ(style->baseStyle()->name().toLower(), QStringLiteral("fusion"));
    const QPalette palette = QApplication::palette();
    // Compared as rgb() values: two QColor objects can differ in their internal form and still be
    // the same colour.
    EXPECT_EQ(palette.color(QPalette::Window).rgb(), Palette::windowBackground().rgb());
    EXPECT_EQ(palette.color(QPalette::WindowText).rgb(), Palette::textPrimary().rgb());
    EXPECT_EQ(palette.color(QPalette::Base).rgb(), QColor(Qt::white).rgb());
    EXPECT_EQ(QApplication::font().family(), QStringLiteral("Inter"));
}

// Desktop themes give a dialog's standard buttons icons (a green arrow on OK).
class ButtonIconsStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    // Switches on only the hint for button icons and passes the others on to the wrapped style.
    // The notice is so tested against a theme with icons, whatever the style of the machine
    // running the test.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override
    {
        return hint == SH_DialogButtonBox_ButtonsHaveIcons ? 1 : QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

TEST_F(Application, aSecondStartSaysTrelvaneIsRunningAndTouchesNoData)
{
    // Only the name is kept, because setStyle() deletes the style it replaces; the last line of
    // the test builds a new one from the name.
    const QString style = QApplication::style()->name();
    QApplication::setStyle(new ButtonIconsStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
    // Stays alive to the end of the test, so the lock is still held when the second one starts.
    TrelvaneApplication first(options());
    ASSERT_EQ(first.start(), TrelvaneApplication::StartResult::started);

    TrelvaneApplication::Options secondOptions = options();
    // The second instance shares the data folder but has a scan data file in a folder that does
    // not exist. If that folder is there afterwards, the second start has touched data.
    const QString otherScanData = dir.filePath(QStringLiteral("second/scan-data.json"));
    secondOptions.engine.scanDataFile = otherScanData;
    TrelvaneApplication second(secondOptions);
    EXPECT_EQ(second.start(), TrelvaneApplication::StartResult::alreadyRunning);
    EXPECT_EQ(second.window(), nullptr) << "no window and no engine for a second instance";
    ASSERT_NE(second.startNotice(), nullptr);
    EXPECT_EQ(second.startNotice()->text(), QStringLiteral("Trelvane is already running."));
    EXPECT_FALSE(QDir(dir.filePath(QStringLiteral("second"))).exists());
    const QList<QAbstractButton*> buttons = second.startNotice()->buttons();
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons.front()->text(), QStringLiteral("OK"));
    EXPECT_TRUE(buttons.front()->icon().isNull()) << "a notice's button carries no theme icon";
    second.startNotice()->close();
    QApplication::setStyle(QStyleFactory::create(style));
}

TEST_F(Application, aDataFolderThatCannotBeUsedIsNamedWithTheReasonNotTakenForASecondInstance)
{
    // A data folder that is a file, and one below a file.
    const QString file = dir.filePath(QStringLiteral("<i>data"));
    QFile plain(file);
    // Opening for writing creates the file; it stays empty.
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // In the first case the path exists but is a file. In the second a folder would have to be
    // made below that file, which the system refuses with its own words, "Not a directory".
    const struct {
        QString folder;
        QString reason;
    } cases[] = {{file, QStringLiteral("it is a file, not a folder")},
                 {file + QStringLiteral("/Trelvane"), QStringLiteral("Not a directory")}};
    for (const auto& c : cases) {
        TrelvaneApplication::Options o = options();
        o.dataFolder = c.folder;
        TrelvaneApplication app(o);
        EXPECT_EQ(app.start(), TrelvaneApplication::StartResult::dataFolderUnusable) << c.folder.toStdString();
        EXPECT_EQ(app.window(), nullptr);
        QMessageBox* notice = app.startNotice();
        ASSERT_NE(notice, nullptr);
        EXPECT_EQ(notice->text(), QStringLiteral("Trelvane cannot use its data folder."));
        // The folder must appear in full between curly quotation marks, so the user can see where
        // the path begins and ends.
        EXPECT_TRUE(notice->informativeText().contains(QStringLiteral("\u201C") + c.folder + QStringLiteral("\u201D")))
            << notice->informativeText().toStdString();
        EXPECT_TRUE(notice->informativeText().contains(QStringLiteral("(") + c.reason + QStringLiteral(")")))
            << notice->informativeText().toStdString();
        for (QLabel* label : notice->findChildren<QLabel*>())
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
        notice->close();
    }
}

// A small tmpfs filled to the last byte, for as long as it lives; nothing where mounting is
// not allowed.
class FullDisk {
public:
    // On any failure it simply returns: a failed mount leaves mounted() false, which the test
    // turns into a skip.
    explicit FullDisk(const QString& path) : m_path(QFile::encodeName(path))
    {
        // The mount point has to exist before mount() is called.
        QDir().mkpath(path);
        if (::mount("tmpfs", m_path.constData(), "tmpfs", 0, "size=64k") != 0)
            return;
        // Set before the filling starts, so the destructor unmounts even when the filler file
        // cannot be opened.
        m_mounted = true;
        QFile filler(path + QStringLiteral("/filler"));
        // Unbuffered, so that each write reaches the file system and fails as soon as it is full,
        // instead of waiting in QFile's buffer.
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return;
        const QByteArray block(4096, 'x');
        // The loop ends at the first write that stores nothing; with 64 KiB in blocks of 4096
        // bytes that comes after 16 blocks at the latest.
        while (filler.write(block) > 0) {
        }
    }
    ~FullDisk()
    {
        // A lazy unmount: it also succeeds while a file below the mount point is still open.
        if (m_mounted)
            ::umount2(m_path.constData(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }

private:
    QByteArray m_path;
    bool m_mounted = false;
};

// A data folder on a full disk cannot hold the instance lock. Trelvane starts anyway, saves
// nothing (so no other Trelvane can be overwritten), and says at once that the disk is full.
TEST_F(Application, aFullDataDiskStartsWithSavesOffAndSaysSo)
{
    // Declared first and so destroyed last, when the guard and the application no longer use the
    // folder.
    const FullDisk disk(dir.filePath(QStringLiteral("full")));
    if (!disk.mounted())
        GTEST_SKIP() << "mounting a tmpfs is not allowed here";
    const QString folder = dir.filePath(QStringLiteral("full/Trelvane"));
    // The guard is tried by itself first, to pin down the status and reason that the application's
    // alert builds on.
    SingleInstanceGuard guard(folder);
    const SingleInstanceGuard::Result lock = guard.tryAcquire();
    EXPECT_EQ(lock.status, SingleInstanceGuard::Status::diskFull);
    EXPECT_EQ(lock.reason, QStringLiteral("No space left on device"));

    TrelvaneApplication::Options o = options();
    o.dataFolder = folder;
    // Puts the scan data on the full disk as well, next to the lock.
    o.engine.scanDataFile = folder + QStringLiteral("/scan-data.json");
    TrelvaneApplication app(o);
    ASSERT_EQ(app.start(), TrelvaneApplication::StartResult::started);
    ASSERT_NE(app.window(), nullptr);
    // The alert may come after start() has returned, so the test waits for the first request
    // before reading it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !presenter->requests.isEmpty(); }));
    const AlertRequest& alert = presenter->requests.front();
    EXPECT_EQ(alert.title, QStringLiteral("Disk Full"));
    EXPECT_TRUE(alert.message.contains(QStringLiteral("No space left on device"))) << alert.message.toStdString();
    EXPECT_FALSE(alert.message.contains(QStringLiteral("permission"))) << "a full disk is no rights problem";
    EXPECT_TRUE(app.window()->content()->engine().scanDataNotSaved());
}

class ApplicationQuit : public Application {
protected:
    // Starts over data with one person, "Person 1", on one photo; returns the person's id.
    QUuid startWithOnePerson(TrelvaneApplication& app)
    {
        // The data is stored before the start, because the application loads it while starting.
        LibraryScanData data;
        addPhoto(data, "photos:a", PhotoIdentifier::photosLibrarySourceLabel.toString());
        const PersonRecord person = addPerson(data, "Person 1", "photos:a");
        addFace(data, person, "photos:a");
        storeScanData(data);
        // EXPECT and not ASSERT, since GoogleTest's ASSERT macros need a function that returns
        // nothing, and this one returns the id.
        EXPECT_EQ(app.start(), TrelvaneApplication::StartResult::started);
        // The tests rename the person right after this call, so it waits up to 10 seconds for the
        // content to be ready.
        EXPECT_TRUE(QTest::qWaitFor([&] { return app.window()->content()->isReady(); }, 10000));
        return person.id;
    }
    QString storedName(const QUuid& id) const
    {
        // Reads through a store of its own, so the answer is what stands on disk and not what the
        // running application holds in memory.
        for (const PersonRecord& person : PersistenceStore(*settings, scanDataFilePath()).loadOnQueue().persons)
            if (person.id == id)
                return person.name;
        // No test uses this as a name, so a person missing from the file shows up as a readable
        // mismatch.
        return "<none>";
    }
};

// kill -TERM (or a logout) right after a change: the window closes as "Quit Trelvane" closes
// it, once the queued save is on disk, instead of the process ending where it stands.
TEST_F(ApplicationQuit, aTerminateSignalQuitsThroughTheWindowOnceTheChangeIsSaved)
{
    TrelvaneApplication app(options());
    // Has to exist before the signal is raised: the default action of SIGTERM would end the test
    // process.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::received, &app, &TrelvaneApplication::quit);
    const QUuid id = startWithOnePerson(app);
    app.window()->content()->engine().renamePerson(id, "Anna");
    // Raised directly after the rename, with no turn of the event loop in between here, so the
    // quit itself has to see the change onto the disk.
    ASSERT_EQ(std::raise(SIGTERM), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app.window()->isVisible(); }, 10000));
    // Read without further waiting: once the window is gone, the new name must already be stored.
    EXPECT_EQ(storedName(id), "Anna");
}

// A quit whose save cannot be written asks; "Cancel" keeps the window, "Quit Anyway" closes it.
TEST_F(ApplicationQuit, aQuitWhoseSaveFailsClosesOnlyWhenTheUserAgrees)
{
    TrelvaneApplication app(options());
    const QUuid id = startWithOnePerson(app);
    const QString folder = QFileInfo(scanDataFilePath()).path();
    // Moves the stored data aside unharmed; the file created next at the same path leaves no
    // folder to save into.
    ASSERT_TRUE(QDir().rename(folder, folder + ".kept"));
    ASSERT_TRUE(QFile(folder).open(QIODevice::WriteOnly));
    app.window()->content()->engine().renamePerson(id, "Anna");

    // Counts by title, because other alerts may be among the requests while saves fail.
    const auto asked = [&] {
        return std::count_if(presenter->requests.cbegin(), presenter->requests.cend(),
                             [](const AlertRequest& r) { return r.title == "Quit Without Saving?"; });
    };
    app.quit();
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked() == 1; }, 10000));
    // One more pass, so that a window about to close after the answer would have done so before
    // the check.
    QCoreApplication::processEvents();
    EXPECT_TRUE(app.window()->isVisible()) << "the default answer keeps the window";

    // Picks the destructive button where the alert has one, otherwise the first: an index of 1
    // gives 1, and -1 gives 0.
    presenter->answer = [](const AlertRequest& r) { return r.destructiveButton >= 0 ? r.destructiveButton : 0; };
    app.quit();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app.window()->isVisible(); }, 10000));
    // The second quit asks again; the earlier refusal is not remembered as an answer.
    EXPECT_EQ(asked(), 2);
    // The blocking file must go first, since the kept folder returns to the same path.
    ASSERT_TRUE(QFile::remove(folder));
    ASSERT_TRUE(QDir().rename(folder + ".kept", folder));
    // The rename lived only in memory, so the disk still has the old name.
    EXPECT_EQ(storedName(id), "Person 1");
}

// A logout or `systemctl stop` while saves fail: nobody may be there to answer. A signal
// that finds "Quit Without Saving?" open, or a first signal and a second one, end the app
// without the user, the data as it last stood on disk.
TEST_F(ApplicationQuit, aSignalEndsTheAppEvenWhenItsSaveFails)
{
    const struct {
        const char* name;
        bool askedFirst; // Ctrl+Q first, and the question left open
        std::vector<int> signalNumbers;
    } cases[] = {
        {"a signal while asked", true, {SIGTERM}},
        {"two signals", false, {SIGTERM, SIGINT}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new recorder for each case, so its counts start from nothing. A question with the held
        // title stays open until answerHeld() is called.
        auto recorder = std::make_shared<RecordingPresenter>();
        recorder->heldTitle = QStringLiteral("Quit Without Saving?");
        TrelvaneApplication::Options o = options();
        o.engine.presenter = recorder;
        TrelvaneApplication app(o);
        TerminationSignals termination;
        // Connected to endOnSignal() and not to quit() as in the test above: here the application
        // has to end without an answer.
        QObject::connect(&termination, &TerminationSignals::received, &app, &TrelvaneApplication::endOnSignal);
        // Stores the data anew, so a case does not depend on what the one before it left.
        const QUuid id = startWithOnePerson(app);
        const QString folder = QFileInfo(scanDataFilePath()).path();
        ASSERT_TRUE(QDir().rename(folder, folder + ".kept"));
        ASSERT_TRUE(QFile(folder).open(QIODevice::WriteOnly));
        app.window()->content()->engine().renamePerson(id, "Anna");
        if (c.askedFirst) {
            app.quit();
            // Waits until the question is really open, so the signal finds the application in the
            // state this case is about.
            ASSERT_TRUE(QTest::qWaitFor([&] { return recorder->held.size() == 1; }, 10000));
            ASSERT_TRUE(app.window()->isVisible());
        }
        for (const int signalNumber : c.signalNumbers)
            ASSERT_EQ(std::raise(signalNumber), 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !app.window()->isVisible(); }, 10000));
        // The first case has the one question that quit() asked, and the signal adds none; with
        // two signals nothing is asked at all.
        const auto questions = std::count_if(recorder->requests.cbegin(), recorder->requests.cend(),
                                             [&](const AlertRequest& r) { return r.title == recorder->heldTitle; });
        EXPECT_EQ(questions, c.askedFirst ? 1 : 0);
        // Answered only now, after the window has closed, which shows that closing did not depend
        // on the answer.
        recorder->answerHeld(1);
        ASSERT_TRUE(QFile::remove(folder));
        ASSERT_TRUE(QDir().rename(folder + ".kept", folder));
        EXPECT_EQ(storedName(id), "Person 1");
    }
}

TEST(SingleInstanceGuard, holdsTheLockAndTakesOverOneLeftByADeadProcess)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("data"));
    SingleInstanceGuard first(folder);
    ASSERT_EQ(first.tryAcquire().status, SingleInstanceGuard::Status::acquired);
    // A second guard in the same process is refused just like one in another process.
    SingleInstanceGuard second(folder);
    EXPECT_EQ(second.tryAcquire().status, SingleInstanceGuard::Status::heldElsewhere);
    EXPECT_FALSE(second.isHeld());

    // A separate folder, because `first` still holds the lock in the other one.
    QTemporaryDir other;
    const QString orphanFolder = other.filePath(QStringLiteral("data"));
    QDir().mkpath(orphanFolder);
    SingleInstanceGuard orphan(orphanFolder);
    // Writes by hand what a dead process would leave. The process id is far above the highest one
    // Linux gives out (4194304), so no running process has it; the host is this machine, because
    // only here can the guard tell that the process is gone.
    QFile lock(orphan.lockFilePath());
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    // The lock file's own format: process id, application name, host name.
    lock.write(QByteArray("2147483646\nTrelvane\n") + QSysInfo::machineHostName().toUtf8() + '\n');
    // Closing writes out the buffered text, so the guard reads a complete lock file.
    lock.close();
    EXPECT_EQ(orphan.tryAcquire().status, SingleInstanceGuard::Status::acquired);
}

TEST(SingleInstanceGuard, aReadOnlyDataFolderIsUnusableWithTheSystemsReason)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser writes in read-only folders";
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("data"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Read and enter, but not write: the folder can be opened, yet no lock file can be created in
    // it.
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    SingleInstanceGuard guard(folder);
    const SingleInstanceGuard::Result result = guard.tryAcquire();
    // Made writable again before the checks, so that removing the temporary folder does not meet a
    // read-only one, even when a check fails.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(result.status, SingleInstanceGuard::Status::folderUnusable);
    EXPECT_FALSE(result.reason.isEmpty());
    EXPECT_FALSE(guard.isHeld());
}

} // namespace
