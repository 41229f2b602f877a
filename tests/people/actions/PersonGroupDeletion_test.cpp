/*
 * Checks the deletion of a person's group from the question to the result, with a real engine and
 * fakes for the alert and the trash. The presenter's answer callback runs while the alert counts
 * as open, so a test can pick a button there and also change the people behind the alert. run()
 * waits for the whole flow and returns a text when there is something to report. The tests then
 * compare the engine's people, the files on disk and the requests recorded by the fakes.
 */
#include "people/PersonGroupDeletion.h"

#include "engine/EngineFixture.h"
#include "people/PeopleTexts.h"
#include "platform/FakeDesktopIntegration.h"
#include "ui/FakePresenter.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>

#include <algorithm>

namespace {
using Engine = FullLibraryScanViewModel;
using Deletion = PersonGroupDeletion;
} // namespace

// Folder "p" with photos f1 to f3 of Ann; Bo is on f3 and f4.
class PersonGroupDeletionTest : public EngineFixture {
protected:
    // Appends to `files`, so a test that calls this again must clear the list first, or the old
    // paths would be added to the new scan data as well. f3 belongs to both people, which makes it
    // the one shared photo.
    Engine& startWithPeople()
    {
        for (const char* name : {"f1", "f2", "f3", "f4"})
            files << makeFile(QStringLiteral("p/%1.jpg").arg(QLatin1String(name)));
        storeSources({folderSource(dir.filePath(QStringLiteral("p")))});
        LibraryScanData data;
        for (const QString& file : files)
            addPhoto(data, fileId(file), QStringLiteral("p"));
        ann = addPerson(data, QStringLiteral("Ann"), fileId(files[0]));
        bo = addPerson(data, QStringLiteral("Bo"), fileId(files[2]));
        for (const QString& file : files.mid(0, 3))
            addFace(data, ann, fileId(file));
        addFace(data, bo, fileId(files[2]));
        addFace(data, bo, fileId(files[3]));
        storeScanData(data);
        Engine::Collaborators with = collaborators();
        // Hands the engine the fixture's own fake, so the test can make paths fail and read what
        // was trashed.
        with.desktop = desktop;
        return start(with);
    }

    // Compares ids, since the records in `ann` and `bo` are copies from the setup and do not
    // follow later changes in the engine.
    bool hasPerson(const QUuid& id) const
    {
        return std::any_of(engine->people().cbegin(), engine->people().cend(),
                           [&](const PersonRecord& p) { return p.id == id; });
    }

    // Blocks until the flow has ended. An empty result means there is nothing to tell the user,
    // which covers both success and cancelling.
    std::optional<QString> run(const PersonRecord& person)
    {
        return QCoro::waitFor(Deletion::run(engine.get(), presenter, person));
    }

    std::shared_ptr<FakeDesktopIntegration> desktop = std::make_shared<FakeDesktopIntegration>();
    FakePresenter presenter;
    QStringList files;
    PersonRecord ann;
    PersonRecord bo;
};

TEST_F(PersonGroupDeletionTest, AlertCountsPhotosAndSharedPhotosAndDefaultsToCancel)
{
    Engine& e = startWithPeople();
    const AlertRequest alert = Deletion::alert(Deletion::count(e, ann));
    EXPECT_EQ(alert.title, "Delete \"Ann\"?");
    // Ann is on f1, f2 and f3, and f3 is shared with Bo: 3 photos, 1 shared.
    EXPECT_EQ(alert.message, PeopleTexts::groupDeleteMessage(3, 1));
    EXPECT_EQ(alert.buttons, (QStringList{"Remove Group Only", "Move 3 Photo(s) to Trash", "Cancel"}));
    EXPECT_EQ(alert.buttons.value(alert.defaultButton), "Cancel");
    EXPECT_EQ(alert.buttons.value(alert.cancelButton), "Cancel");
    // Index 1 is the button that moves photos to the Trash; removing just the group is not marked
    // as destructive.
    EXPECT_EQ(alert.destructiveButton, 1);
    EXPECT_EQ(Deletion::count(e, bo).sharedCount, 1);
}

TEST_F(PersonGroupDeletionTest, AnswersActAsChosen)
{
    const struct {
        Deletion::Answer answer;
        bool annStays;
        int filesLeft;
    } cases[] = {
        {Deletion::cancel, true, 4},
        {Deletion::removeGroupOnly, false, 4},
        {Deletion::moveToTrash, false, 1},
    };
    for (const auto& c : cases) {
        // Each round starts again from four fresh files, because the round before may have trashed
        // some of them.
        files.clear();
        desktop->trashed.clear();
        QDir(dir.filePath("p")).removeRecursively();
        startWithPeople();
        // The answer's enum value is used as the button index, so the order of Answer has to match
        // the order of the alert's buttons.
        presenter.answer = [&](const AlertRequest&) { return int(c.answer); };
        EXPECT_EQ(run(ann), std::nullopt);
        EXPECT_EQ(hasPerson(ann.id), c.annStays) << c.answer;
        EXPECT_TRUE(hasPerson(bo.id)) << c.answer;
        EXPECT_EQ(std::count_if(files.cbegin(), files.cend(), [](const QString& f) { return QFile::exists(f); }),
                  c.filesLeft)
            << c.answer;
    }
}

TEST_F(PersonGroupDeletionTest, FailedPhotosAreReportedAndThePersonKept)
{
    startWithPeople();
    // `files` holds plain paths, as the fake expects. With f2 failing, f1 and f3 are deleted: 2
    // removed, 1 kept.
    desktop->failingTrashPaths.insert(files[1]);
    presenter.answer = [](const AlertRequest&) { return int(Deletion::moveToTrash); };
    EXPECT_EQ(run(ann), QStringLiteral("Deleted 2 photo(s). 1 photo(s) couldn't be removed and were kept: the system "
                                       "reported an error. The group was kept with the remaining photos."));
    EXPECT_TRUE(hasPerson(ann.id));
    EXPECT_EQ(engine->photoIdentifiers(ann.id), QStringList{fileId(files[1])});
}

TEST_F(PersonGroupDeletionTest, PhotosChangedWhileAskingAreCountedAgainBeforeAnythingIsDeleted)
{
    startWithPeople();
    presenter.answer = [&](const AlertRequest&) {
        // While the first alert is open Bo turns out to be Ann, which gives her f4 as well.
        if (presenter.requests.size() == 1) {
            // The first person is merged into the second. Ann then has f1 to f4, with f3 counted
            // once, and shares none of them: 4 and 0 in the second alert.
            engine->mergePerson(bo, ann);
            return int(Deletion::moveToTrash);
        }
        return int(Deletion::cancel);
    };
    // The user agreed to 3 photos, so the changed count has to lead to a new question instead of a
    // deletion. Cancelling that one leaves everything in place.
    EXPECT_EQ(run(ann), std::nullopt);
    ASSERT_EQ(presenter.requests.size(), 2);
    EXPECT_EQ(presenter.requests[0].buttons.value(1), "Move 3 Photo(s) to Trash");
    EXPECT_EQ(presenter.requests[1].buttons.value(1), "Move 4 Photo(s) to Trash");
    EXPECT_EQ(presenter.requests[1].message, PeopleTexts::groupDeleteMessage(4, 0));
    EXPECT_TRUE(desktop->trashRequests.isEmpty());
    EXPECT_TRUE(hasPerson(ann.id));
}

TEST_F(PersonGroupDeletionTest, PersonGoneWhileAskingIsLeftAlone)
{
    for (Deletion::Answer answer : {Deletion::removeGroupOnly, Deletion::moveToTrash}) {
        files.clear();
        QDir(dir.filePath("p")).removeRecursively();
        startWithPeople();
        // The fakes outlive a round, so their records are cleared for the counts below to cover
        // one round each.
        presenter.requests.clear();
        desktop->trashRequests.clear();
        presenter.answer = [&](const AlertRequest&) {
            // Ann disappears before her alert is answered. Whichever button is chosen, there must
            // be no second alert, no trash request and no message.
            engine->mergePerson(ann, bo);
            return int(answer);
        };
        EXPECT_EQ(run(ann), std::nullopt);
        EXPECT_EQ(presenter.requests.size(), 1);
        EXPECT_TRUE(desktop->trashRequests.isEmpty());
        // Bo now holds Ann's faces and keeps them.
        EXPECT_EQ(engine->photoIdentifiers(bo.id).size(), 4);
    }
}
