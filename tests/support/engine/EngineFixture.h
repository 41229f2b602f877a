#pragma once

#include "engine/FullLibraryScanViewModel.h"
#include "engine/FakeClock.h"
#include "engine/FakeFolderAccess.h"
#include "engine/FakeFolderChooser.h"
#include "platform/settings/Settings.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QTemporaryDir>

#include <memory>

// An engine over a settings file and a scan-data file of the test's own, with folders on
// disk and fakes for the clock, the folder chooser and folder access. Tests store what the
// engine should find, then start it.
class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A folder below the test's temporary folder, created with its parents.
    QString makeFolder(const QString& relativePath) const;
    // An empty file; its parent folders are created. Returns its absolute path.
    QString makeFile(const QString& relativePath) const;
    static QString fileId(const QString& path) { return QStringLiteral("file:") + path; }

    // A source whose bookmark is the folder's path, as the system access makes them.
    static FolderSource folderSource(const QString& folder, bool enabled = true);
    void storeSources(const QList<FolderSource>& sources);
    void storeScanData(const LibraryScanData& data);
    LibraryScanData storedScanData() const;
    bool scanDataFileExists() const;
    QString scanDataFilePath() const;

    // The settings, clock, folder chooser, folder access, volumes root and scan-data file
    // every engine here is made with; fixtures add their own collaborators to these.
    FullLibraryScanViewModel::Collaborators collaborators() const;
    // Runs the event loop until the task is done; false after the time-out.
    static bool finishes(QCoro::Task<>& task, int milliseconds = 10000);
    // Starts a new engine over what is stored.
    FullLibraryScanViewModel& start();
    FullLibraryScanViewModel& start(FullLibraryScanViewModel::Collaborators with);

    // Builders for scan data.
    static void addPhoto(LibraryScanData& data, const QString& identifier, const QString& label,
                         std::optional<Date> captureDate = std::nullopt);
    static PersonRecord addPerson(LibraryScanData& data, const QString& name, const QString& representative,
                                   std::optional<QRectF> box = std::nullopt);
    static void addFace(LibraryScanData& data, const PersonRecord& person, const QString& photo,
                               std::optional<QRectF> box = std::nullopt);

    QTemporaryDir dir;
    std::shared_ptr<Settings> settings;
    std::shared_ptr<FakeClock> clock;
    std::shared_ptr<FakeFolderChooser> chooser;
    std::shared_ptr<FakeFolderAccess> access;
    QString volumesRoot;
    std::unique_ptr<FullLibraryScanViewModel> engine;
};

// The size and date a scan records of a folder photo: its file's size and modification time.
void recordFileFacts(ScannedAssetInfo& info, const QString& path);
