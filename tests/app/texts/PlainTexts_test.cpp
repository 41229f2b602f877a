/*
 * Opens the app's screens on a library whose person, folder and picture names look like markup,
 * and checks that they are shown literally. The fixture writes three pictures in one folder,
 * stores the scan data, and only then builds the screen environment and runs a similar-face
 * search, because the scenes read what was stored and matched. The test opens one scene at a time
 * as a widget tree. collect() flattens that tree into a Shown record, which is compared by
 * substring with the strings the scene expects.
 */
#include "dashboard/ManageSourcesView.h"
#include "library/LibraryHeaders.h"
#include "library/LibraryView.h"
#include "library/duplicates/DuplicatesView.h"
#include "people/PeopleGridView.h"
#include "people/PersonDetailView.h"
#include "people/PersonMergePickerView.h"
#include "services/photos/PhotoLibraryService.h"
#include "similar/SimilarFacesView.h"
#include "similar_model/SimilarFixture.h"
#include "ui/ScreenEnvironmentFixture.h"
#include "ui/ShownText.h"
#include "ui/kit/ElidedTextBlock.h"
#include "ui/widgets/FitLabel.h"
#include "viewer/PhotoDetailSheet.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// What the user and the file system supply, written the way markup would be.
const QString annName = QStringLiteral("<b>Ann</b>");
// An entity instead of a tag: decoded as markup it would read "Tom <3", and the search for the raw
// text would fail.
const QString tomName = QStringLiteral("Tom &lt;3");
const QString photoName = QStringLiteral("<img src=x>.png");
// Does not contain photoName, since " copy" stands before ".png", so finding one file name never
// satisfies the expectation for the other.
const QString copyName = QStringLiteral("<img src=x> copy.png");
// Has no closing tag because a slash cannot be part of a folder name. The single "&" also tests
// menus, where Qt takes it as a mnemonic mark unless it is doubled.
const QString folderName = QStringLiteral("<i>Trips & Co");
// One sign for each kind of name above. A new markup-like name needs its sign here too, or
// collect() will not notice labels that render it.
const QStringList markupSigns{QStringLiteral("<b>"), QStringLiteral("&lt;"), QStringLiteral("<img"),
                              QStringLiteral("<i>")};

// Flat colours the fake analyzer knows as faces: Ann's, and Tom's.
constexpr QRgb annColour = 0x336699;
constexpr QRgb tomColour = 0x993366;
const QRectF faceBox(0.25, 0.25, 0.5, 0.5);

// Everything a scene shows, as the user reads it.
struct Shown {
    QStringList texts;
    QStringList toolTips;
    QStringList menuEntries;
    QStringList labelsDrawnAsMarkup; // raw texts of labels that do not show what they hold
};

// Walks the root and all its descendants, including dialogs and menus parented to it.
// findChildren() leaves out the root itself, hence the prepend. There is no visibility check, so
// hidden widgets are gathered as well.
Shown collect(QWidget* root)
{
    Shown shown;
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* widget : widgets) {
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            const QString drawn = shownText(*label);
            shown.texts << drawn;
            const bool looksLikeMarkup = std::any_of(markupSigns.cbegin(), markupSigns.cend(),
                                                     [&](const QString& sign) { return label->text().contains(sign); });
            // Both conditions are needed: a label holding "<b>Ann</b>" but drawing "Ann" is
            // recorded, while one that draws its raw text passes, and so does rich text without
            // any of the signs.
            if (looksLikeMarkup && drawn != label->text())
                shown.labelsDrawnAsMarkup << label->text();
        } else if (auto* fit = qobject_cast<FitLabel*>(widget)) {
            shown.texts << fit->text();
        } else if (auto* block = qobject_cast<ElidedTextBlock*>(widget)) {
            shown.texts << block->text();
        }
        if (!widget->toolTip().isEmpty())
            shown.toolTips << shownToolTip(widget->toolTip());
        // Menu entries are QAction objects, not widgets, so the walk would miss them without this.
        // It is a separate test because a menu can have a tooltip too.
        if (auto* menu = qobject_cast<QMenu*>(widget))
            for (const QAction* action : menu->actions())
                shown.menuEntries << shownMenuText(action->text());
    }
    return shown;
}

bool anyContains(const QStringList& texts, const QString& wanted)
{
    return std::any_of(texts.cbegin(), texts.cend(), [&](const QString& text) { return text.contains(wanted); });
}

// One folder source named like markup, holding Ann's photo, its copy and Tom's photo; Ann's
// name and Tom's too are markup-like; a similar-face search has matched Ann.
class PlainTexts : public ScreenEnvironmentFixture {
protected:
    void SetUp() override
    {
        ScreenEnvironmentFixture::SetUp();
        const QString folder = makeFolder(folderName);
        LibraryScanData data;
        ann = addPerson(data, annName, QString(), faceBox);
        tom = addPerson(data, tomName, QString(), faceBox);
        // Equal to the vector the analyzer gives for Tom's colour and orthogonal to the one for
        // Ann's: 1*0 + 0*1 = 0. A query in Ann's colour therefore does not resemble Tom.
        data.persons[1].representativeEmbedding = {0.0f, 1.0f};
        photo = addPicture(data, folder + u'/' + photoName, annColour, ann);
        copy = addPicture(data, folder + u'/' + copyName, annColour, ann);
        addPicture(data, folder + QStringLiteral("/tom.png"), tomColour, tom);
        data.persons[0].representativeAssetID = photo;
        // Relies on Tom's picture being the last one added, so that the last face is his. Adding
        // another picture after it would give him the wrong one.
        data.persons[1].representativeAssetID = data.faces.last().assetLocalIdentifier;
        // Copied again because the copy taken from addPerson() predates the representative picture
        // set above.
        ann = data.persons[0];
        storeSources({folderSource(folder)});
        storeScanData(data);
        screenEnvironment.emplace(environment());

        analyzer = std::make_shared<FakeSimilarAnalyzer>();
        analyzer->byColour[annColour] = {1.0f, 0.0f};
        analyzer->byColour[tomColour] = {0.0f, 1.0f};
        SimilarFacesViewModel::Environment similar;
        similar.loadAnalyzer = [this] { return std::shared_ptr<const SimilarFaceAnalyzer>(analyzer); };
        similar.photoLibrary = std::make_shared<PhotoLibraryService>(photoLibrary);
        similarModel = std::make_unique<SimilarFacesViewModel>(*engine, *settings, similar);
        screenEnvironment->similarFaces = similarModel.get();
        const QString query = makeFile(QStringLiteral("query.png"));
        EXPECT_TRUE(picture(annColour).save(query, "PNG"));
        // The wait runs the event loop for up to 10 seconds so the search can finish. The match is
        // checked here so that a failed search shows up in the set-up and not just as a missing
        // name in the similar faces scene.
        auto searching = similarModel->search(query);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !similarModel->isSearching(); }, 10000));
        EXPECT_EQ(similarModel->matchedPersonName(), std::optional<QString>(annName));
    }

    void TearDown() override
    {
        // The model was built on the base fixture's engine and settings, so it goes before the
        // base tears down.
        similarModel.reset();
        ScreenEnvironmentFixture::TearDown();
    }

    // One flat colour saved as PNG, which is lossless, so the exact colour that keys the
    // analyzer's table survives the round trip through the file.
    static QImage picture(QRgb colour)
    {
        QImage image(48, 48, QImage::Format_RGB32);
        image.fill(QColor::fromRgb(colour));
        return image;
    }

    // Saves the file before asking for its id, then registers the photo and a face of the given
    // person under that id. The id is returned so callers can refer to the picture.
    QString addPicture(LibraryScanData& data, const QString& path, QRgb colour, const PersonRecord& person)
    {
        EXPECT_TRUE(picture(colour).save(path, "PNG")) << path.toStdString();
        const QString id = fileId(path);
        addPhoto(data, id, folderName);
        ScannedAssetInfo& info = data.assetInfo[id];
        info.perceptualHash = colour; // the two copies of Ann's photo are duplicates
        info.pixelWidth = 48;
        info.pixelHeight = 48;
        info.pixelCount = 48 * 48;
        addFace(data, person, id, faceBox);
        return id;
    }

    // A top-level widget for sheets and menus to open over.
    static std::unique_ptr<QWidget> shown(std::unique_ptr<QWidget> widget)
    {
        widget->resize(860, 600);
        widget->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(widget.get()));
        return widget;
    }

    std::optional<ScreenEnvironment> screenEnvironment;
    std::shared_ptr<FakeSimilarAnalyzer> analyzer;
    std::unique_ptr<SimilarFacesViewModel> similarModel;
    PersonRecord ann, tom;
    QString photo, copy;
};

TEST_F(PlainTexts, everyScreenShowsNamesAndFileNamesAsTheyAre)
{
    const ScreenEnvironment& env = *screenEnvironment;
    struct Scene {
        const char* name;
        std::function<std::unique_ptr<QWidget>()> open;
        QStringList texts;
        QStringList toolTips;
        QStringList menuEntries;
    };
    const Scene scenes[] = {
        {"people grid", [&] { return shown(std::make_unique<PeopleGridView>(env)); }, {annName, tomName}, {}, {}},
        {"people list",
         [&] {
             auto view = std::make_unique<PeopleGridView>(env);
             view->setGridView(false);
             return shown(std::move(view));
         },
         {annName, tomName}, {}, {}},
        {"person sheet",
         [&] {
             // The sheet is parented to the holder, which both deletes it and lets collect() reach
             // it from the root. The holder is shown first so that the sheet has an exposed window
             // to open over.
             auto holder = shown(std::make_unique<QWidget>());
             (new PersonDetailView(env, ann, engine->photoIdentifiers(ann.id), holder.get()))->open();
             return holder;
         },
         {annName}, {}, {}},
        {"merge picker",
         [&] {
             auto holder = shown(std::make_unique<QWidget>());
             (new PersonMergePickerView(ann, *engine, *presenter, holder.get()))->open();
             return holder;
         },
         {annName, tomName}, {}, {}},
        {"library",
         [&] {
             auto view = std::make_unique<LibraryView>(env);
             view->selectSource(folderName);
             auto widget = shown(std::move(view));
             // Clicked only after the view is on screen; the folder name is expected among the
             // menu entries as well as the texts. The cast is needed because shown() hands the
             // view back as a plain QWidget.
             QTest::mouseClick(static_cast<LibraryView*>(widget.get())->sourceButton(), Qt::LeftButton);
             return widget;
         },
         {folderName}, {photoName, copyName}, {folderName}},
        {"duplicates",
         [&] {
             auto view = std::make_unique<DuplicatesView>(env);
             view->preview(photo);
             return shown(std::move(view));
         },
         {photoName}, {}, {}},
        {"viewer",
         [&] {
             auto holder = shown(std::make_unique<QWidget>());
             (new PhotoDetailSheet(env, photo, {photo, copy}, holder.get()))->open();
             return holder;
         },
         {photoName, folderName}, {}, {}},
        {"similar faces",
         [&] {
             // The view displays the search finished in SetUp, so its callbacks can be inert: the
             // coroutine yields no string and the last one does nothing.
             return shown(std::make_unique<SimilarFacesView>(SimilarFacesView::Dependencies{
                 *similarModel, *engine, *settings, *presenter, *chooser,
                 []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; },
                 [](const QString&, const QStringList&) {}}));
         },
         {annName, photoName, copyName}, {photoName, copyName}, {}},
        {"manage sources",
         [&] {
             auto holder = shown(std::make_unique<QWidget>());
             (new ManageSourcesView(*engine, holder.get()))->open();
             return holder;
         },
         {folderName}, {}, {}},
    };

    for (const Scene& scene : scenes) {
        SCOPED_TRACE(scene.name);
        std::unique_ptr<QWidget> root = scene.open();
        // Polled until each expected string is present. An empty list is satisfied at once, so a
        // scene asks only for what it names. The outcome of the wait is dropped because the checks
        // after it report every missing string by itself.
        const auto everyTextShown = [&] {
            const Shown now = collect(root.get());
            const auto all = [](const QStringList& wanted, const QStringList& in) {
                return std::all_of(wanted.cbegin(), wanted.cend(), [&](const QString& w) { return anyContains(in, w); });
            };
            return all(scene.texts, now.texts) && all(scene.toolTips, now.toolTips)
                && all(scene.menuEntries, now.menuEntries);
        };
        // Cells, pictures and sheets fill in over a few turns of the event loop.
        (void)QTest::qWaitFor(everyTextShown, 3000);
        const Shown now = collect(root.get());
        for (const QString& text : scene.texts)
            EXPECT_TRUE(anyContains(now.texts, text)) << "text " << text.toStdString();
        for (const QString& text : scene.toolTips)
            EXPECT_TRUE(anyContains(now.toolTips, text)) << "tooltip " << text.toStdString();
        for (const QString& text : scene.menuEntries)
            EXPECT_TRUE(anyContains(now.menuEntries, text)) << "menu entry " << text.toStdString();
        // Also covers labels showing names that the scene did not list.
        EXPECT_TRUE(now.labelsDrawnAsMarkup.isEmpty()) << now.labelsDrawnAsMarkup.join(u'|').toStdString();
        root.reset();
        // Objects released with deleteLater() would otherwise linger, as the test does not return
        // to an outer event loop between scenes. Flushing them keeps one scene's leftovers out of
        // the next.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
