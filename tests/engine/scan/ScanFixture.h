#pragma once

#include "engine/EngineFixture.h"
#include "engine/ScanAnalyzer.h"
#include "platform/desktop/Presenter.h"
#include "platform/FakeDesktopIntegration.h"
#include "services/FakePhotoLibrary.h"
#include "services/folders/FolderScanService.h"
#include "services/photos/PhotoLibraryService.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <stdexcept>
#include <vector>

// Stands in for the face networks. Each test image is filled with one colour whose red
// value names it; its analysis is one face whose embedding points along that name's axis,
// so every image starts a person of its own. A gated analyzer holds every image until the
// test releases it, which fixes the order in which results come back, or until it is told
// to stop.
class FakeAnalyzer final : public ScanAnalyzer {
public:
    static constexpr int embeddingLength = 64;

    ImageAnalysis analyze(const QImage& image, const CancellationToken& stop) const override
    {
        const int name = qRed(image.pixel(0, 0));
        std::unique_lock lock(m_mutex);
        m_started.push_back(name);
        m_maxInFlight = std::max(m_maxInFlight, ++m_inFlight);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (gated && m_open.count(name) == 0 && !stop.isCancelled()
               && std::chrono::steady_clock::now() < deadline)
            m_released.wait_for(lock, std::chrono::milliseconds(10));
        --m_inFlight;
        if (throwFor == name)
            throw std::runtime_error("analysis exploded");
        ImageAnalysis analysis;
        analysis.duplicateHash = QStringLiteral("%1").arg(name, 64, 10, QLatin1Char('0'));
        analysis.perceptualHash = 0xF0F0F0F0F0F0F0F0ull ^ quint64(name);
        analysis.detectionSucceeded = true;
        DetectedFace face;
        face.embedding.assign(embeddingLength, 0.0f);
        face.embedding[name % embeddingLength] = 1;
        face.boundingBox = QRectF(0.25, 0.25, 0.5, 0.5);
        analysis.faces.push_back(face);
        return analysis;
    }

    void prepareLane(int lanes) const override
    {
        std::lock_guard lock(m_mutex);
        m_preparations.push_back({lanes, int(m_started.size())});
    }

    // Each lane's preparation: the lanes it was told of, and how many photos had begun.
    struct Preparation {
        int lanes;
        int photosBegun;
        bool operator==(const Preparation&) const = default;
    };
    std::vector<Preparation> preparations() const
    {
        std::lock_guard lock(m_mutex);
        return m_preparations;
    }

    void release(int name)
    {
        {
            std::lock_guard lock(m_mutex);
            m_open.insert(name);
        }
        m_released.notify_all();
    }
    std::vector<int> started() const
    {
        std::lock_guard lock(m_mutex);
        return m_started;
    }
    int maxInFlight() const
    {
        std::lock_guard lock(m_mutex);
        return m_maxInFlight;
    }

    bool gated = false;
    int throwFor = -1;

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_released;
    mutable std::vector<int> m_started;
    mutable std::vector<Preparation> m_preparations;
    mutable int m_inFlight = 0;
    mutable int m_maxInFlight = 0;
    std::set<int> m_open;
};

class ScanFixture : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        analyzer = std::make_shared<FakeAnalyzer>();
        desktop = std::make_shared<FakeDesktopIntegration>();
        settings->setBool(QStringLiteral("Trelvane.photosLibraryEnabled"), false);
    }

    // An image the fake analysis knows by its name.
    static QImage namedImage(int name)
    {
        QImage image(16, 12, QImage::Format_RGB32);
        image.fill(QColor(name, 40, 80));
        return image;
    }

    // A folder source with one image per name, stored so the next engine finds it.
    QString makeImageFolder(const QString& folderName, const std::vector<int>& names)
    {
        const QString folder = makeFolder(folderName);
        for (int name : names) {
            EXPECT_TRUE(namedImage(name).save(folder + QStringLiteral("/photo-%1.png").arg(name)));
        }
        sources.append(folderSource(folder));
        storeSources(sources);
        return folder;
    }

    // An engine whose scans use the fake analysis on a machine with `processors` processors.
    FullLibraryScanViewModel& startScanEngine(int processors = 8)
    {
        FullLibraryScanViewModel::Collaborators withServices = collaborators();
        withServices.desktop = desktop;
        withServices.photoLibrary = photoLibrary;
        withServices.presenter = presenter;
        withServices.folderScan = folderScan;
        start(withServices);
        engine->setScanEnvironment({[this] {
                                        ++analyzerLoads;
                                        if (failLoad)
                                            throw std::runtime_error("model file missing");
                                        return std::static_pointer_cast<ScanAnalyzer>(analyzer);
                                    },
                                    processors});
        return *engine;
    }

    // Runs the event loop until the condition holds; false after the time-out.
    static bool waitFor(const std::function<bool()>& condition, int milliseconds = 10000)
    {
        QDeadlineTimer deadline(milliseconds);
        while (!condition()) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        }
        return true;
    }

    // The data folder becomes a file, so nothing can be written in it, or turns back.
    void breakDataFolder()
    {
        const QString folder = QFileInfo(scanDataFilePath()).path();
        ASSERT_TRUE(QDir().rename(folder, folder + ".kept"));
        QFile blocker(folder);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    void repairDataFolder()
    {
        const QString folder = QFileInfo(scanDataFilePath()).path();
        ASSERT_TRUE(QFile::remove(folder));
        ASSERT_TRUE(QDir().rename(folder + ".kept", folder));
    }

    bool runScanToEnd()
    {
        engine->startScan();
        return waitFor([&] { return !engine->isScanning(); });
    }

    std::shared_ptr<FakeAnalyzer> analyzer;
    std::shared_ptr<FakeDesktopIntegration> desktop;
    std::shared_ptr<FakePhotoLibrary> library = std::make_shared<FakePhotoLibrary>();
    std::shared_ptr<PhotoLibraryService> photoLibrary = std::make_shared<PhotoLibraryService>(library);
    std::shared_ptr<Presenter> presenter; // none unless a test gives one
    std::shared_ptr<FolderScanService> folderScan; // the engine's own unless a test gives one
    QList<FolderSource> sources;
    int analyzerLoads = 0;
    bool failLoad = false;
};
