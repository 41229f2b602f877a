/*
 * Drives the export and delete flows of SimilarFacesActions with a real view model and fakes for
 * the folder chooser, the alerts and the desktop. The fixture ends its setup with three results
 * ticked. Each test sets the fakes' answers before it starts a flow, waits for it with finish(),
 * then checks the requests the fakes recorded and the results left in the model. Those request
 * lists grow through a whole test, so the expected counts are running totals.
 */
#include "engine/FakeFolderChooser.h"
#include "platform/bookmarks/FolderBookmark.h"
#include "services/records/PhotoIdentifier.h"
#include "similar/SimilarFacesActions.h"
#include "similar_model/SimilarFixture.h"
#include "ui/FakePresenter.h"

#include <QDir>
#include <QFileInfo>

namespace {

using Model = SimilarFacesViewModel;

// A finished search over three photos, all ticked, and the flows over fakes.
class SimilarActions : public SimilarFixture {
protected:
    void SetUp() override
    {
        SimilarFixture::SetUp();
        // The similarities belong to the photos in this order; the deletion test relies on
        // photos[1] being the weakest, at 0.85.
        photos = storeLibrary({0.9, 0.85, 0.95});
        startModel();
        ASSERT_TRUE(finish(model->search(queryPath)));
        model->selectAll();
        actions = std::make_unique<SimilarFacesActions>(*model, *settings, presenter, folders);
    }
    void TearDown() override
    {
        // The actions were built on the model and settings of the base fixture, so they go before
        // the base tears those down.
        actions.reset();
        SimilarFixture::TearDown();
    }

    QStringList photos;
    FakePresenter presenter;
    FakeFolderChooser folders;
    std::unique_ptr<SimilarFacesActions> actions;
};

} // namespace

TEST_F(SimilarActions, ExportAsksForAFolderOnlyWithoutAUsableDefault)
{
    // Cancelled: nothing is exported and nothing is said.
    folders.answers = {std::nullopt};
    ASSERT_TRUE(finish(actions->exportSelected()));
    ASSERT_EQ(folders.requests.size(), 1);
    EXPECT_EQ(folders.requests[0].prompt, QStringLiteral("Export Here"));
    EXPECT_EQ(folders.requests[0].message, QStringLiteral("Choose a folder to export the selected photos into. "
                                                          "Set a default in Settings to skip this next time."));
    EXPECT_TRUE(folders.requests[0].canCreateFolders);
    EXPECT_TRUE(presenter.requests.isEmpty());

    const QString chosen = makeFolder(QStringLiteral("chosen"));
    folders.answers = {chosen};
    ASSERT_TRUE(finish(actions->exportSelected()));
    ASSERT_EQ(presenter.requests.size(), 1);
    // The export goes into a new folder inside the chosen one. Using value(0) gives an empty name
    // when there is none, so the checks fail instead of indexing an empty list.
    const QString folderName = QDir(chosen).entryList(QDir::Dirs | QDir::NoDotAndDotDot).value(0);
    EXPECT_TRUE(folderName.startsWith(QStringLiteral("Ann - ")));
    EXPECT_EQ(presenter.requests[0].title, QStringLiteral("Export"));
    EXPECT_EQ(presenter.requests[0].message, QStringLiteral("Exported 3 photo(s) to \"%1\".").arg(folderName));

    // A default folder that resolves is used without asking; one that is gone is not.
    const QString fallback = makeFolder(QStringLiteral("default"));
    settings->setData(QStringLiteral("defaultExportLocationBookmark"), *FolderBookmark::create(fallback));
    ASSERT_TRUE(finish(actions->exportSelected()));
    // Still two requests, so the default was used without asking. After its folder is removed the
    // bookmark no longer resolves, and the next export raises the count to three.
    EXPECT_EQ(folders.requests.size(), 2);
    EXPECT_EQ(QDir(fallback).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
    ASSERT_TRUE(QDir(fallback).removeRecursively());
    ASSERT_TRUE(finish(actions->exportSelected()));
    EXPECT_EQ(folders.requests.size(), 3);

    // Nothing ticked: no export is offered at all.
    model->setSelectedForExport({});
    EXPECT_FALSE(actions->canExport());
    ASSERT_TRUE(finish(actions->exportSelected()));
    EXPECT_EQ(folders.requests.size(), 3);
}

TEST_F(SimilarActions, DeleteConfirmsTheShownTicksAndReportsOnlyFailures)
{
    // A tick hidden by the threshold is not part of the deletion.
    model->setSimilarityThreshold(0.88);
    // The answer is the index of a button, so returning cancelButton cancels whatever the order of
    // the buttons.
    presenter.answer = [](const AlertRequest& request) { return request.cancelButton; };
    ASSERT_TRUE(finish(actions->deleteSelected()));
    ASSERT_EQ(presenter.requests.size(), 1);
    const AlertRequest& confirmation = presenter.requests[0];
    EXPECT_EQ(confirmation.title, QStringLiteral("Delete 2 photo(s)?"));
    EXPECT_EQ(confirmation.buttons, QStringList({"Move to Trash", "Cancel"}));
    EXPECT_EQ(confirmation.destructiveButton, 0);
    // The button chosen by default must not be the one that deletes.
    EXPECT_NE(confirmation.defaultButton, confirmation.destructiveButton);
    EXPECT_TRUE(desktop->trashRequests.isEmpty());
    EXPECT_EQ(model->allResults().size(), 3);

    // The fake desktop works with paths, so the photo's identifier is first reduced to its path
    // part.
    desktop->failingTrashPaths.insert(PhotoIdentifier::rest(photos[2]));
    presenter.answer = [](const AlertRequest&) { return 0; };
    ASSERT_TRUE(finish(actions->deleteSelected()));
    // The total of three is the cancelled confirmation, the second confirmation and the report of
    // the failure.
    ASSERT_EQ(presenter.requests.size(), 3);
    EXPECT_EQ(presenter.requests[2].title, QStringLiteral("Delete"));
    EXPECT_EQ(presenter.requests[2].message,
              QStringLiteral("Deleted 1 photo(s). 1 photo(s) couldn't be removed and were kept: the system reported an "
                             "error."));
    const QStringList left = idsOf(model->allResults());
    // photos[1] stays because it was hidden, photos[2] because moving it to the trash failed. Sets
    // are compared, so the order of the results does not matter.
    EXPECT_EQ(QSet<QString>(left.begin(), left.end()), QSet<QString>({photos[1], photos[2]}));

    // Everything deleted: the tiles go and nothing is said.
    desktop->failingTrashPaths.clear();
    ASSERT_TRUE(finish(actions->deleteSelected()));
    // Only one more request, the confirmation. The kept photo was still ticked, so this deletion
    // picked it up without a new selection.
    EXPECT_EQ(presenter.requests.size(), 4);
    EXPECT_EQ(idsOf(model->allResults()), QStringList({photos[1]}));
}
