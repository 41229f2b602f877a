/*
 * Follows a finished search through what the user does with its results: filtering by threshold,
 * ticking, removing, exporting and deleting. Most tests store photos with chosen similarities, run
 * one search through searched() and then drive the model directly, without a screen. The export
 * and deletion tests hold a task halfway, by a pending copy or an occupied slot, to see the busy
 * flags and the refusal of a second run before letting the first one end.
 */
#include "similar_model/SimilarFixture.h"

#include "services/SlowPhotoLibrary.h"
#include "services/records/PhotoIdentifier.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <limits>

namespace {

using Model = SimilarFacesViewModel;

// A finished search over photos with these similarities to the query.
class SimilarResults : public SimilarFixture {
protected:
    // Stores the library before starting the model, and a test that needs its own photo library
    // must assign it before calling this. The checks are EXPECT because ASSERT cannot be used in a
    // function that returns a value. The count covers every photo, including those below the
    // threshold.
    Model& searched(const std::vector<double>& similarities)
    {
        photos = storeLibrary(similarities);
        Model& m = startModel();
        EXPECT_TRUE(finish(m.search(queryPath)));
        EXPECT_EQ(m.allResults().size(), qsizetype(similarities.size()));
        return m;
    }
    // Identifiers in the order of the given similarities: photos[i] has similarities[i].
    QStringList photos;
};

// A library that breaks while the test wants it to: asking it for an item throws.
class BreakingPhotoLibrary final : public FakePhotoLibrary {
public:
    QList<PhotoAsset> fetchAssets(const QStringList& localIdentifiers) override
    {
        if (broken)
            throw std::runtime_error("the library went away");
        return FakePhotoLibrary::fetchAssets(localIdentifiers);
    }
    // Off at first, so that a search can finish undisturbed before a test turns it on.
    bool broken = false;
};

} // namespace

TEST_F(SimilarResults, TheStoredThresholdIsReadOnceWithinTheSlidersRange)
{
    const QString key = QStringLiteral("defaultSimilarityThreshold");
    struct Case {
        const char* name;
        std::function<void(Settings&)> store;
        double expected;
    };
    // A finite number is limited to 0.3 to 0.98, so a stored 1 becomes 0.98. A value that is
    // absent, not finite or text gives the default 0.8; the text "0.5" is not converted.
    const std::vector<Case> cases = {
        {"absent", [&](Settings& s) { s.remove(key); }, 0.8},
        {"a number", [&](Settings& s) { s.setDouble(key, 0.55); }, 0.55},
        {"a whole number, above the range", [&](Settings& s) { s.setInt(key, 1); }, 0.98},
        {"huge", [&](Settings& s) { s.setDouble(key, 1e308); }, 0.98},
        {"below the range", [&](Settings& s) { s.setDouble(key, 0.1); }, 0.3},
        {"negative", [&](Settings& s) { s.setDouble(key, -1e308); }, 0.3},
        {"not finite", [&](Settings& s) { s.setDouble(key, std::numeric_limits<double>::quiet_NaN()); }, 0.8},
        {"infinite", [&](Settings& s) { s.setDouble(key, INFINITY); }, 0.8},
        {"text", [&](Settings& s) { s.setString(key, QStringLiteral("0.5")); }, 0.8},
    };
    for (const Case& c : cases) {
        c.store(*settings);
        EXPECT_EQ(Model::initialThreshold(*settings), c.expected) << c.name;
    }
    settings->setDouble(key, 0.6);
    storeLibrary({});
    Model& m = startModel();
    EXPECT_EQ(m.similarityThreshold(), 0.6);
    // Changing the setting under a running model has no effect on it, and a threshold that is not
    // a number is ignored, so 0.6 stands through both.
    settings->setDouble(key, 0.9);
    m.setSimilarityThreshold(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(m.similarityThreshold(), 0.6);
}

TEST_F(SimilarResults, TheThresholdFiltersInclusivelyAndEqualScoresKeepTheirFinishingOrder)
{
    Model& m = searched({0.9, 0.9, 0.95, 0.85});
    // Taken from the result rather than written as 0.9, because the computed similarity may differ
    // from 0.9 in its last digits and the test needs the exact boundary.
    const double exact = m.allResults()[0].similarity;
    m.setSimilarityThreshold(exact);
    QStringList shown = idsOf(m.results());
    EXPECT_TRUE(shown.contains(m.allResults()[0].id));
    // The next double above the score: the smallest possible step already hides the photo.
    m.setSimilarityThreshold(std::nextafter(exact, 2.0));
    EXPECT_FALSE(idsOf(m.results()).contains(m.allResults()[0].id));

    m.setSimilarityThreshold(0.8);
    shown = idsOf(m.results());
    ASSERT_EQ(shown.size(), 4);
    EXPECT_EQ(shown.first(), photos[2]);
    EXPECT_EQ(shown.last(), photos[3]);
    // The two equal scores appear in the order they sit in allResults.
    const QStringList all = idsOf(m.allResults());
    // Either of the two equal photos may come first, so the test compares their order in both
    // lists instead of expecting a fixed one.
    EXPECT_EQ(all.indexOf(photos[0]) < all.indexOf(photos[1]), shown.indexOf(photos[0]) < shown.indexOf(photos[1]));
    EXPECT_EQ(m.allResults().size(), 4); // filtering never touches the list itself
}

TEST_F(SimilarResults, SelectionFollowsWhatIsShown)
{
    Model& m = searched({0.9, 0.85, 0.95});
    m.toggleSelection(photos[1]);
    m.toggleSelection(photos[0]);
    // The second toggle takes the tick off again, leaving photos[1] alone.
    m.toggleSelection(photos[0]);
    EXPECT_EQ(m.selectedForExport(), Model::IdentifierSet({photos[1]}));

    // Ticked, then hidden by the threshold: still ticked, but not in the displayed order.
    m.toggleSelection(photos[2]);
    // Hides photos[1], which scored 0.85.
    m.setSimilarityThreshold(0.88);
    EXPECT_EQ(m.selectedIdentifiersInOrder(), QStringList({photos[2]}));
    EXPECT_TRUE(m.selectedForExport().contains(photos[1]));

    // Removed results stay out until the next search; Select All ticks exactly what shows.
    m.setRemovedIdentifiers({photos[0]});
    // Of 0.9, 0.85 and 0.95, the first is removed and the second lies under 0.88, so the third is
    // left.
    EXPECT_EQ(idsOf(m.results()), QStringList({photos[2]}));
    // Replaces the ticks rather than adding to them: photos[1], ticked but hidden, loses its tick.
    m.selectAll();
    EXPECT_EQ(m.selectedForExport(), Model::IdentifierSet({photos[2]}));

    m.reset();
    EXPECT_TRUE(m.allResults().isEmpty());
    EXPECT_TRUE(m.selectedForExport().isEmpty());
    EXPECT_TRUE(m.removedIdentifiers().isEmpty());
    EXPECT_FALSE(m.matchedPersonName().has_value());
    EXPECT_EQ(m.statusText(), Model::initialStatusText);
    // Starting over clears the search but keeps the threshold the user chose.
    EXPECT_EQ(m.similarityThreshold(), 0.88);
}

TEST_F(SimilarResults, ExportCopiesEveryTickIntoANewFolderNamedAfterThePerson)
{
    auto holding = std::make_shared<SlowPhotoLibrary>();
    holding->add(QStringLiteral("L1"));
    // Set before searched(), which starts the model.
    library = holding;
    Model& m = searched({0.9, 0.5, 0.95});
    const QString destination = makeFolder(QStringLiteral("exports"));
    // One tick hidden by the threshold, one photo whose file has gone, one library item
    // whose copy waits.
    m.setSelectedForExport({photos[0], photos[1], photos[2], QStringLiteral("photos:L1")});
    ASSERT_TRUE(QFile::remove(PhotoIdentifier::rest(photos[2])));
    QList<Model::ExportProgress> progress;
    QObject::connect(&m, &Model::exportProgressChanged, [&] { progress << m.exportProgress(); });

    // The task runs at once up to its first wait, so the flag is already set when the call
    // returns.
    auto first = m.exportSelected(destination);
    EXPECT_TRUE(m.isExporting());
    // A second export is refused, not queued. The outer optional says that the task ended, the
    // inner one that it produced no outcome.
    const auto refused = finish(m.exportSelected(destination));
    ASSERT_TRUE(refused->has_value());
    EXPECT_FALSE(refused->value().has_value());
    // The export cannot end until the held copy is finished by hand, so wait until it has been
    // asked for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return holding->pending != nullptr; }, 5000));
    holding->pending->finish();

    const auto outcome = finish(std::move(first));
    ASSERT_TRUE(outcome->has_value() && outcome->value().has_value());
    const Model::ExportOutcome result = *outcome->value();
    // photos[0], the hidden photos[1] and the library item are copied; photos[2] fails because its
    // file is gone.
    EXPECT_EQ(result.exported, 3);
    EXPECT_EQ(result.failed, 1);
    EXPECT_EQ(QFileInfo(result.folder).path(), destination);
    EXPECT_TRUE(QFileInfo(result.folder).fileName().startsWith(QStringLiteral("Ann - ")));
    EXPECT_EQ(QDir(result.folder).entryList(QDir::Files).size(), 3);
    EXPECT_FALSE(m.isExporting());
    EXPECT_EQ(progress.first(), (Model::ExportProgress{0, 4}));
    // The failed photo counts as done too, so progress still reaches 4 of 4.
    EXPECT_EQ(progress.last(), (Model::ExportProgress{4, 4}));

    // Without a matched person, and with nothing ticked, the empty folder is still made.
    m.reset();
    const auto empty = finish(m.exportSelected(destination));
    ASSERT_TRUE(empty->has_value() && empty->value().has_value());
    EXPECT_EQ(empty->value()->exported + empty->value()->failed, 0);
    EXPECT_TRUE(QFileInfo(empty->value()->folder).fileName().startsWith(QStringLiteral("Similar Faces - ")));
    EXPECT_TRUE(QFileInfo(empty->value()->folder).isDir());
}

TEST_F(SimilarResults, DeletedPhotosLeaveTheResultsAndTicksWhileFailuresStay)
{
    Model& m = searched({0.9, 0.85, 0.95});
    // The Trash refuses this one photo; the other two go through.
    desktop->failingTrashPaths.insert(PhotoIdentifier::rest(photos[1]));
    m.setSelectedForExport({photos[0], photos[1], photos[2]});

    // Another deletion holds the engine's slot, so this one waits.
    auto heldSlot = finish(engine->acquireDeleteSlot());
    auto first = m.deleteSelected(photos);
    EXPECT_TRUE(m.isDeleting());
    const auto refused = finish(m.deleteSelected(photos));
    ASSERT_TRUE(refused->has_value());
    // The refused call ends at once with zero counts, while the first is still waiting for the
    // slot.
    EXPECT_EQ(**refused, (Model::DeleteCounts{0, 0}));
    EXPECT_EQ(desktop->trashRequests.size(), 0);
    // Gives the slot back; until then the first deletion cannot go on.
    heldSlot->reset();

    const auto counts = finish(std::move(first));
    ASSERT_TRUE(counts->has_value());
    EXPECT_EQ((**counts).removed, 2);
    EXPECT_EQ((**counts).failed, 1);
    EXPECT_EQ(idsOf(m.allResults()), QStringList({photos[1]}));
    // The photo that could not be deleted keeps its tick as well as its place, so it can be tried
    // again.
    EXPECT_EQ(m.selectedForExport(), Model::IdentifierSet({photos[1]}));
    EXPECT_FALSE(m.isDeleting());
}

// Whatever an export or a deletion meets, it ends: the flags clear, the photos it could not
// handle count as failed, and the next one runs.
TEST_F(SimilarResults, ExportAndDeletionEndEvenWhenWhatTheyAwaitThrows)
{
    auto breaking = std::make_shared<BreakingPhotoLibrary>();
    breaking->add(QStringLiteral("L1"));
    library = breaking;
    Model& m = searched({0.9, 0.95});
    const QString destination = makeFolder(QStringLiteral("exports"));
    m.setSelectedForExport({photos[0], QStringLiteral("photos:L1")});
    // Switched on after the search, so that just the export meets the exception. photos[0] is a
    // plain file and still copies, giving 1 exported and 1 failed.
    breaking->broken = true;
    const auto exported = finish(m.exportSelected(destination));
    ASSERT_TRUE(exported->has_value() && exported->value().has_value());
    EXPECT_EQ(exported->value()->exported, 1);
    EXPECT_EQ(exported->value()->failed, 1);
    EXPECT_FALSE(m.isExporting());
    breaking->broken = false;
    // The ticks outlive the failed run: the same two are exported without being selected again.
    const auto again = finish(m.exportSelected(destination));
    ASSERT_TRUE(again->has_value() && again->value().has_value());
    EXPECT_EQ(again->value()->exported, 2);

    desktop->beforeTrash = [](const QString&) { throw std::runtime_error("the Trash went away"); };
    const auto failed = finish(m.deleteSelected({photos[0]}));
    ASSERT_TRUE(failed->has_value());
    EXPECT_EQ(**failed, (Model::DeleteCounts{0, 1}));
    EXPECT_FALSE(m.isDeleting());
    // An exception from the Trash must not drop the photo from the results.
    EXPECT_TRUE(m.allResults().size() == 2);
    // An empty function removes the hook, so the same photo can now be deleted.
    desktop->beforeTrash = {};
    const auto deleted = finish(m.deleteSelected({photos[0]}));
    ASSERT_TRUE(deleted->has_value());
    EXPECT_EQ(**deleted, (Model::DeleteCounts{1, 0}));
    EXPECT_EQ(idsOf(m.allResults()), QStringList({photos[1]}));
}
