/*
 * Checks that an image loaded asynchronously reaches a cell only while the cell still wants it. A
 * hand-driven source holds each request open as a suspended coroutine until the test finishes its
 * key, so the test decides the order of the answers. The source ignores cancellation on purpose of
 * the scenarios: a cancelled load still delivers, and the loader has to drop the result. The
 * images carry their key as text, which lets a test tell whose picture arrived. The last test runs
 * the real image service on a file.
 */
#include "platform/ImageFixtures.h"
#include "services/images/ImageSourceService.h"
#include "ui/widgets/CellImageLoader.h"
#include "ui/widgets/TileGridView.h"

#include <QCoroFuture>
#include <QHash>
#include <QPromise>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// An image source that answers only when the test says so, in any order. Each image names
// the key it was made for.
class SlowSource {
public:
    // Nothing is asked until the loader calls the returned function. It keeps a pointer to this
    // source, which must therefore outlive the loads.
    CellImageLoader::Request request(const QString& key)
    {
        return [this, key](CancellationToken cancellation) { return serve(key, cancellation); };
    }

    void finish(const QString& key)
    {
        // Only the text tag is looked at; the pixels are left unset.
        QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
        image.setText(QStringLiteral("key"), key);
        // Takes all requests waiting for the key at once, so one call answers repeated requests,
        // and a further call without a new request fails the assertion below.
        const auto promises = m_pending.take(key);
        ASSERT_FALSE(promises.isEmpty()) << key.toStdString();
        for (const auto& promise : promises) {
            promise->addResult(std::optional<QImage>(image));
            promise->finish();
        }
        // The loader's continuation runs right after this source returns.
        ASSERT_TRUE(QTest::qWaitFor([&] { return served.count(key) == asked.count(key); }, 5000));
    }

    // Filled when a request starts, while served is filled when it resumes. Both keep repeats, so
    // equal counts for a key mean none of its requests is still waiting.
    QStringList asked;
    QStringList served;
    // Holds the token of the latest request for each key.
    QHash<QString, CancellationToken> tokens;

private:
    // Both parameters are taken by value because the coroutine outlives the call that started it.
    QCoro::Task<std::optional<QImage>> serve(QString key, CancellationToken cancellation)
    {
        asked.append(key);
        tokens.insert(key, cancellation);
        // Shared because a QPromise cannot be copied. It must stay alive in the pending table,
        // since destroying an unfinished promise cancels its future.
        auto promise = std::make_shared<QPromise<std::optional<QImage>>>();
        promise->start();
        m_pending[key].append(promise);
        QFuture<std::optional<QImage>> future = promise->future();
        // Suspends here until finish supplies the image.
        std::optional<QImage> image = co_await future;
        served.append(key);
        co_return image;
    }

    QHash<QString, QList<std::shared_ptr<QPromise<std::optional<QImage>>>>> m_pending;
};

// A shown window with one child cell and its loader. The raw pointers are owned through the parent
// chain that starts at the window.
struct Cell {
    Cell()
    {
        window.resize(100, 100);
        widget = new QWidget(&window);
        loader = new CellImageLoader(widget);
        window.show();
    }
    // Logs each image handed over by its key, so the list shows both what was applied and how
    // often.
    void bind(SlowSource& source, const QString& key)
    {
        loader->load(key, source.request(key), [this](const std::optional<QImage>& image) {
            applied.append(image ? image->text(QStringLiteral("key")) : QStringLiteral("nothing"));
        });
    }
    QWidget window;
    QWidget* widget;
    CellImageLoader* loader;
    QStringList applied;
};

TEST(CellImageLoader, aLateImageNeverLandsOnACellThatMovedOn)
{
    SlowSource source;
    Cell cell;
    cell.bind(source, "A");
    cell.bind(source, "B");
    EXPECT_TRUE(source.tokens["A"].isCancelled());
    EXPECT_FALSE(source.tokens["B"].isCancelled());

    // The abandoned request answers last, when it could overwrite the right image.
    source.finish("B");
    source.finish("A");
    EXPECT_EQ(cell.applied, QStringList({"B"}));
    EXPECT_EQ(cell.loader->key(), "B");
    EXPECT_FALSE(cell.loader->isLoading());
}

TEST(CellImageLoader, rebindingToTheSameItemDoesNotAskAgain)
{
    SlowSource source;
    Cell cell;
    cell.bind(source, "A");
    cell.bind(source, "A");
    source.finish("A");
    // The first repeat came while the load was pending and this one comes after it was applied;
    // neither may ask again.
    cell.bind(source, "A");
    EXPECT_EQ(source.asked, QStringList({"A"}));
    EXPECT_EQ(cell.applied, QStringList({"A"}));
}

TEST(CellImageLoader, hidingTheCellCancelsButHidingItsWindowDoesNot)
{
    SlowSource source;
    Cell cell;
    cell.bind(source, "A");
    // Hiding a window leaves the child's own isHidden flag false, unlike hiding the child itself.
    cell.window.hide();
    EXPECT_FALSE(source.tokens["A"].isCancelled());
    cell.window.show();

    cell.widget->hide();
    EXPECT_TRUE(source.tokens["A"].isCancelled());
    // The cancelled request still delivers, and nothing may be applied.
    source.finish("A");
    EXPECT_TRUE(cell.applied.isEmpty());

    // Shown again for the same item, the cell asks afresh.
    cell.widget->show();
    cell.bind(source, "A");
    EXPECT_EQ(source.asked, QStringList({"A", "A"}));
    source.finish("A");
    EXPECT_EQ(cell.applied, QStringList({"A"}));
}

TEST(CellImageLoader, aCellDeletedWhileLoadingIsLeftAlone)
{
    SlowSource source;
    int applied = 0;
    {
        QWidget cell;
        auto* loader = new CellImageLoader(&cell);
        loader->load("A", source.request("A"), [&](const std::optional<QImage>&) { ++applied; });
    }
    // Leaving the block destroyed the cell together with its loader, while the request is still
    // waiting in the source.
    EXPECT_TRUE(source.tokens["A"].isCancelled());
    source.finish("A");
    EXPECT_EQ(applied, 0);
}

// Cells of a scrolling grid are rebound many times while their loads are pending; when the
// loads finish in reverse order, each cell still shows only its own item's image.
TEST(CellImageLoader, gridCellsShowOnlyTheirOwnItemsImages)
{
    SlowSource source;
    TileGridView view;
    view.resize(400, 300);
    view.setMinimumTileWidth(90);
    view.setSections({{"", 400}});
    view.setCellFactory([](QWidget* parent) {
        auto* cell = new QWidget(parent);
        new CellImageLoader(cell);
        return cell;
    });
    auto keyOf = [](TileIndex index) { return QString::number(index.item); };
    view.setCellBinder([&](QWidget* cell, TileIndex index) {
        // Clears the previous item's image, so a cell that never receives its own shows up as a
        // mismatch.
        cell->setProperty("image", QVariant());
        cell->findChild<CellImageLoader*>()->load(
            keyOf(index), source.request(keyOf(index)), [cell](const std::optional<QImage>& image) {
                cell->setProperty("image", image->text(QStringLiteral("key")));
            });
    });
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // Moves down by up to 1020 pixels and then back near the top, so that cells change items while
    // no load has finished.
    for (int step = 0; step < 6; ++step)
        view.verticalScrollBar()->setValue(view.verticalScrollBar()->value() + 170);
    view.verticalScrollBar()->setValue(85);

    QStringList pending = source.asked;
    std::reverse(pending.begin(), pending.end());
    // A tile scrolled away and back is asked for twice, but finish answers all requests of a key
    // together, so each key may be finished only once.
    pending.removeDuplicates();
    for (const QString& key : pending)
        source.finish(key);
    // Without visible tiles the loop below would check nothing.
    ASSERT_FALSE(view.visibleItems().isEmpty());
    for (const TileIndex& index : view.visibleItems())
        EXPECT_EQ(view.cellFor(index)->property("image").toString(), keyOf(index));
}

TEST(CellImageLoader, photoRequestsLoadThroughTheImageService)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("photo.png");
    ASSERT_TRUE(ImageFixtures::write(path, ImageFixtures::pattern(QSize(200, 100))));
    const ImageSourceService service;
    QWidget cell;
    CellImageLoader loader(&cell);
    std::optional<QImage> shown;
    bool done = false;
    loader.load("photo", CellImageLoader::photo(service, "file:" + path, QSizeF(64, 64)),
                [&](const std::optional<QImage>& image) {
                    shown = image;
                    done = true;
                });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 10000));
    ASSERT_TRUE(shown.has_value());
    // A 200x100 picture fitted into 64x64 keeps its proportions: the width becomes 64 and the
    // height 32.
    EXPECT_EQ(shown->size(), QSize(64, 32));
}

} // namespace
