#pragma once

#include "engine/EngineFixture.h"
#include "engine/ScanAnalyzer.h"
#include "platform/TestGate.h"
#include "services/FakePhotoLibrary.h"
#include "services/photos/PhotoLibraryService.h"
#include "ui/FakePresenter.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QTest>

#include <memory>

// Finds no faces: the scan controls only care whether a scan runs.
class NoFacesAnalyzer final : public ScanAnalyzer {
public:
    ImageAnalysis analyze(const QImage&, const CancellationToken&) const override { return {}; }
};

// A folder chooser that answers only when the test lets it, to close sheets and switch
// screens while the chooser is still up.
class HeldFolderChooser final : public FolderChooser {
public:
    int requests = 0;
    std::optional<QString> answer;

    QCoro::Task<std::optional<QString>> chooseFolder(FolderChooserRequest) override
    {
        ++requests;
        co_await qCoro(&m_gate, &TestGate::opened);
        co_return answer;
    }
    void release() { m_gate.open(); }

private:
    TestGate m_gate;
};

// An engine whose photo library holds one photo whose image request waits for the test, so
// a scan started here runs until holdScan's photo is let go.
class ScanControlsFixture : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        library->add(QStringLiteral("held.jpg"));
        library->holdImageRequests = true;
    }

    // A new engine over what is stored; removals and the like must never ask the presenter.
    FullLibraryScanViewModel& startEngine(std::shared_ptr<FolderChooser> folderChooser = {})
    {
        FullLibraryScanViewModel::Collaborators c = collaborators();
        c.photoLibrary = std::make_shared<PhotoLibraryService>(library);
        c.presenter = presenter;
        if (folderChooser)
            c.folderChooser = std::move(folderChooser);
        start(c);
        engine->setScanEnvironment({[] { return std::make_shared<NoFacesAnalyzer>(); }, 2});
        return *engine;
    }

    // Lets the held photo go and waits for the scan to end.
    bool finishScan()
    {
        if (!QTest::qWaitFor([&] { return library->heldCount() > 0; }))
            return false;
        library->releaseOldestHeld();
        return QTest::qWaitFor([&] { return !engine->isScanning(); });
    }

    std::shared_ptr<FakePhotoLibrary> library = std::make_shared<FakePhotoLibrary>();
    std::shared_ptr<FakePresenter> presenter = std::make_shared<FakePresenter>();
};
