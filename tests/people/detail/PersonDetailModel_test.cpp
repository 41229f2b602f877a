/*
 * Drives a PersonDetailModel against a running engine with one person on three real files,
 * checking that deletes and renames show in the model's list, in the engine and on disk. The model
 * asks through a fake presenter, whose recorded requests show what the user would have read, and
 * trashing goes through a fake desktop that can be told to fail on a path. Delete requests are
 * coroutines, so the tests finish them with QCoro::waitFor before looking at the results.
 */
#include "people/PersonDetailModel.h"

#include "engine/EngineFixture.h"
#include "people/PeopleTexts.h"
#include "platform/FakeDesktopIntegration.h"
#include "ui/FakePresenter.h"

#include <QCoroTask>
#include <QFile>
#include <QSignalSpy>

namespace {
using Engine = FullLibraryScanViewModel;
}

// Ann on three files of folder "p".
class PersonDetailModelTest : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        for (const char* name : {"a", "b", "c"})
            files << makeFile(QStringLiteral("p/%1.jpg").arg(QLatin1String(name)));
        storeSources({folderSource(dir.filePath(QStringLiteral("p")))});
        LibraryScanData data;
        for (const QString& file : files)
            addPhoto(data, fileId(file), QStringLiteral("p"));
        ann = addPerson(data, QStringLiteral("Ann"), fileId(files[0]));
        for (const QString& file : files)
            addFace(data, ann, fileId(file));
        storeScanData(data);
        // The fake desktop has to be put in before start, which takes the collaborators. The
        // fixture keeps its own shared pointer, so tests can set failures and read the trash
        // requests later.
        Engine::Collaborators with = collaborators();
        with.desktop = desktop;
        start(with);
        model = std::make_unique<PersonDetailModel>(*engine, presenter, ann, engine->photoIdentifiers(ann.id));
    }

    void TearDown() override
    {
        // The model was built on a reference to the engine, so it goes before the base tear-down.
        model.reset();
        EngineFixture::TearDown();
    }

    void confirmAll() { presenter.answer = [](const AlertRequest& r) { return r.destructiveButton; }; }

    std::shared_ptr<FakeDesktopIntegration> desktop = std::make_shared<FakeDesktopIntegration>();
    FakePresenter presenter;
    QStringList files;
    PersonRecord ann;
    std::unique_ptr<PersonDetailModel> model;
};

TEST_F(PersonDetailModelTest, ConfirmedDeletionDropsThePhotoAndCancelKeepsIt)
{
    // No answer is set yet, and the presenter's own reply counts as a cancel.
    QCoro::waitFor(model->requestDelete(fileId(files[1])));
    ASSERT_EQ(presenter.requests.size(), 1);
    const AlertRequest& confirm = presenter.requests[0];
    EXPECT_EQ(confirm.title, "Delete this photo?");
    EXPECT_EQ(confirm.buttons, (QStringList{"Cancel", "Delete"}));
    EXPECT_EQ(confirm.buttons.value(confirm.defaultButton), "Cancel");
    EXPECT_EQ(model->visibleIdentifiers().size(), 3);
    EXPECT_TRUE(desktop->trashRequests.isEmpty());

    confirmAll();
    QCoro::waitFor(model->requestDelete(fileId(files[1])));
    EXPECT_EQ(model->visibleIdentifiers(), (QStringList{fileId(files[0]), fileId(files[2])}));
    EXPECT_FALSE(QFile::exists(files[1]));
    EXPECT_FALSE(engine->isDeleteInFlight());
    EXPECT_FALSE(model->isDeleting());
}

TEST_F(PersonDetailModelTest, FailedDeletionKeepsThePhotoAndReportsTheEnginesReason)
{
    desktop->failingTrashPaths.insert(files[0]);
    confirmAll();
    QCoro::waitFor(model->requestDelete(fileId(files[0])));
    EXPECT_EQ(model->visibleIdentifiers().size(), 3);
    // Request 0 is the confirmation, request 1 the failure alert.
    ASSERT_EQ(presenter.requests.size(), 2);
    EXPECT_EQ(presenter.requests[1].title, "Couldn't Delete Photo");
    EXPECT_EQ(presenter.requests[1].message, engine->statusText());
    EXPECT_TRUE(presenter.requests[1].message.startsWith("Couldn't move to Trash: "));
    EXPECT_FALSE(engine->isDeleteInFlight());
}

TEST_F(PersonDetailModelTest, DeletionFinishingAfterTheSheetIsGoneReleasesTheSlot)
{
    confirmAll();
    // Another deletion holds the slot, so this one waits; the sheet closes meanwhile.
    auto holding = engine->acquireDeleteSlot();
    std::optional<Engine::DeleteSlot> held(QCoro::waitFor(holding));
    // The order matters: the coroutine starts and waits for the taken slot, the model dies, and
    // then the slot comes free. What runs after that must not touch the model, yet still has to
    // delete the file and release the slot.
    QCoro::Task<> deleting = model->requestDelete(fileId(files[2]));
    model.reset();
    held.reset();
    QCoro::waitFor(deleting);
    EXPECT_FALSE(QFile::exists(files[2]));
    EXPECT_FALSE(engine->isDeleteInFlight());
}

TEST_F(PersonDetailModelTest, RenamedPhotosStayInPlaceAndRenameChangesTheHeaderName)
{
    QSignalSpy changed(model.get(), &PersonDetailModel::changed);
    const auto renamed = engine->renamePhoto(fileId(files[1]), QStringLiteral("b2.jpg"));
    ASSERT_TRUE(std::holds_alternative<QString>(renamed));
    const QString newId = std::get<QString>(renamed);
    // The new identifier takes the middle position of the old one instead of moving to the end.
    EXPECT_EQ(model->visibleIdentifiers(), (QStringList{fileId(files[0]), newId, fileId(files[2])}));
    EXPECT_GE(changed.count(), 1);

    model->rename(QStringLiteral("Annie"));
    EXPECT_EQ(model->displayName(), "Annie");
    EXPECT_EQ(engine->people().value(0).name, "Annie");
}
