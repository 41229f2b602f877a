/*
 * Checks the card and the row that show a person, and the menu of actions. People with real photos
 * go into the engine, stateOf() turns one into the state a cell draws, and bind() hands that state
 * to the cell. Cells are reused for other people, so several tests bind the same one repeatedly
 * and check that nothing of the previous person remains. Pictures load after bind() returns and
 * are therefore awaited.
 */
#include "people/PeopleFixture.h"

#include "people/FaceCircle.h"
#include "people/MiniThumbnail.h"
#include "people/PersonActionsMenu.h"
#include "people/PersonCard.h"
#include "people/PersonListRow.h"
#include "people/PersonMenuOrProgress.h"
#include "people/RankBadge.h"
#include "ui/widgets/ElidedLabel.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>

class PersonCellsTest : public PeopleFixture {
protected:
    // Takes the photos from the engine, so startWith() must have run. The export fields keep their
    // defaults, and a test that needs progress sets them itself.
    PersonCellState stateOf(const PersonRecord& person, std::optional<int> rank = std::nullopt)
    {
        const QStringList photos = engine->photoIdentifiers(person.id);
        PersonCellState state;
        state.person = person;
        state.rank = rank;
        state.photoCount = int(photos.size());
        state.firstPhotos = engine->firstPhotoIdentifiers(person.id);
        return state;
    }
    // The cell is made before the window is shown and so appears with it. The window is its parent
    // and deletes it. A type used here needs a constructor taking a parent and a static
    // cellHeight.
    template<typename Cell>
    Cell* shown()
    {
        auto* cell = new Cell(&window);
        cell->resize(180, Cell::cellHeight);
        window.resize(200, 240);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        return cell;
    }
    // A member of the derived class, so it and its cells are destroyed before the members of the
    // base fixtures.
    QWidget window;
};

TEST_F(PersonCellsTest, CardShowsCountsAndAStripOfAtMostThreePhotos)
{
    LibraryScanData data;
    const struct {
        int photos;
        int shown;
        // The strip holds three thumbnails at most. Five photos leave 5 - 3 = 2 over, shown as
        // "+2"; with three or fewer there is no such label.
        const char* remainder;
    } cases[] = {{1, 1, nullptr}, {2, 2, nullptr}, {3, 3, nullptr}, {5, 3, "+2"}};
    QList<PersonRecord> people;
    for (const auto& c : cases)
        people << addPersonWithPhotos(data, QStringLiteral("P%1").arg(c.photos), c.photos);
    startWith(data);
    auto* card = shown<PersonCard>();
    // One card serves all four people, so each bind() has to bring back thumbnails that the
    // previous one hid.
    for (int i = 0; i < 4; ++i) {
        card->bind(stateOf(people[i]));
        int visible = 0;
        // isVisible() is true only when the parents are visible too, which is why the card sits in
        // a window that is already shown.
        for (MiniThumbnail* thumbnail : card->stripThumbnails())
            visible += thumbnail->isVisible() ? 1 : 0;
        EXPECT_EQ(visible, cases[i].shown) << i;
        EXPECT_EQ(card->remainderLabel()->isVisible(), cases[i].remainder != nullptr) << i;
        if (cases[i].remainder) {
            EXPECT_EQ(card->remainderLabel()->text(), cases[i].remainder);
        }
        EXPECT_EQ(card->countLabel()->text(), QStringLiteral("%1 photos").arg(cases[i].photos));
    }
    // The card still shows the last person, with five photos, so its third thumbnail has a picture
    // to load.
    EXPECT_TRUE(QTest::qWaitFor([&] { return card->stripThumbnails()[2]->hasImage(); }, 5000));
}

TEST_F(PersonCellsTest, ARecycledCardOrRowNeverShowsThePreviousFace)
{
    LibraryScanData data;
    const PersonRecord anna = addPersonWithPhotos(data, "Anna", 1, Qt::red);
    const PersonRecord bo = addPersonWithPhotos(data, "Bo", 1, Qt::green);
    startWith(data);
    auto* card = shown<PersonCard>();
    auto* row = new PersonListRow(&window);
    // Added to a window that is already visible, and such a child stays hidden until it is shown
    // explicitly.
    row->show();
    // Checks first that there is an image, then compares the centre pixel. The comparison is
    // approximate because the photos are JPEG files, which do not keep colours exactly.
    const auto faceIs = [](FaceCircle* face, QColor colour) {
        return face->image() && ImageFixtures::near(face->image()->pixelColor(face->image()->rect().center()), colour);
    };
    card->bind(stateOf(anna));
    row->bind(stateOf(anna));
    // Anna's face must really be there before the cells are bound to Bo, or there would be no old
    // picture to leave behind.
    ASSERT_TRUE(QTest::qWaitFor([&] { return faceIs(card->face(), Qt::red) && faceIs(row->face(), Qt::red); }, 5000));
    card->bind(stateOf(bo));
    row->bind(stateOf(bo));
    // At once nothing, or already Bo's face when it loaded that fast, but never Anna's.
    for (FaceCircle* face : {card->face(), row->face()})
        EXPECT_TRUE(!face->hasImage() || faceIs(face, Qt::green));
    EXPECT_TRUE(QTest::qWaitFor([&] { return faceIs(card->face(), Qt::green) && faceIs(row->face(), Qt::green); }, 5000));
}

TEST_F(PersonCellsTest, ClicksOpenThePersonExceptOnTheActionsButton)
{
    LibraryScanData data;
    const PersonRecord anna = addPersonWithPhotos(data, "Anna", 1);
    startWith(data);
    auto* card = shown<PersonCard>();
    card->bind(stateOf(anna, 1));
    QSignalSpy opened(card, &PersonCard::openRequested);
    QSignalSpy actions(card, &PersonCard::actionsRequested);
    QTest::mouseClick(card->viewPhotosButton(), Qt::LeftButton);
    // A point on the card itself, halfway across: clicking there opens the person just as the
    // button does, which makes two.
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(card->width() / 2, 100));
    EXPECT_EQ(opened.count(), 2);
    // The click on the menu button must not reach the card as well, so the open count stays at 2.
    QTest::mouseClick(card->trailing()->menuButton(), Qt::LeftButton);
    EXPECT_EQ(opened.count(), 2);
    EXPECT_EQ(actions.count(), 1);
}

TEST_F(PersonCellsTest, ExportAndGroupDeletionCloseTheMatchingMenuItems)
{
    LibraryScanData data;
    const PersonRecord anna = addPersonWithPhotos(data, "Anna", 2);
    startWith(data);
    QWidget parent;
    // Builds a new menu for each state, since the state is read when the menu is made. The texts
    // are copied out before the menu is deleted.
    const auto enabledItems = [&](const PersonMenuState& state) {
        QMenu* menu = makePersonActionsMenu(state, {}, &parent);
        QStringList enabled;
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator() && action->isEnabled())
                enabled << action->text();
        }
        delete menu;
        return enabled;
    };
    EXPECT_EQ(enabledItems(PersonMenuState::of(*engine)),
              (QStringList{"Rename...", "Export Photos...", "Merge into...", "Delete Group..."}));
    // A running export closes both Export and Delete Group, while Rename and Merge stay available.
    engine->exportPhotos(anna, makeFolder(QStringLiteral("out")), {});
    ASSERT_TRUE(engine->exportingPersonID().has_value());
    EXPECT_EQ(enabledItems(PersonMenuState::of(*engine)), (QStringList{"Rename...", "Merge into..."}));
    // This state, written out by hand, closes group deletion alone, so the two items can be
    // disabled independently.
    EXPECT_EQ(enabledItems(PersonMenuState{true, false}),
              (QStringList{"Rename...", "Export Photos...", "Merge into..."}));

    auto* card = shown<PersonCard>();
    PersonCellState state = stateOf(anna);
    // Set by hand, so the card's progress display is tested without depending on how far the real
    // export has come.
    state.isExporting = true;
    state.progressText = QStringLiteral("1/2");
    card->bind(state);
    EXPECT_TRUE(card->trailing()->isShowingProgress());
    EXPECT_EQ(card->trailing()->progressText(), "1/2");
    state.isExporting = false;
    card->bind(state);
    EXPECT_FALSE(card->trailing()->isShowingProgress());
    // Lets the export started above finish before the fixture is taken down.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !engine->exportingPersonID(); }, 5000));
}

// A stored name of any length: the cells keep it whole, ask for no more room than a label
// may, and draw its start cut to their width. Laying all of it out would hold the window.
TEST_F(PersonCellsTest, AnyLengthOfNameIsCutToTheCellsWidth)
{
    LibraryScanData data;
    const QString name = QStringLiteral("Ann ") + QString(20'000, u'W');
    const PersonRecord person = addPersonWithPhotos(data, name, 1);
    startWith(data);
    auto* card = shown<PersonCard>();
    card->bind(stateOf(person));
    auto* row = new PersonListRow(&window);
    row->resize(400, PersonListRow::cellHeight);
    row->bind(stateOf(person));
    row->show();
    // Gives the pending layout a chance to run, so the widths read below are those the labels
    // really have.
    QCoreApplication::processEvents();
    for (QLabel* label : {card->nameLabel(), static_cast<QLabel*>(row->findChild<ElidedLabel*>())}) {
        ASSERT_NE(label, nullptr);
        auto* elided = qobject_cast<ElidedLabel*>(label);
        ASSERT_NE(elided, nullptr) << "a plain label shapes all of the name";
        // text() still returns all 20,004 characters; the cut applies to shownText(), the part
        // that is drawn.
        EXPECT_EQ(label->text(), name);
        // A hint that followed the whole name would be many times wider and would push the layout
        // apart.
        EXPECT_LE(label->sizeHint().width(), 2000);
        EXPECT_LE(label->width(), 400);
        const QString shown = elided->shownText();
        EXPECT_TRUE(shown.startsWith(QStringLiteral("Ann "))) << shown.toStdString() << " at " << label->width();
        EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
        // Measured with the label's own font: the cut text, with its ellipsis, has to fit the
        // space inside the label's margins.
        EXPECT_LE(QFontMetricsF(label->font()).horizontalAdvance(shown), label->contentsRect().width());
    }
}
