/*
 * Checks a settings store kept in a file: values of each type survive reopening, a wrongly typed
 * value can be told from a missing one, and a worker thread does the writing and reports failures.
 * The fixture gives a path in a temporary folder, where a second store or a plain read shows what
 * really reached the file. Writes happen behind the setters, so tests either poll with a deadline
 * or call sync() before they look at the outcome.
 */
#include "platform/settings/Settings.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <thread>

#include <functional>
#include <limits>
#include <mutex>

#include <unistd.h>

namespace {

class SettingsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Only names the file; nothing exists there until a store or a test creates it.
    QString path() const { return dir.filePath("settings.conf"); }
};

TEST_F(SettingsTest, EveryTypeReadsBackExactlyFromAFreshStore)
{
    // The sum is 0.30000000000000004, which takes 17 significant digits to write, so a store that
    // rounds fails the equality check.
    const double awkward = 0.1 + 0.2;
    {
        // The inner scope ends this store's life, so everything must be in the file before the
        // second store opens it.
        Settings s(path());
        s.setBool("flag", false);
        // The smallest 64-bit value has no positive counterpart, which catches a parser that reads
        // the digits first and negates them afterwards.
        s.setInt("count", std::numeric_limits<qint64>::min());
        s.setDouble("threshold", awkward);
        // Looks like a value with a type prefix, as the file holds for "string:written" and
        // "int:42", and must still come back as text.
        s.setString("name", "bool:true");
        s.setStringList("empty", {});
        s.setStringList("labels", {"Apple Photos Library", "a,b", "日本"});
        // The explicit length of 4 keeps the bytes after the leading NUL, where a C string would
        // end.
        s.setData("bytes", QByteArray("\0\xff/\n", 4));
        s.setDate("when", Date{7.25e8 + 1e-3});
    }
    Settings s(path());
    EXPECT_EQ(s.boolValue("flag"), false);
    EXPECT_EQ(s.intValue("count"), std::numeric_limits<qint64>::min());
    EXPECT_EQ(s.doubleValue("threshold"), awkward);
    EXPECT_EQ(s.stringValue("name"), QString("bool:true"));
    // A stored empty list has to stay different from no value at all.
    ASSERT_TRUE(s.stringListValue("empty").has_value());
    EXPECT_TRUE(s.stringListValue("empty")->isEmpty());
    EXPECT_EQ(s.stringListValue("labels"), QStringList({"Apple Photos Library", "a,b", "日本"}));
    EXPECT_EQ(s.dataValue("bytes"), QByteArray("\0\xff/\n", 4));
    EXPECT_EQ(s.dateValue("when")->secondsSinceReferenceDate, 7.25e8 + 1e-3);
}

TEST_F(SettingsTest, MissingAndWrongTypeAreBothAbsentButDistinguishable)
{
    Settings s(path());
    // The stored type decides: text that reads "true" is not converted to a boolean.
    s.setString("text", "true");
    EXPECT_FALSE(s.boolValue("text").has_value());
    EXPECT_TRUE(s.contains("text"));
    EXPECT_FALSE(s.boolValue("nothing").has_value());
    EXPECT_FALSE(s.contains("nothing"));
    EXPECT_TRUE(s.boolValue("nothing", true));
    EXPECT_FALSE(s.stringListValue("text").has_value());
    EXPECT_FALSE(s.dateValue("text").has_value());
}

// The window's thread never writes the file (its fsync can wait behind other disk writes):
// changes get there while that thread runs no event loop at all.
TEST_F(SettingsTest, ChangesReachTheFileWithoutTheOwnersEventLoop)
{
    // Reads the file through its own handle, so it sees what is on disk and not what the store
    // holds in memory. A file that cannot be opened yet counts as not holding the text.
    const auto fileHolds = [&](const char* text) {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) && file.readAll().contains(text);
    };
    // Tries every 5 ms for up to 5 seconds. It sleeps and does not process events, since running
    // the event loop would defeat the test.
    const auto eventually = [&](const std::function<bool()>& done) {
        for (QDeadlineTimer deadline(5000); !deadline.hasExpired();) {
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    };
    Settings s(path());
    s.setString("first", "written");
    EXPECT_TRUE(eventually([&] { return fileHolds("string:written"); }));
    s.setInt("second", 42);
    s.remove("first");
    // Waits for both effects together, because the removal may reach the file in a later write
    // than the number.
    EXPECT_TRUE(eventually([&] { return fileHolds("int:42") && !fileHolds("written"); }));
    // What the event loop would have written is already there: nothing changes or is lost.
    QCoreApplication::processEvents();
    EXPECT_EQ(s.intValue("second"), 42);
    EXPECT_FALSE(s.contains("first"));
}

TEST(StandardSettings, LiveInTrelvaneIniUnderTheConfigFolder)
{
    const Settings standard;
    // The expected path is built from XDG_CONFIG_HOME, so the test environment has to set that
    // variable.
    EXPECT_EQ(standard.filePath(),
              QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath(QStringLiteral("Trelvane/Trelvane.ini")));
}

// A write that fails (here the file's folder is a file) is handed to the handler, from the
// worker and from sync(); the changes stay and land with the first write that can.
TEST_F(SettingsTest, AFailedWriteIsReportedAndTheChangesLandLater)
{
    const QString folder = dir.filePath("config");
    // Creates a plain file where the folder should be; the temporary QFile closes it at once.
    ASSERT_TRUE(QFile(folder).open(QIODevice::WriteOnly));
    const QString file = folder + "/settings.conf";
    Settings s(file);
    std::mutex lock;
    QStringList failed;
    s.setWriteFailureHandler([&](const QString& filePath) {
        // The handler can run on the worker while the test reads the list, so both sides take the
        // lock.
        std::lock_guard guard(lock);
        failed << filePath;
    });
    const auto failures = [&] {
        std::lock_guard guard(lock);
        return failed.size();
    };

    s.setString("name", "kept");
    // Waits for the worker's own report before sync() is called, so that the first failure is
    // known to come from the worker.
    for (QDeadlineTimer deadline(5000); failures() == 0 && !deadline.hasExpired();)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_GE(failures(), 1) << "the worker's failed write was not reported";
    s.sync();
    ASSERT_GE(failures(), 2) << "sync()'s failed write was not reported";
    EXPECT_EQ(failed.first(), file);

    ASSERT_TRUE(QFile::remove(folder));
    ASSERT_TRUE(QDir().mkpath(folder));
    s.sync();
    // The value was not set again after the failures, so it can only come from the change the
    // store kept.
    EXPECT_EQ(Settings(file).stringValue("name"), "kept");
    // Earlier failures stay in the list, so the check compares with this count and not with zero.
    const auto before = failures();
    s.setString("name", "changed");
    s.sync();
    EXPECT_EQ(failures(), before) << "a write that went through is no failure";
    // lock and failed are declared after the store and destroyed before it; clearing the handler
    // keeps a late report from using them.
    s.setWriteFailureHandler({});
}

// The user is told why the settings could not be written, in the system's words or plainer.
TEST_F(SettingsTest, AFailedWriteKnowsItsReason)
{
    const struct {
        const char* name;
        std::function<bool(const QString& file)> breakIt;
        const char* reason;
        bool skippedForTheSuperuser;
    } cases[] = {
        {"its folder is a file", [](const QString& file) { return QFile(QFileInfo(file).path()).open(QIODevice::WriteOnly); },
         "Not a directory", false},
        {"a folder in its place", [](const QString& file) { return QDir().mkpath(file); }, "A folder is in the file", false},
        {"a read-only file",
         [](const QString& file) {
             QFile made(file);
             return made.open(QIODevice::WriteOnly) && made.setPermissions(QFileDevice::ReadOwner);
         },
         "The file is read-only", true},
        {"a read-only folder",
         [](const QString& file) {
             return QDir().mkpath(QFileInfo(file).path())
                 && QFile::setPermissions(QFileInfo(file).path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
         },
         "Permission denied", true},
    };
    for (const auto& c : cases) {
        if (c.skippedForTheSuperuser && ::geteuid() == 0)
            continue; // the superuser writes where others may not
        // The case name becomes the folder name, so the cases cannot disturb one another.
        const QString file = dir.filePath(QStringLiteral("%1/settings.conf").arg(c.name));
        ASSERT_TRUE(c.breakIt(file)) << c.name;
        Settings s(file);
        s.setString("name", "kept");
        // Forces an attempt now, so writeFailure() can be read without waiting for the worker.
        s.sync();
        const auto failure = s.writeFailure();
        ASSERT_TRUE(failure.has_value()) << c.name;
        EXPECT_EQ(failure->filePath, file) << c.name;
        EXPECT_TRUE(failure->systemReason.contains(QString::fromLatin1(c.reason))) << c.name << ": "
                                                                                   << failure->systemReason.toStdString();
        // Undoes the read-only folder, which would otherwise stay that way while the temporary
        // folder is cleaned up.
        QFile::setPermissions(QFileInfo(file).path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
}

} // namespace
