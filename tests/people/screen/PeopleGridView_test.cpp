/*
 * Runs the People screen against a started engine and checks what the user sees: chips, ranks,
 * cards or rows, export progress and result alerts. A test calls startWith with its data and then
 * show, which builds the screen and lets pending events run. After a change in the engine, the
 * tests process events and fetch the cells again before checking them. An export runs in the
 * engine and outlives the screen, so its result may be reported by a later screen.
 */
#include "people/PeopleFixture.h"

#include "people/MiniThumbnail.h"
#include "people/PersonActionsMenu.h"
#include "people/PeopleFilterChips.h"
#include "people/PeopleGridView.h"
#include "people/PeopleStatusSummary.h"
#include "people/PersonCard.h"
#include "people/PersonListRow.h"
#include "people/PersonMenuOrProgress.h"
#include "people/RankBadge.h"
#include "people/RenamePersonSheet.h"
#include "ui/widgets/TapArea.h"
#include "ui/widgets/TileGridView.h"

#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>

namespace {

// The cards or rows on screen, in list order.
template<typename Cell>
QList<Cell*> cellsOf(TileGridView* view, int count)
{
    QList<Cell*> cells;
    for (int i = 0; i < count; ++i) {
        // A missing cell, or one of another type, is skipped, so the result can be shorter than
        // count. That is why tests check the size before they index into it.
        if (auto* cell = qobject_cast<Cell*>(view->cellFor(TileIndex{0, i})))
            cells.append(cell);
    }
    return cells;
}

} // namespace

class PeopleGridViewTest : public PeopleFixture {
protected:
    PeopleGridView& show()
    {
        // On a second call the new screen is built before the old one is destroyed, as the
        // assignment comes last.
        screen = std::make_unique<PeopleGridView>(environment());
        screen->resize(1100, 560);
        screen->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
        QCoreApplication::processEvents();
        return *screen;
    }

    void TearDown() override
    {
        screen.reset();
        PeopleFixture::TearDown();
    }

    std::unique_ptr<PeopleGridView> screen;
};

TEST_F(PeopleGridViewTest, WithoutPeopleOnlyTheStartHintShows)
{
    startWith({});
    PeopleGridView& view = show();
    EXPECT_FALSE(view.chips()->isVisible());
    EXPECT_FALSE(view.summary()->isVisible());
    EXPECT_EQ(view.peopleArea()->currentWidget(), view.emptyState());
}

TEST_F(PeopleGridViewTest, RanksFollowTheMostPhotosOrderAndVanishUnderTheNameSort)
{
    LibraryScanData data;
    // The people are added in neither of the two expected orders, so a screen that didn't sort
    // would fail.
    addPersonWithPhotos(data, "Bo", 1);
    addPersonWithPhotos(data, "Person 1", 2);
    addPersonWithPhotos(data, "Anna", 5);
    addPersonWithPhotos(data, "Person 2", 3);
    startWith(data);
    PeopleGridView& view = show();

    EXPECT_EQ(view.chips()->countText(PeopleFilterOption::all), "4");
    EXPECT_EQ(view.chips()->countText(PeopleFilterOption::named), "2");
    EXPECT_EQ(view.chips()->countText(PeopleFilterOption::unnamed), "2");
    EXPECT_EQ(view.sortLabel()->text(), "Sort by: Most Photos");
    QList<PersonCard*> cards = cellsOf<PersonCard>(view.gridView(), 4);
    ASSERT_EQ(cards.size(), 4);
    QStringList names;
    for (int i = 0; i < 4; ++i) {
        names << cards[i]->state().person.name;
        EXPECT_EQ(cards[i]->rankBadge()->rank(), std::optional<int>(i + 1));
    }
    EXPECT_EQ(names, (QStringList{"Anna", "Person 2", "Person 1", "Bo"}));
    // 1 + 2 + 5 + 3 = 11 photos, and the same number of faces.
    EXPECT_EQ(view.summary()->photosText(), "11 Photos");
    EXPECT_EQ(view.summary()->facesText(), "11 Faces");
    EXPECT_TRUE(view.summary()->durationText().isEmpty());

    view.setSortOption(PeopleSortOption::name);
    // The cells are fetched anew, since after a sort the earlier pointers may not stand for the
    // same places.
    cards = cellsOf<PersonCard>(view.gridView(), 4);
    ASSERT_EQ(cards.size(), 4);
    EXPECT_EQ(cards[0]->state().person.name, "Anna");
    EXPECT_EQ(cards[3]->state().person.name, "Person 2");
    for (PersonCard* card : cards)
        EXPECT_EQ(card->rankBadge()->rank(), std::nullopt);

    // The list shows the same people, without ranks.
    QTest::mouseClick(view.listModeButton(), Qt::LeftButton);
    EXPECT_EQ(view.peopleArea()->currentWidget(), view.listView());
    EXPECT_EQ(cellsOf<PersonListRow>(view.listView(), 4).size(), 4);
}

TEST_F(PeopleGridViewTest, FilterWithoutMatchesKeepsTheChips)
{
    LibraryScanData data;
    addPersonWithPhotos(data, "Person 1", 1);
    startWith(data);
    PeopleGridView& view = show();
    // The single person has an automatic name, so the named filter matches nobody.
    QTest::mouseClick(view.chips()->chip(PeopleFilterOption::named), Qt::LeftButton);
    EXPECT_EQ(view.filterOption(), PeopleFilterOption::named);
    // This isn't the start hint for a library without people. The chips have to stay, as the click
    // on the all chip below is the way back.
    EXPECT_EQ(view.peopleArea()->currentWidget(), view.filterEmptyState());
    EXPECT_TRUE(view.chips()->isVisible());
    QTest::mouseClick(view.chips()->chip(PeopleFilterOption::all), Qt::LeftButton);
    EXPECT_EQ(view.peopleArea()->currentWidget(), view.gridView());
}

TEST_F(PeopleGridViewTest, AStripFollowsARenamedFile)
{
    LibraryScanData data;
    const PersonRecord anna = addPersonWithPhotos(data, "Anna", 2);
    startWith(data);
    PeopleGridView& view = show();
    const QString second = engine->photoIdentifiers(anna.id).value(1);
    const auto renamed = engine->renamePhoto(second, QStringLiteral("renamed.jpg"));
    ASSERT_TRUE(std::holds_alternative<QString>(renamed));
    QCoreApplication::processEvents();
    PersonCard* card = cellsOf<PersonCard>(view.gridView(), 1).value(0);
    ASSERT_NE(card, nullptr);
    // Thumbnail 1 stands for the second photo, the renamed one, and must carry the identifier that
    // the rename returned.
    EXPECT_EQ(card->stripThumbnails()[1]->identifier(), std::get<QString>(renamed));
}

TEST_F(PeopleGridViewTest, ExportingShowsProgressOnThatCardAndClosesActionsElsewhere)
{
    LibraryScanData data;
    const PersonRecord anna = addPersonWithPhotos(data, "Anna", 3);
    addPersonWithPhotos(data, "Bo", 1);
    startWith(data);
    PeopleGridView& view = show();
    const QString destination = makeFolder(QStringLiteral("out"));
    // The folder answer must be queued before the export asks for it.
    chooser->answers = {destination};
    view.exportPhotos(anna);
    ASSERT_EQ(chooser->requests.size(), 1);
    EXPECT_EQ(chooser->requests[0].prompt, "Export Here");
    EXPECT_EQ(chooser->requests[0].message,
              "Choose a folder to export Anna's photos into. Set a default in Settings to skip this next time.");
    ASSERT_TRUE(engine->exportingPersonID().has_value());
    // Read before the event loop turns: three small copies may finish within one turn.
    const PersonMenuState state = PersonMenuState::of(*engine);
    // The state is read from the engine without naming a person, so these two hold for Bo's menu
    // as well as Anna's.
    EXPECT_FALSE(state.exportEnabled);
    EXPECT_FALSE(state.deleteEnabled);
    QCoreApplication::processEvents();
    const QList<PersonCard*> cards = cellsOf<PersonCard>(view.gridView(), 2);
    ASSERT_EQ(cards.size(), 2);
    // Anna has 3 photos and Bo 1, so Anna's card comes first under the Most Photos sort.
    EXPECT_TRUE(cards[0]->trailing()->isShowingProgress());
    EXPECT_FALSE(cards[1]->trailing()->isShowingProgress());

    ASSERT_TRUE(QTest::qWaitFor([&] { return !presenter->requests.isEmpty(); }, 5000));
    EXPECT_EQ(presenter->requests.last().title, "Export");
    QCoreApplication::processEvents();
    EXPECT_FALSE(cellsOf<PersonCard>(view.gridView(), 1).value(0)->trailing()->isShowingProgress());
}

// Leaving People deletes the screen; the export goes on in the engine, and its result waits
// there until a People screen shows it.
TEST_F(PeopleGridViewTest, AnExportEndingOnAnotherTabIsReportedOnceWhenPeopleIsBack)
{
    LibraryScanData data;
    const PersonRecord anna = addPersonWithPhotos(data, "Anna", 2);
    startWith(data);
    chooser->answers = {makeFolder(QStringLiteral("out"))};
    show().exportPhotos(anna);
    ASSERT_TRUE(engine->exportingPersonID().has_value());
    // The screen goes while the export is still running, which the assert above has just shown.
    screen.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !engine->exportingPersonID(); }, 5000));
    // One more turn of events gives a wrong early alert the chance to appear before the check that
    // there is none.
    QCoreApplication::processEvents();
    EXPECT_TRUE(presenter->requests.isEmpty());
    ASSERT_TRUE(engine->exportResultMessage().has_value());
    // Copied now, because the engine's message is cleared once the alert has been answered.
    const QString message = *engine->exportResultMessage();
    EXPECT_TRUE(message.startsWith(QStringLiteral("Exported 2 photo(s) of Anna to "))) << message.toStdString();

    show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !presenter->requests.isEmpty(); }, 2000));
    EXPECT_EQ(presenter->requests.last().title, QStringLiteral("Export"));
    EXPECT_EQ(presenter->requests.last().message, message);
    EXPECT_FALSE(engine->exportResultMessage().has_value()) << "OK clears the message";

    show();
    QCoreApplication::processEvents();
    // The message was cleared on the screen before, so this one finds nothing to report and the
    // count stays at 1.
    EXPECT_EQ(presenter->requests.size(), 1) << "a result is shown once";
}

TEST_F(PeopleGridViewTest, RenameSheetRenamesThePerson)
{
    LibraryScanData data;
    const PersonRecord person = addPersonWithPhotos(data, "Person 3", 1);
    startWith(data);
    PeopleGridView& view = show();
    view.renamePerson(person);
    auto* sheet = view.findChild<RenamePersonSheet*>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->nameField()->text(), "Person 3");
    // The spaces around the name are there to be trimmed: the engine must end up with plain Cleo.
    sheet->nameField()->setText(QStringLiteral(" Cleo "));
    QTest::keyClick(sheet->nameField(), Qt::Key_Return);
    EXPECT_EQ(engine->people().value(0).name, "Cleo");
    QCoreApplication::processEvents();
    // Person 3 was an automatic name and Cleo isn't, so the named count goes from 0 to 1.
    EXPECT_EQ(view.chips()->countText(PeopleFilterOption::named), "1");
}
