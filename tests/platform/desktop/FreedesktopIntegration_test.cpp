/*
 * Exercises the desktop integration against real files, a private bus and a script that takes the
 * place of the program opening addresses. The Trash tests need no bus and check the file system
 * after each move. The session tests register fake services on one connection and give the other
 * to the code under test; QCoro::waitFor runs the event loop, so both ends can work in one thread.
 * The opener tests look at the arguments the script received and at how its exit status becomes a
 * result.
 */
#include "platform/desktop/FreedesktopIntegration.h"

#include "FakeSessionServices.h"
#include "platform/FakeOpenerScript.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

// Returns the path so that it can be used in place, or an empty string if the file can't be
// created.
QString makeFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write("pixels");
    return path;
}

// Files live under the test's temporary HOME, on the same volume as its Trash.
class TrashTest : public ::testing::Test {
protected:
    QTemporaryDir dir{QDir::homePath() + QStringLiteral("/trash-test-XXXXXX")};
    // No connection of this name is opened, so the object works without a bus.
    FreedesktopIntegration desktop{QDBusConnection(QStringLiteral("unused"))};
};

} // namespace

TEST_F(TrashTest, RegularFileGoesToTheUserTrash)
{
    const QString path = makeFile(dir.filePath(QStringLiteral("photo 1.jpg")));
    const TrashResult result = desktop.moveToTrash(path);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(QFile::exists(result.pathInTrash));
    // Looked up at run time, since the location follows XDG_DATA_HOME.
    const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash/files/";
    EXPECT_TRUE(result.pathInTrash.startsWith(trash)) << result.pathInTrash.toStdString();
}

TEST_F(TrashTest, RefusesEverythingButRegularFilesAndDeletesNothing)
{
    // All the names end in .jpg, so a refusal can't be due to the name; the kind of file has to
    // decide.
    const QString folder = dir.filePath(QStringLiteral("album.jpg"));
    QDir().mkpath(folder);
    makeFile(folder + QStringLiteral("/inside.jpg"));
    const QString fifo = dir.filePath(QStringLiteral("pipe.jpg"));
    // Opening a pipe for reading blocks until something writes to it, so code that opened it to
    // find out what it is would hang here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folderLink = dir.filePath(QStringLiteral("link.jpg"));
    ASSERT_TRUE(QFile::link(folder, folderLink));
    const QString dangling = dir.filePath(QStringLiteral("dangling.jpg"));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("gone.jpg")), dangling));

    for (const QString& path : {folder, fifo, folderLink, dangling, dir.filePath(QStringLiteral("missing.jpg"))}) {
        SCOPED_TRACE(path.toStdString());
        const TrashResult result = desktop.moveToTrash(path);
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.pathInTrash.isEmpty());
        EXPECT_TRUE(result.error.contains(path));
    }
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/inside.jpg")));
    EXPECT_TRUE(QFileInfo(fifo).exists());
    // isSymLink looks at the link itself. QFile::exists follows links and would say false for the
    // dangling one even while it is still there.
    EXPECT_TRUE(QFileInfo(folderLink).isSymLink());
    EXPECT_TRUE(QFileInfo(dangling).isSymLink());
}

namespace {

// One daemon serves the whole suite, while the connections, fakes and opener are made anew for
// each test.
class SessionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { bus = new PrivateBus; }
    static void TearDownTestSuite()
    {
        delete bus;
        bus = nullptr;
    }

    void SetUp() override
    {
        // Skipping here also keeps the test body from running, but TearDown still runs;
        // disconnecting names that were not connected does no harm.
        if (!bus->isRunning())
            GTEST_SKIP() << "dbus-daemon is not installed or did not start; scripts/setup installs it";
        services = bus->connect(QStringLiteral("services"));
        client = bus->connect(QStringLiteral("client"));
        ASSERT_TRUE(services.isConnected());
        ASSERT_TRUE(client.isConnected());
    }

    void TearDown() override
    {
        // Disconnecting by name makes the next SetUp open fresh connections. Otherwise
        // connectToBus would return the old ones, with their registered names.
        QDBusConnection::disconnectFromBus(QStringLiteral("services"));
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
    }

    void offerFileManager()
    {
        // The object is registered before the service name, so a caller that sees the name also
        // finds the object behind it.
        ASSERT_TRUE(services.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &fileManager,
                                            QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(services.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    }

    void offerNotifications()
    {
        ASSERT_TRUE(services.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &notifier,
                                            QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(services.registerService(QStringLiteral("org.freedesktop.Notifications")));
    }

    static PrivateBus* bus;
    QDBusConnection services{QStringLiteral("services")};
    QDBusConnection client{QStringLiteral("client")};
    FakeFileManager fileManager;
    FakeNotificationServer notifier;
    // Nothing may reach the real desktop: every desktop here opens with this script.
    FakeOpenerScript opener{0};
};

PrivateBus* SessionTest::bus = nullptr;

// The space and the accents need encoding in a URL, and an unencoded # would cut the path off as a
// fragment.
const QString awkwardPath = QStringLiteral("/photos/Été 2020/#1 & more.jpg");

} // namespace

TEST_F(SessionTest, RevealAsksTheFileManagerWithAFileUrl)
{
    offerFileManager();
    FreedesktopIntegration desktop(client, nullptr, DesktopOpener(opener.program()));
    const DesktopResult result = QCoro::waitFor(desktop.reveal(awkwardPath));
    EXPECT_TRUE(result.ok) << result.error.toStdString();
    ASSERT_EQ(fileManager.shown.size(), 1u);
    ASSERT_EQ(fileManager.shown[0].size(), 1);
    // Compared after decoding, so any valid encoding of the path passes.
    EXPECT_EQ(QUrl(fileManager.shown[0][0]).toLocalFile(), awkwardPath);
    // The opener is the fallback, so it must stay unused once the file manager has accepted the
    // request.
    EXPECT_TRUE(opener.runs().isEmpty());
}

// Without the file manager's service the folder is opened, and the reveal succeeds only when
// the opener took it.
TEST_F(SessionTest, RevealFallsBackToOpeningTheFolder)
{
    struct Case {
        const char* name;
        bool fileManagerPresent;
        bool fileManagerFails;
        bool busConnected;
        int openerStatus;
    };
    for (const Case& c : {Case{"file manager absent", false, false, true, 0},
                          Case{"file manager answers with an error", true, true, true, 0},
                          Case{"no session bus", false, false, false, 0},
                          Case{"no session bus and nothing opens folders", false, false, false, 3}}) {
        SCOPED_TRACE(c.name);
        // A new script for each case, so its recorded runs belong to that case alone.
        FakeOpenerScript folderOpener(c.openerStatus);
        fileManager.fail = c.fileManagerFails;
        if (c.fileManagerPresent)
            offerFileManager();
        FreedesktopIntegration desktop(c.busConnected ? client : QDBusConnection(QStringLiteral("unused")), nullptr,
                                       DesktopOpener(folderOpener.program()));
        const DesktopResult result = QCoro::waitFor(desktop.reveal(awkwardPath));
        EXPECT_EQ(result.ok, c.openerStatus == 0) << result.error.toStdString();
        // The folder is passed, not the picture, and exactly once, also when the opener then
        // fails.
        EXPECT_EQ(folderOpener.runs(), QList<QStringList>{{QStringLiteral("/photos/Été 2020")}});
        // Withdrawn after each case so that the next starts without a file manager. Where none was
        // offered, these calls just return false.
        services.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
        services.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
    }
}

TEST_F(SessionTest, NotificationPermissionFollowsTheServer)
{
    FreedesktopIntegration desktop(client);
    EXPECT_FALSE(QCoro::waitFor(desktop.requestNotificationPermission()));
    EXPECT_FALSE(QCoro::waitFor(desktop.postNotification(QStringLiteral("Scan Complete"), QStringLiteral("x"))).ok);

    offerNotifications();
    // The same desktop object must now say yes, so an earlier refusal may not be remembered.
    EXPECT_TRUE(QCoro::waitFor(desktop.requestNotificationPermission()));
}

TEST_F(SessionTest, NotificationTextShowsAsWritten)
{
    const QString body = QStringLiteral("Found Tom & <Jerry>");
    struct Case {
        const char* name;
        QStringList capabilities;
        QString expectedBody;
    };
    // The body is escaped only for a server that announces body-markup, which would otherwise take
    // <Jerry> for a tag. A plain-text server would show the escapes literally. The title stays as
    // written in both cases.
    for (const Case& c : {Case{"plain-text server", {QStringLiteral("body")}, body},
                          Case{"markup server", {QStringLiteral("body"), QStringLiteral("body-markup")},
                               QStringLiteral("Found Tom &amp; &lt;Jerry&gt;")}}) {
        SCOPED_TRACE(c.name);
        notifier.capabilities = c.capabilities;
        notifier.posted.clear();
        offerNotifications();
        // Made anew for each server, so nothing learnt about the capabilities of the previous one
        // can carry over.
        FreedesktopIntegration desktop(client);
        const DesktopResult result = QCoro::waitFor(desktop.postNotification(QStringLiteral("A & B"), body));
        EXPECT_TRUE(result.ok) << result.error.toStdString();
        ASSERT_EQ(notifier.posted.size(), 1u);
        EXPECT_EQ(notifier.posted[0].appName, QStringLiteral("Trelvane"));
        EXPECT_EQ(notifier.posted[0].summary, QStringLiteral("A & B"));
        EXPECT_EQ(notifier.posted[0].body, c.expectedBody);
        // -1 leaves it to the server to decide how long the notification stays.
        EXPECT_EQ(notifier.posted[0].expireTimeout, -1);
        services.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        services.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
    }
}

// The opener is given the address as its one argument, no shell reading it, and its answer
// is the result: only a clear failure counts as one.
TEST(DesktopOpenerTest, AnswersWithTheOpenersResult)
{
    // The $( ), & and quotes here and in the folder name would be acted on by a shell, so they
    // reach the script unchanged only if no shell is involved.
    const QUrl page(QStringLiteral("https://example.org/help?a=1&b=$(touch x)#top"));
    const QUrl folder = QUrl::fromLocalFile(QStringLiteral("/photos/Été 2020/it's \"here\""));
    struct Case {
        const char* name;
        int status;
        QUrl url;
        bool opened;
        QString argument;
    };
    // A web page is passed fully encoded, a local folder as a plain path rather than a file URL.
    // Exit statuses 3 and 4 both count as failures.
    for (const Case& c : {Case{"a page that opened", 0, page, true, page.toString(QUrl::FullyEncoded)},
                          Case{"a folder that opened", 0, folder, true, folder.toLocalFile()},
                          Case{"nothing handles pages", 3, page, false, page.toString(QUrl::FullyEncoded)},
                          Case{"the handler failed", 4, folder, false, folder.toLocalFile()}}) {
        SCOPED_TRACE(c.name);
        FakeOpenerScript opener(c.status);
        const DesktopResult result = QCoro::waitFor(DesktopOpener(opener.program()).open(c.url));
        EXPECT_EQ(result.ok, c.opened) << result.error.toStdString();
        // Error text is present exactly when the opening failed, so callers can show it without a
        // further check.
        EXPECT_EQ(result.error.isEmpty(), c.opened);
        EXPECT_EQ(opener.runs(), QList<QStringList>{{c.argument}});
    }

    FakeOpenerScript opener(0);
    const DesktopOpener desktopOpener(opener.program());
    // An empty and an invalid address are both refused before the program is started, as the empty
    // list of runs shows.
    EXPECT_FALSE(QCoro::waitFor(desktopOpener.open(QUrl())).ok);
    EXPECT_FALSE(QCoro::waitFor(desktopOpener.open(QUrl(QStringLiteral("http://exa mple.org:-1")))).ok);
    EXPECT_TRUE(opener.runs().isEmpty());

    // A program that can't be started has no exit status, yet it must still give a failure with a
    // text.
    const DesktopResult missing =
        QCoro::waitFor(DesktopOpener(opener.program() + QStringLiteral("-missing")).open(page));
    EXPECT_FALSE(missing.ok);
    EXPECT_FALSE(missing.error.isEmpty());
}

// A browser may keep its opener running for as long as it is open: that is not a failure, and
// the answer comes when the window closes, not when the browser does.
TEST(DesktopOpenerTest, AnOpenerStillRunningHasHandedTheAddressOver)
{
    // Status 3 would count as a failure if it were waited for, so success here can come only from
    // the wait of 50 running out first.
    FakeOpenerScript opener(3, true);
    const DesktopResult result =
        QCoro::waitFor(DesktopOpener(opener.program(), 50).open(QUrl(QStringLiteral("https://example.org/"))));
    EXPECT_TRUE(result.ok) << result.error.toStdString();
}

TEST_F(SessionTest, OpenUrlUsesTheOpener)
{
    FakeOpenerScript failing(3);
    FreedesktopIntegration desktop(client, nullptr, DesktopOpener(failing.program()));
    // The opener's failure has to come through openUrl unchanged, not be hidden behind a
    // successful start.
    EXPECT_FALSE(QCoro::waitFor(desktop.openUrl(QUrl(QStringLiteral("https://example.org/help")))).ok);
    EXPECT_EQ(failing.runs(), QList<QStringList>{{QStringLiteral("https://example.org/help")}});
}

// With a data folder that cannot be created there is no home Trash; the file must stay where
// it was and the move be reported as failed, never land in the current folder.
TEST_F(TrashTest, NoTrashWhenTheDataFolderCannotBeCreated)
{
    const QString path = makeFile(dir.filePath(QStringLiteral("photo.jpg")));
    // An ordinary file stands where a parent folder would be needed, so creating anything below it
    // fails, whatever rights the user has.
    const QString blocker = makeFile(dir.filePath(QStringLiteral("not-a-folder")));
    // A Trash path built on an empty base would be relative and end up in the current folder. An
    // empty temporary one makes such a stray file easy to find.
    QTemporaryDir current;
    const QString previousCurrent = QDir::currentPath();
    const QByteArray previousDataHome = qgetenv("XDG_DATA_HOME");
    ASSERT_TRUE(QDir::setCurrent(current.path()));
    qputenv("XDG_DATA_HOME", (blocker + QStringLiteral("/data")).toUtf8());

    const TrashResult result = desktop.moveToTrash(path);

    // The environment and current folder belong to the whole process, so they are restored right
    // after the move, before any check and before other tests depend on them.
    qputenv("XDG_DATA_HOME", previousDataHome);
    QDir::setCurrent(previousCurrent);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_FALSE(QFile::exists(current.filePath(QStringLiteral("files/photo.jpg"))));
}
