#include "engine/FakeFolderChooser.h"
#include "similar/HeaderActionButton.h"
#include "similar/SimilarDropZone.h"
#include "similar/SimilarFaceTile.h"
#include "similar/SimilarFacesView.h"
#include "similar/SimilarQueryPanel.h"
#include "similar/SimilarResultsArea.h"
#include "services/records/PhotoIdentifier.h"
#include "similar_model/SimilarFixture.h"
#include "ui/FakePresenter.h"
#include "ui/theme/Palette.h"
#include "ui/widgets/TapArea.h"
#include "ui/widgets/TileGridView.h"
#include "ui/WheelTurn.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QToolTip>

namespace {

// The screen over a library of three photos, shown at the window's size.
class SimilarScreen : public SimilarFixture {
protected:
    void SetUp() override
    {
        SimilarFixture::SetUp();
        // Away from whole percentages, so float rounding cannot move a badge.
        photos = storeLibrary({0.905, 0.5, 0.955});
        startModel();
        view = std::make_unique<SimilarFacesView>(SimilarFacesView::Dependencies{
            *model, *engine, *settings, presenter, folders,
            [this]() -> QCoro::Task<std::optional<QString>> {
                ++chooserRequests;
                co_return chosenImage;
            },
            [this](const QString& identifier, const QStringList& siblings) { opened = {identifier, siblings}; }});
        view->resize(950, 600);
        view->show();
    }
    void TearDown() override
    {
        view.reset();
        SimilarFixture::TearDown();
    }

    void drop(const QList<QUrl>& urls)
    {
        QMimeData data;
        data.setUrls(urls);
        const QPointF at(view->dropZone()->rect().center());
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->dropZone(), &enter);
        QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->dropZone(), &dropped);
    }
    // Waits for the search to end, then lets the screen's one refresh run.
    bool searched()
    {
        if (!QTest::qWaitFor([&] { return !model->isSearching() && !view->showsDropZone(); }, 10000))
            return false;
        QCoreApplication::processEvents();
        return model->results().isEmpty() || view->resultsArea()->grid()->liveCellCount() > 0;
    }
    QList<SimilarFaceTile*> visibleTiles() const
    {
        QList<SimilarFaceTile*> tiles;
        for (const TileIndex& index : view->resultsArea()->grid()->visibleItems())
            tiles << static_cast<SimilarFaceTile*>(view->resultsArea()->grid()->cellFor(index));
        return tiles;
    }

    QStringList photos;
    FakePresenter presenter;
    FakeFolderChooser folders;
    std::unique_ptr<SimilarFacesView> view;
    int chooserRequests = 0;
    std::optional<QString> chosenImage;
    std::pair<QString, QStringList> opened;
};

class PaintCounter : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

} // namespace

TEST_F(SimilarScreen, ADroppedPhotoShowsItsPersonAndRankedTiles)
{
    EXPECT_TRUE(view->showsDropZone());
    EXPECT_TRUE(view->deleteButton()->isHidden());
    // Only the first of several files is searched; a web address is refused.
    drop({QUrl(QStringLiteral("https://example.com/x.jpg"))});
    EXPECT_FALSE(model->queryImagePath().has_value());
    drop({QUrl::fromLocalFile(queryPath), QUrl::fromLocalFile(dir.filePath(QStringLiteral("p/photo-00.png")))});
    EXPECT_EQ(model->queryImagePath(), queryPath);
    ASSERT_TRUE(searched());

    EXPECT_EQ(view->queryPanel()->summaryText(), QStringLiteral("Ann\n2 of 3 photo(s) shown"));
    EXPECT_EQ(view->queryPanel()->percentText(), QStringLiteral("80%"));
    EXPECT_TRUE(view->queryPanel()->thresholdBlock()->isEnabled());
    EXPECT_EQ(view->resultsArea()->countBadgeText(), QStringLiteral("2"));
    const QList<SimilarFaceTile*> tiles = visibleTiles();
    ASSERT_EQ(tiles.size(), 2);
    EXPECT_EQ(tiles[0]->identifier(), photos[2]);
    EXPECT_EQ(tiles[0]->rankText(), QStringLiteral("#1"));
    EXPECT_EQ(tiles[0]->badgeText(), QStringLiteral("95%"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return tiles[0]->hasImage(); }, 5000));

    // The badge opens the photo like the square; the sheet can step through what is shown.
    tiles[1]->infoControl()->click();
    EXPECT_EQ(opened.first, photos[0]);
    EXPECT_EQ(opened.second, QStringList({photos[2], photos[0]}));
}

TEST_F(SimilarScreen, TicksRemovalsAndTheThresholdWorkFromTheGrid)
{
    drop({QUrl::fromLocalFile(queryPath)});
    ASSERT_TRUE(searched());
    SimilarResultsArea* area = view->resultsArea();
    visibleTiles()[0]->checkBox()->click();
    EXPECT_EQ(model->selectedForExport(), SimilarFacesViewModel::IdentifierSet({photos[2]}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return area->selectionText() == QStringLiteral("1 selected"); }, 2000));
    EXPECT_TRUE(visibleTiles()[0]->isTicked());
    EXPECT_EQ(area->selectToggleText(), QStringLiteral("Select All"));
    EXPECT_FALSE(view->deleteButton()->isHidden());
    EXPECT_TRUE(view->exportButton()->hasGradientFill());

    area->selectToggle()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return area->selectToggleText() == QStringLiteral("Deselect All"); }, 2000));
    EXPECT_EQ(model->selectedForExport().size(), 2);

    // Removing a ticked tile unticks it and renumbers the rest.
    visibleTiles()[0]->removeControl()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return visibleTiles().size() == 1; }, 2000));
    EXPECT_EQ(area->selectionText(), QStringLiteral("1 selected"));
    EXPECT_EQ(visibleTiles()[0]->rankText(), QStringLiteral("#1"));
    EXPECT_EQ(visibleTiles()[0]->identifier(), photos[0]);

    // The slider's right end is 98 %: nothing reaches it, and the setting is not written.
    QSlider* slider = view->queryPanel()->slider();
    slider->setValue(slider->maximum());
    EXPECT_EQ(model->similarityThreshold(), 0.98);
    EXPECT_FALSE(settings->contains(QStringLiteral("defaultSimilarityThreshold")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->queryPanel()->percentText() == QStringLiteral("98%"); }, 2000));
    EXPECT_EQ(area->messageText(), QStringLiteral("No photos meet this similarity threshold — try lowering it."));
    EXPECT_TRUE(view->deleteButton()->isHidden());
    EXPECT_TRUE(view->exportButton()->isHidden());

    view->queryPanel()->startOver()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->showsDropZone(); }, 2000));
}

TEST_F(SimilarScreen, TheThresholdMovesByWholePercentsFromTheKeyboardAndWheel)
{
    drop({QUrl::fromLocalFile(queryPath)});
    ASSERT_TRUE(searched());
    QSlider* slider = view->queryPanel()->slider();
    QApplication::setActiveWindow(view.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    // Passing over the slider while scrolling moves nothing; once picked, it takes the wheel.
    view->setFocus();
    turnWheel(slider, 1);
    EXPECT_NEAR(model->similarityThreshold(), 0.80, 1e-9);
    slider->setFocus();
    ASSERT_TRUE(slider->hasFocus());
    struct Step {
        Qt::Key key;
        double threshold;
    };
    // From the 80 % default.
    const Step steps[] = {{Qt::Key_Right, 0.81}, {Qt::Key_PageUp, 0.86}, {Qt::Key_Left, 0.85}, {Qt::Key_PageDown, 0.80}};
    for (const Step& step : steps) {
        QTest::keyClick(slider, step.key);
        EXPECT_NEAR(model->similarityThreshold(), step.threshold, 1e-9) << step.key;
    }
    // One notch of the wheel is three single steps.
    turnWheel(slider, 1);
    EXPECT_NEAR(model->similarityThreshold(), 0.83, 1e-9);
}

TEST_F(SimilarScreen, AFailedSearchShowsItsTextAndDimsTheThreshold)
{
    analyzer->faces.clear();
    chosenImage = queryPath;
    view->dropZone()->click();
    EXPECT_EQ(chooserRequests, 1);
    ASSERT_TRUE(searched());
    EXPECT_EQ(view->queryPanel()->summaryText(), QStringLiteral("No face found in that photo."));
    EXPECT_FALSE(view->queryPanel()->thresholdBlock()->isEnabled());
    // The panel says why; the results card keeps its invitation.
    EXPECT_EQ(view->resultsArea()->messageText(), QStringLiteral("Results will appear here once you drop a photo."));
    EXPECT_TRUE(view->deleteButton()->isHidden());

    // Cancelling the chooser changes nothing.
    chosenImage.reset();
    view->queryPanel()->thumbnail()->click();
    EXPECT_EQ(chooserRequests, 2);
    EXPECT_EQ(model->statusText(), QStringLiteral("No face found in that photo."));
}

// A photo whose face matches nobody: the panel says so, the results card keeps its invitation.
TEST_F(SimilarScreen, AQueryThatMatchesNobodyKeepsTheResultsInvitation)
{
    analyzer->byColour[queryColour] = {0.0f, 1.0f};
    drop({QUrl::fromLocalFile(queryPath)});
    ASSERT_TRUE(searched());
    EXPECT_EQ(view->queryPanel()->summaryText(),
              QStringLiteral("No matching person found in your library yet. Try scanning more photos first."));
    EXPECT_EQ(view->resultsArea()->messageText(), QStringLiteral("Results will appear here once you drop a photo."));
}

TEST_F(SimilarScreen, TheExportBarIsPaintedByTheEventLoopNotWithinEachStep)
{
    drop({QUrl::fromLocalFile(queryPath)});
    ASSERT_TRUE(searched());
    view->resultsArea()->selectToggle()->click();
    ASSERT_EQ(model->selectedForExport().size(), 2);
    SimilarQueryPanel* panel = view->queryPanel();
    auto* bar = panel->exportBlock()->findChild<QProgressBar*>();
    ASSERT_NE(bar, nullptr);
    PaintCounter paints;
    bar->installEventFilter(&paints);

    // Each step shows itself at once, as the screen's own refresh does in a later turn. A bar
    // painted inside that call redraws the whole panel under its card's shadow, every step.
    int steps = 0;
    int paintedWithinSteps = 0;
    QObject::connect(model.get(), &SimilarFacesViewModel::exportProgressChanged, panel, [&] {
        ++steps;
        const int before = paints.count;
        panel->refresh(model->results().size(), model->allResults().size());
        EXPECT_EQ(bar->value(), model->exportProgress().done);
        paintedWithinSteps += paints.count - before;
        if (model->exportProgress().done == 1) {
            // Painted all the same, by the event loop once the step is over.
            const int painted = paints.count;
            EXPECT_TRUE(QTest::qWaitFor([&] { return paints.count > painted; }, 2000));
        }
    });
    QTemporaryDir destination;
    const auto outcome = QCoro::waitFor(model->exportSelected(destination.path()));
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->exported, 2);
    EXPECT_EQ(steps, 3); // 0, 1 and 2 of 2
    EXPECT_EQ(paintedWithinSteps, 0);
}

// The Similar Faces export, like the People one, leaves no empty folder behind.
TEST_F(SimilarScreen, AnExportThatCopiedNothingLeavesNoFolder)
{
    drop({QUrl::fromLocalFile(queryPath)});
    ASSERT_TRUE(searched());
    view->resultsArea()->selectToggle()->click();
    ASSERT_EQ(model->selectedForExport().size(), 2);
    for (const QString& identifier : model->selectedForExport())
        ASSERT_TRUE(QFile::remove(PhotoIdentifier::rest(identifier)));
    QTemporaryDir destination;
    const auto outcome = QCoro::waitFor(model->exportSelected(destination.path()));
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->exported, 0);
    EXPECT_EQ(outcome->failed, 2);
    EXPECT_TRUE(outcome->folderRemoved);
    EXPECT_TRUE(QDir(destination.path()).isEmpty());
}

namespace {

// Opaque pixels clearly lighter than `colour`: at 16 pixels the glyph is thinner than a pixel
// in places, so it shows as a blend of white into the disc.
int pixelsLighterThan(const QImage& image, const QColor& colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() == 255 && pixel.lightness() >= colour.lightness() + 40)
                ++count;
        }
    return count;
}

int pixelsNear(const QImage& image, const QColor& colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() == 255 && std::abs(pixel.red() - colour.red()) < 24
                && std::abs(pixel.green() - colour.green()) < 24 && std::abs(pixel.blue() - colour.blue()) < 24)
                ++count;
        }
    return count;
}

TEST(SimilarFaceTileLook, InfoAndRemoveShowBothColoursAndTheCaptionTooltipCoversTheRow)
{
    SimilarFaceTile tile;
    tile.resize(SimilarFaceTile::thumbnailSide, SimilarFaceTile::thumbnailSide + SimilarFaceTile::captionHeight);
    const QString name = QStringLiteral("IMG_0042.jpg");
    tile.bind({QStringLiteral("file:/photos/IMG_0042.jpg"), 0.87}, 12, name, false);
    tile.show();

    // A white glyph on a coloured disc: over a bright photo a white-only symbol would vanish.
    const struct {
        TapArea* control;
        QColor disc;
    } controls[] = {{tile.infoControl(), Palette::accent()}, {tile.removeControl(), Palette::textMuted()}};
    for (const auto& c : controls) {
        auto* symbol = c.control->findChild<QLabel*>();
        ASSERT_NE(symbol, nullptr);
        const QImage drawn = symbol->pixmap().toImage();
        EXPECT_GE(pixelsLighterThan(drawn, c.disc), 3) << c.disc.name().toStdString();
        EXPECT_GE(pixelsNear(drawn, c.disc), 20) << c.disc.name().toStdString();
    }

    // Over the rank, the gap, the name and the space after it alike.
    QWidget* row = tile.captionRow();
    const int y = row->height() / 2;
    for (const int x : {2, int(tile.rankText().size()) * 3, row->width() / 2, row->width() - 2}) {
        const QPoint inTile = row->mapTo(&tile, QPoint(x, y));
        QWidget* under = tile.childAt(inTile);
        ASSERT_NE(under, nullptr) << x;
        const QPoint local = under->mapFrom(&tile, inTile);
        QHelpEvent help(QEvent::ToolTip, local, under->mapToGlobal(local));
        QApplication::sendEvent(under, &help);
        EXPECT_EQ(QToolTip::text(), name) << "at x " << x;
        QToolTip::hideText();
    }
}

} // namespace
