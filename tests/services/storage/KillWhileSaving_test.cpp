#include "services/storage/PersistenceStore.h"

#include "StorageTestSupport.h"
#include "services/records/RecordJson.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <random>

namespace {

const char* const loopFileVariable = "TRELVANE_SAVE_LOOP_FILE";

// Sizes differ between variants so a kill lands at many different points of a write.
int facesOf(int variant)
{
    return 500 + (variant % 4) * 2500;
}

LibraryScanData variantData(int variant)
{
    LibraryScanData data = sampleScanData(variant, facesOf(variant));
    data.schemaVersion = LibraryScanData::currentSchemaVersion;
    return data;
}

// Not a test of its own: the body of the child process the test below starts and kills.
TEST(SaveLoopChild, run)
{
    const QString file = qEnvironmentVariable(loopFileVariable);
    if (file.isEmpty())
        GTEST_SKIP() << "runs only as the child of KillWhileSaving";
    for (int variant = 1;; ++variant) {
        if (!PersistenceStore::write(variantData(variant), file))
            FAIL() << "a save failed";
        std::printf("saved %d\n", variant);
        std::fflush(stdout);
    }
}

// A process killed at any moment of a save leaves a file that decodes to the data of one
// complete save, never to a torn or empty file. The kill lands at a random point of a save
// cycle, timed from the pace of the child's first saves.
TEST(KillWhileSaving, fileAlwaysDecodesToACompleteSave)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("scan-data.json");
    std::mt19937 random(std::random_device{}());
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(loopFileVariable, file);
        environment.insert("TMPDIR", dir.path()); // the killed child cannot clean up its temporary HOME
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=SaveLoopChild.run"});
        ASSERT_TRUE(child.waitForStarted(10000));

        // Two saves give the pace of a cycle; the kill then falls anywhere within the next ones.
        QByteArray output;
        QElapsedTimer clock;
        while (output.count("saved ") < 4) {
            ASSERT_TRUE(child.waitForReadyRead(20000)) << "the child stopped saving";
            output += child.readAllStandardOutput();
            if (output.count("saved ") >= 2 && !clock.isValid())
                clock.start();
        }
        const qint64 cycleMicroseconds = std::max<qint64>(1, clock.nsecsElapsed() / 2000);
        const qint64 delay = std::uniform_int_distribution<qint64>(0, 2 * cycleMicroseconds)(random);
        QElapsedTimer wait;
        wait.start();
        while (wait.nsecsElapsed() / 1000 < delay) {
            // Spinning keeps the timing at microsecond scale, which a timer cannot.
        }
        child.kill();
        ASSERT_TRUE(child.waitForFinished(20000));

        const auto decoded = decodeJson<LibraryScanData>(readAll(file));
        ASSERT_TRUE(decoded) << decoded.error.toStdString();
        const QString name = decoded.value->persons.value(0).name;
        ASSERT_TRUE(name.startsWith("variant ")) << name.toStdString();
        const int variant = name.mid(8).toInt();
        EXPECT_GE(variant, 1);
        EXPECT_EQ(*decoded.value, variantData(variant));
    }
}

} // namespace
