/*
 * Runs whole searches through a SimilarFacesViewModel and checks what it publishes: status texts,
 * results, ticks and the matched person. Each test stores photos with chosen similarities before
 * it starts the model, then hands the task from m.search() to finish() to wait for its end. Tests
 * that interfere midway set a gate before searching, wait until a counter shows that work is
 * parked behind it, act, and then open the gate. With passBeforeGate at 1 the query's own face
 * gets through, so a started count of 1 + n means that n library photos are being held.
 */
#include "similar_model/SimilarFixture.h"

#include "engine/ScanAnalyzer.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <sys/stat.h>

#include <functional>

namespace {

using Model = SimilarFacesViewModel;

// Every status text the model publishes, in order.
QStringList* recordStatus(Model& model)
{
    // The list lives exactly as long as the model: its destroyed signal deletes it, so the
    // returned pointer must not be read after the model is gone. Texts published before this call
    // are not in it.
    auto* texts = new QStringList;
    QObject::connect(&model, &Model::statusTextChanged, &model, [texts, &model] { texts->append(model.statusText()); });
    QObject::connect(&model, &QObject::destroyed, [texts] { delete texts; });
    return texts;
}

class SimilarSearch : public SimilarFixture {};

// Gives the scan an empty analysis for whatever image it is handed, so a scan can run to its end
// without adding faces to the stored people.
class NoFacesAnalyzer final : public ScanAnalyzer {
public:
    ImageAnalysis analyze(const QImage&, const CancellationToken&) const override { return {}; }
};

} // namespace

TEST_F(SimilarSearch, FindsThePersonAndScoresEveryPhotoWithItsStoredBoxes)
{
    const QStringList photos = storeLibrary({0.9, 0.5, 0.95});
    Model& m = startModel();
    // Recording starts before search(), so the list also holds the first text, which the exact
    // comparison below expects.
    const QStringList* texts = recordStatus(m);
    ASSERT_TRUE(finish(m.search(queryPath)));

    EXPECT_EQ(*texts, QStringList({"Analyzing photo...", "Comparing against 3 photo(s) of Ann...",
                                   "3 photo(s) of Ann found."}));
    EXPECT_FALSE(m.isSearching());
    EXPECT_EQ(m.matchedPersonName(), QStringLiteral("Ann"));
    EXPECT_EQ(m.queryImagePath(), queryPath);
    ASSERT_FALSE(m.queryThumbnail().isNull());
    // The preview is bounded by its longer side, whatever the orientation of the query image.
    EXPECT_LE(std::max(m.queryThumbnail().width(), m.queryThumbnail().height()), 200);
    ASSERT_EQ(m.allResults().size(), 3);
    const QHash<QString, double> expected{{photos[0], 0.9}, {photos[1], 0.5}, {photos[2], 0.95}};
    // allResults() is checked by id because its order is not part of this test; unlike results(),
    // it still holds the 0.5 photo.
    for (const auto& result : m.allResults()) {
        ASSERT_TRUE(expected.contains(result.id)) << result.id.toStdString();
        EXPECT_NEAR(result.similarity, expected[result.id], 1e-6);
    }
    // Best first, the 0.5 photo below the stored default of 0.8.
    EXPECT_EQ(idsOf(m.results()), QStringList({photos[2], photos[0]}));
    // Only the query was run through detection: every candidate face had a box.
    EXPECT_EQ(analyzer->detections, 1);
}

TEST_F(SimilarSearch, EveryFailureEndsTheSearchWithItsText)
{
    storeLibrary({0.9});
    Model& m = startModel();
    const QString openFailed = QStringLiteral("Couldn't open that image.");
    const QString noFace = QStringLiteral("No face found in that photo.");
    const QString noAnalysis = QStringLiteral("Couldn't analyze the face in that photo.");

    // This also provides the bad folder that mkfifo needs below, since mkfifo creates no parent
    // directories.
    const QString folder = makeFolder(QStringLiteral("bad/folder.png"));
    // Opening a pipe for reading normally blocks until a writer appears, and none ever does here.
    // The case therefore also shows that the search ends without waiting on such a path.
    const QString fifo = dir.filePath(QStringLiteral("bad/pipe.png"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const auto fileWith = [&](const QString& name, const QByteArray& bytes) {
        const QString path = makeFile(QStringLiteral("bad/") + name);
        // WriteOnly truncates whatever makeFile() left in the file, and the destructor closes it
        // on return, so the bytes are on disk before a search reads them.
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    };
    QFile query(queryPath);
    ASSERT_TRUE(query.open(QIODevice::ReadOnly));
    const QByteArray png = query.readAll();
    // A bitmap header that claims 100000 x 100000 pixels.
    QByteArray huge("BM");
    huge += QByteArray::fromHex("36000000000000003600000028000000a0860100a086010001002000000000000000000000000000"
                                "0000000000000000000000");

    // One way to fail. The path is ready when the table is built, while arrange runs later, just
    // before its own search; it stays empty where the file alone causes the failure.
    struct Case {
        const char* name;
        QString path;
        std::function<void()> arrange;
        QString expected;
    };
    // The rows follow the stages of a search: opening the file, finding a face, computing its
    // embedding and matching a person. The last row turns the query vector from {1, 0} to {0, 1},
    // at a right angle to the usual one, so the embedding is valid but nobody is close enough.
    const std::vector<Case> cases = {
        {"missing file", dir.filePath(QStringLiteral("bad/none.png")), {}, openFailed},
        {"directory", folder, {}, openFailed},
        {"fifo", fifo, {}, openFailed},
        {"empty file", fileWith("empty.png", {}), {}, openFailed},
        {"text file", fileWith("notes.png", "not a picture\n"), {}, openFailed},
        {"truncated", fileWith("half.png", png.left(png.size() / 2)), {}, openFailed},
        {"oversized", fileWith("huge.bmp", huge), {}, openFailed},
        {"no face", queryPath, [&] { analyzer->faces.clear(); }, noFace},
        {"detection error", queryPath, [&] { analyzer->detectionFails = true; }, noFace},
        {"face outside the image", queryPath, [&] { analyzer->faces = {{QRectF(2, 2, 0.5, 0.5), QRectF(2, 2, 0.5, 0.5)}}; }, noAnalysis},
        {"embedding error", queryPath, [&] { analyzer->byColour.erase(queryColour); }, noAnalysis},
        {"embedding not finite", queryPath, [&] { analyzer->byColour[queryColour] = {NAN, 1.0f}; }, noAnalysis},
        {"nobody similar", queryPath, [&] { analyzer->byColour[queryColour] = {0.0f, 1.0f}; },
         QStringLiteral("No matching person found in your library yet. Try scanning more photos first.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All rows share one model and one analyzer, so the working state is restored first.
        // Without this, the faces cleared by the "no face" row would make the later rows end with
        // that text too.
        analyzer->faces = {{storedBox, storedBox}};
        analyzer->detectionFails = false;
        analyzer->byColour[queryColour] = {1.0f, 0.0f};
        // Calling an empty std::function throws, and the file rows have none to call.
        if (c.arrange)
            c.arrange();
        ASSERT_TRUE(finish(m.search(c.path)));
        EXPECT_EQ(m.statusText(), c.expected);
        EXPECT_FALSE(m.isSearching());
        // These checks run on the same model after earlier failures, so they also show that one
        // failed search leaves nothing behind that blocks or colours the next.
        EXPECT_FALSE(m.matchedPersonName().has_value());
        EXPECT_TRUE(m.allResults().isEmpty());
        EXPECT_EQ(m.queryImagePath(), c.path);
        // The thumbnail is missing exactly when the image could not be opened. Once it has been
        // decoded, the preview stays even though the face or matching step fails.
        EXPECT_EQ(m.queryThumbnail().isNull(), c.expected == openFailed);
    }
}

TEST_F(SimilarSearch, AFailedModelLoadIsTriedAgainByTheNextSearch)
{
    storeLibrary({0.9});
    // Set before the search, because the model is loaded as part of searching and not when
    // startModel() returns.
    analyzerLoadFails = true;
    Model& m = startModel();
    ASSERT_TRUE(finish(m.search(queryPath)));
    EXPECT_EQ(m.statusText(), QStringLiteral("Couldn't load the face-matching model."));
    analyzerLoadFails = false;
    ASSERT_TRUE(finish(m.search(queryPath)));
    EXPECT_EQ(m.statusText(), QStringLiteral("1 photo(s) of Ann found."));
    ASSERT_TRUE(finish(m.search(queryPath)));
    // The failed attempt and the successful retry make two loads; the third search adds none.
    EXPECT_EQ(analyzerLoads, 2); // kept once loaded
}

// The parameter pairs a number of stored photos with the progress texts expected between the
// "Comparing" text and the final one.
class SearchProgress : public SimilarFixture, public ::testing::WithParamInterface<std::pair<int, QStringList>> {};

TEST_P(SearchProgress, ReportsEveryTenthComparedPhoto)
{
    const auto& [count, progress] = GetParam();
    // The parentheses matter: this asks for count copies of 0.9, whereas braces would be read as a
    // list of two elements.
    storeLibrary(std::vector<double>(size_t(count), 0.9));
    Model& m = startModel();
    const QStringList* texts = recordStatus(m);
    ASSERT_TRUE(finish(m.search(queryPath)));
    // The list is compared whole, so a missing, repeated or misplaced progress text fails the
    // test.
    const QStringList expected = QStringList{"Analyzing photo...", QStringLiteral("Comparing against %1 photo(s) of Ann...").arg(count)}
        + progress + QStringList{QStringLiteral("%1 photo(s) of Ann found.").arg(count)};
    EXPECT_EQ(*texts, expected);
}

// The counts sit around the step of ten: 9 never reaches it, 10 reports on its very last photo,
// and 25 reports at 10 and 20 but not again at 25.
INSTANTIATE_TEST_SUITE_P(
    Counts, SearchProgress,
    ::testing::Values(std::pair<int, QStringList>{9, {}},
                      std::pair<int, QStringList>{10, {"Compared 10 of 10 photo(s)..."}},
                      std::pair<int, QStringList>{25, {"Compared 10 of 25 photo(s)...", "Compared 20 of 25 photo(s)..."}}));

TEST_F(SimilarSearch, AtMostThreePhotosAreScoredAtOnceAndASecondDropIsIgnored)
{
    storeLibrary({0.9, 0.9, 0.9, 0.9, 0.9, 0.9});
    analyzer->gated = true;
    analyzer->passBeforeGate = 1; // the query's own face
    Model& m = startModel();
    auto first = m.search(queryPath);
    // One query embedding plus three held photos make 4. Six photos are stored, so three more are
    // waiting for a free place at this moment.
    ASSERT_TRUE(QTest::qWaitFor([&] { return analyzer->startedEmbeddings() == 4; }, 10000));

    // The spy is created after the first search has set its path, so a count of 0 means that the
    // second call changed nothing. That call has to finish while the gate is still shut, which
    // shows it does not queue behind the first.
    const QSignalSpy changes(&m, &Model::queryImagePathChanged);
    ASSERT_TRUE(finish(m.search(dir.filePath(QStringLiteral("p/photo-01.png")))));
    EXPECT_EQ(changes.count(), 0);
    EXPECT_TRUE(m.isSearching());
    EXPECT_EQ(m.queryImagePath(), queryPath);

    analyzer->open();
    ASSERT_TRUE(finish(std::move(first)));
    EXPECT_EQ(m.allResults().size(), 6);
    // The peak is read after all six photos are done, so it covers the later ones that took over
    // freed places as well.
    EXPECT_EQ(analyzer->mostAtOnce(), 3);
}

TEST_F(SimilarSearch, ASupersededSearchPublishesNothingAfterTheModelLoad)
{
    storeLibrary({0.9});
    // The gate has to exist before the search, which then stays in the model load until the
    // semaphore is released.
    loadGate = std::make_shared<QSemaphore>();
    Model& m = startModel();
    auto first = m.search(queryPath);
    // The load is counted when it begins, so 1 here means that it is under way and held, not
    // finished.
    ASSERT_TRUE(QTest::qWaitFor([&] { return analyzerLoads == 1; }, 10000));
    m.reset();
    EXPECT_FALSE(m.isSearching());
    EXPECT_FALSE(m.queryImagePath().has_value());

    // The next drop is accepted at once and shares the load still under way.
    auto second = m.search(queryPath);
    EXPECT_TRUE(m.isSearching());
    // Both searches have already published "Analyzing photo..." by now, so it is absent from the
    // list. Had the first search carried on after the load, its texts would appear beside those of
    // the second.
    const QStringList* texts = recordStatus(m);
    loadGate->release(2);
    ASSERT_TRUE(finish(std::move(first)));
    ASSERT_TRUE(finish(std::move(second)));
    EXPECT_EQ(*texts, QStringList({"Comparing against 1 photo(s) of Ann...", "1 photo(s) of Ann found."}));
    EXPECT_EQ(analyzerLoads, 1);
}

TEST_F(SimilarSearch, StartingOverDuringScoringStopsTheSearchSilently)
{
    storeLibrary({0.9, 0.9, 0.9, 0.9});
    analyzer->gated = true;
    analyzer->passBeforeGate = 1;
    Model& m = startModel();
    auto running = m.search(queryPath);
    // The query and three photos have started, which leaves the fourth photo waiting for a place
    // when the search is reset.
    ASSERT_TRUE(QTest::qWaitFor([&] { return analyzer->startedEmbeddings() == 4; }, 10000));
    m.reset();
    // The spies come after reset(), so its own changes are not counted and whatever they catch
    // would come from the abandoned search.
    const QSignalSpy status(&m, &Model::statusTextChanged);
    const QSignalSpy results(&m, &Model::allResultsChanged);
    const QSignalSpy searching(&m, &Model::isSearchingChanged);
    analyzer->open();
    ASSERT_TRUE(finish(std::move(running)));
    EXPECT_EQ(status.count() + results.count() + searching.count(), 0);
    EXPECT_EQ(m.statusText(), Model::initialStatusText);
    // The fourth photo was never started.
    EXPECT_EQ(analyzer->startedEmbeddings(), 4);
}

TEST_F(SimilarSearch, AModelDestroyedMidSearchLeavesTheSearchToEndQuietly)
{
    storeLibrary({0.9, 0.9});
    analyzer->gated = true;
    analyzer->passBeforeGate = 1;
    Model& m = startModel();
    auto running = m.search(queryPath);
    // With two stored photos the total is 1 + 2, so both are in the analyzer when the model goes
    // away.
    ASSERT_TRUE(QTest::qWaitFor([&] { return analyzer->startedEmbeddings() == 3; }, 10000));
    // This destroys the model through the fixture's pointer, unlike m.reset(), which only starts
    // over. The reference m is dangling from here on, while the task stays owned by the test and
    // must still complete.
    model.reset();
    analyzer->open();
    EXPECT_TRUE(finish(std::move(running)));
}

TEST_F(SimilarSearch, RenamesAndRemovalsDuringTheSearchReachItsResults)
{
    const QStringList photos = storeLibrary({0.9, 0.85, 0.95});
    analyzer->gated = true;
    analyzer->passBeforeGate = 1;
    Model& m = startModel();
    auto running = m.search(queryPath);
    ASSERT_TRUE(QTest::qWaitFor([&] { return analyzer->startedEmbeddings() == 4; }, 10000));

    // A successful rename yields the photo's new id. Results are expected under that id although
    // the search began with the old one.
    const auto renamed = engine->renamePhoto(photos[0], QStringLiteral("renamed.png"));
    ASSERT_TRUE(std::holds_alternative<QString>(renamed));
    engine->removeAssets({photos[1]});
    analyzer->open();
    ASSERT_TRUE(finish(std::move(running)));

    // Of 0.9, 0.85 and 0.95 the middle photo was removed, which leaves 0.95 first and then the
    // renamed 0.9.
    EXPECT_EQ(idsOf(m.results()), QStringList({photos[2], std::get<QString>(renamed)}));
    EXPECT_EQ(m.statusText(), QStringLiteral("2 photo(s) of Ann found."));
}

TEST_F(SimilarSearch, ResultsTicksAndHiddenResultsFollowRenamesAndDeletions)
{
    const QStringList photos = storeLibrary({0.9, 0.85, 0.95});
    Model& m = startModel();
    ASSERT_TRUE(finish(m.search(queryPath)));
    m.setSelectedForExport({photos[0], photos[1]});
    // The photo is ticked and hidden at once, so a single rename has to carry over its id in the
    // results, the ticks and the hidden set.
    m.setRemovedIdentifiers({photos[0]});

    const auto renamed = engine->renamePhoto(photos[0], QStringLiteral("renamed.png"));
    ASSERT_TRUE(std::holds_alternative<QString>(renamed));
    const QString newId = std::get<QString>(renamed);
    // The hidden photo is looked up in allResults(), which keeps hidden matches.
    EXPECT_TRUE(idsOf(m.allResults()).contains(newId));
    EXPECT_EQ(m.selectedForExport(), Model::IdentifierSet({newId, photos[1]}));
    EXPECT_EQ(m.removedIdentifiers(), Model::IdentifierSet({newId}));

    // A photo that leaves the scan data is no match any more.
    engine->removeAssets({photos[1]});
    // The removal may reach the model later, through the event loop, so the test waits for it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !idsOf(m.allResults()).contains(photos[1]); }, 5000));
    EXPECT_EQ(m.selectedForExport(), Model::IdentifierSet({newId}));
}

TEST_F(SimilarSearch, APhotoRemovedWhileAScanKeepsThePeopleUnchangedLeavesTheResults)
{
    const QStringList photos = storeLibrary({0.9, 0.85});
    // A scan held on a library image rebuilds no people until it ends.
    settings->setBool(QStringLiteral("Trelvane.photosLibraryEnabled"), true);
    library->add(QStringLiteral("new-item"));
    library->holdImageRequests = true;
    Model& m = startModel();
    ASSERT_TRUE(finish(m.search(queryPath)));
    ASSERT_EQ(m.allResults().size(), 2);
    m.setSelectedForExport({photos[0], photos[1]});
    // Set after the search has finished and before startScan(), so the scan takes this analyzer
    // while the results come from the fixture's own.
    engine->setScanEnvironment({[] { return std::make_shared<NoFacesAnalyzer>(); }, 1});
    auto scan = engine->startScan();
    ASSERT_TRUE(QTest::qWaitFor([&] { return library->heldCount() == 1; }, 5000));

    // Watching starts once the scan is held, so an empty spy shows that the photo left the results
    // without a peopleChanged signal to announce it.
    QSignalSpy peopleChanges(engine.get(), &FullLibraryScanViewModel::peopleChanged);
    engine->removeAssets({photos[1]});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !idsOf(m.allResults()).contains(photos[1]); }, 5000));
    EXPECT_EQ(m.selectedForExport(), Model::IdentifierSet({photos[0]}));
    EXPECT_TRUE(peopleChanges.isEmpty());

    // The held request is let go so that the scan can end before the fixture is torn down.
    library->releaseOldestHeld();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !engine->isScanning(); }, 10000));
}

TEST_F(SimilarSearch, ASecondSearchReusesFaceEmbeddingsUntilTheScanDataChanges)
{
    storeLibrary({0.9, 0.85});
    Model& m = startModel();
    ASSERT_TRUE(finish(m.search(queryPath)));
    // One embedding for the query and one for each of the two photos.
    EXPECT_EQ(analyzer->startedEmbeddings(), 3);
    ASSERT_TRUE(finish(m.search(queryPath)));
    EXPECT_EQ(analyzer->startedEmbeddings(), 4); // the query's face only
    EXPECT_EQ(m.allResults().size(), 2);

    // A rename alters no face, yet it counts as a change of the scan data: the next search
    // computes all three embeddings again, from 4 to 7.
    engine->renamePerson(ann.id, QStringLiteral("Anna"));
    ASSERT_TRUE(finish(m.search(queryPath)));
    EXPECT_EQ(analyzer->startedEmbeddings(), 7);
    EXPECT_EQ(m.statusText(), QStringLiteral("2 photo(s) of Anna found."));
}
