#pragma once

#include "engine/EngineFixture.h"
#include "platform/FakeDesktopIntegration.h"
#include "services/FakePhotoLibrary.h"
#include "services/photos/PhotoLibraryService.h"
#include "similar/model/SimilarFaceAnalyzer.h"
#include "similar/model/SimilarFacesViewModel.h"

#include <QCoroTask>
#include <QSemaphore>
#include <QTest>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>

// Knows faces by colour: every test photo is one flat colour, so the centre pixel of any
// crop names the face, and each colour is given the embedding the test wants. Detection
// answers the configured boxes for every image. A gated analyzer holds every embedding
// until the test opens the gate.
class FakeSimilarAnalyzer final : public SimilarFaceAnalyzer {
public:
    std::vector<FaceObservation> detectFaces(const QImage& image) const override
    {
        std::lock_guard lock(m_mutex);
        ++detections;
        if (detectionFails)
            throw std::runtime_error("detector broke");
        Q_UNUSED(image);
        return faces;
    }

    std::vector<float> embedding(const QImage& face) const override
    {
        std::unique_lock lock(m_mutex);
        const int number = ++embeddingsStarted;
        m_most = std::max(m_most, ++m_inFlight);
        if (number > passBeforeGate)
            m_open.wait_for(lock, std::chrono::seconds(20), [&] { return !gated; });
        --m_inFlight;
        const QRgb colour = face.pixel(face.width() / 2, face.height() / 2) & 0xFFFFFF;
        const auto found = byColour.find(colour);
        if (found == byColour.end())
            throw std::runtime_error("unknown face");
        return found->second;
    }

    void open()
    {
        {
            std::lock_guard lock(m_mutex);
            gated = false;
        }
        m_open.notify_all();
    }
    int startedEmbeddings() const
    {
        std::lock_guard lock(m_mutex);
        return embeddingsStarted;
    }
    int mostAtOnce() const
    {
        std::lock_guard lock(m_mutex);
        return m_most;
    }

    // Set before the search starts.
    std::map<QRgb, std::vector<float>> byColour;
    std::vector<FaceObservation> faces{{QRectF(0.25, 0.25, 0.5, 0.5), QRectF(0.25, 0.25, 0.5, 0.5)}};
    bool detectionFails = false;
    bool gated = false;
    int passBeforeGate = 0; // embeddings that pass before the gate holds the rest
    mutable int detections = 0;

private:
    mutable int embeddingsStarted = 0;
    mutable int m_inFlight = 0;
    mutable int m_most = 0;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_open;
};

// A scanned library in folder "p" with one person, Ann, whose representative embedding is
// the query's, and a query photo whose face is Ann's. Each photo is a flat colour whose face
// has the similarity the test asks for.
class SimilarFixture : public EngineFixture {
protected:
    static constexpr QRgb queryColour = 0x0A0B0C;
    static inline const QRectF storedBox{0.25, 0.25, 0.5, 0.5};

    void SetUp() override
    {
        EngineFixture::SetUp();
        analyzer = std::make_shared<FakeSimilarAnalyzer>();
        analyzer->byColour[queryColour] = {1.0f, 0.0f};
        library = std::make_shared<FakePhotoLibrary>();
        desktop = std::make_shared<FakeDesktopIntegration>();
        settings->setBool(QStringLiteral("Trelvane.photosLibraryEnabled"), false);
        queryPath = writePhoto(QStringLiteral("query.png"), queryColour);
    }

    void TearDown() override
    {
        model.reset();
        EngineFixture::TearDown();
    }

    // A face with this similarity to the query: (s, sqrt(1 - s²)) against (1, 0).
    static std::vector<float> embeddingWithSimilarity(double similarity)
    {
        return {float(similarity), float(std::sqrt(std::max(0.0, 1 - similarity * similarity)))};
    }

    QString writePhoto(const QString& relativePath, QRgb colour) const
    {
        QImage image(48, 48, QImage::Format_RGB32);
        image.fill(QColor::fromRgb(colour));
        const QString path = makeFile(relativePath);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }

    // One photo per similarity, "p/photo-00.png" and on, each with a stored face of Ann.
    QStringList storeLibrary(const std::vector<double>& similarities)
    {
        LibraryScanData data;
        ann = addPerson(data, QStringLiteral("Ann"), QString());
        QStringList identifiers;
        for (size_t i = 0; i < similarities.size(); ++i) {
            const QRgb colour = 0x200000 + QRgb(i) * 0x10;
            const QString path = writePhoto(QStringLiteral("p/photo-%1.png").arg(i, 2, 10, QLatin1Char('0')), colour);
            analyzer->byColour[colour] = embeddingWithSimilarity(similarities[i]);
            addPhoto(data, fileId(path), QStringLiteral("p"));
            addFace(data, ann, fileId(path), storedBox);
            identifiers << fileId(path);
        }
        data.persons[0].representativeAssetID = identifiers.value(0);
        ann = data.persons[0];
        storeSources({folderSource(dir.filePath(QStringLiteral("p")))});
        storeScanData(data);
        return identifiers;
    }

    // The engine over what is stored, and a model over it with the fake analyzer.
    SimilarFacesViewModel& startModel()
    {
        FullLibraryScanViewModel::Collaborators with = collaborators();
        with.photoLibrary = std::make_shared<PhotoLibraryService>(library);
        with.desktop = desktop;
        start(with);
        SimilarFacesViewModel::Environment environment;
        environment.loadAnalyzer = [this]() -> std::shared_ptr<const SimilarFaceAnalyzer> {
            ++analyzerLoads;
            if (loadGate)
                loadGate->acquire();
            if (analyzerLoadFails)
                throw std::runtime_error("no model here");
            return analyzer;
        };
        environment.photoLibrary = std::make_shared<PhotoLibraryService>(library);
        model = std::make_unique<SimilarFacesViewModel>(*engine, *settings, environment);
        return *model;
    }

    static QStringList idsOf(const SimilarFacesViewModel::ResultList& results)
    {
        QStringList ids;
        for (const auto& result : results)
            ids << result.id;
        return ids;
    }

    // Runs a task to its end, waiting on the event loop; false when it did not end in time.
    template <typename T>
    static std::shared_ptr<std::optional<T>> finish(QCoro::Task<T> task, int timeoutMs = 10000)
    {
        auto result = std::make_shared<std::optional<T>>();
        [](QCoro::Task<T> task, std::shared_ptr<std::optional<T>> result) -> QCoro::Task<> {
            result->emplace(co_await task);
        }(std::move(task), result);
        EXPECT_TRUE(QTest::qWaitFor([&] { return result->has_value(); }, timeoutMs));
        return result;
    }
    static bool finish(QCoro::Task<> task, int timeoutMs = 10000)
    {
        auto done = std::make_shared<bool>(false);
        [](QCoro::Task<> task, std::shared_ptr<bool> done) -> QCoro::Task<> {
            co_await task;
            *done = true;
        }(std::move(task), done);
        return QTest::qWaitFor([&] { return *done; }, timeoutMs);
    }

    std::shared_ptr<FakeSimilarAnalyzer> analyzer;
    std::shared_ptr<FakePhotoLibrary> library;
    std::shared_ptr<FakeDesktopIntegration> desktop;
    std::unique_ptr<SimilarFacesViewModel> model;
    PersonRecord ann;
    QString queryPath;
    std::atomic<int> analyzerLoads = 0;        // counted on the loading thread
    std::atomic<bool> analyzerLoadFails = false;
    std::shared_ptr<QSemaphore> loadGate; // when set, every load waits for one release
};
