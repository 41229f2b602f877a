/*
 * Shows the merge picker as a sheet over a real window and checks the candidates, the search, the
 * two empty messages and the confirmation. A click on a row asks the presenter first, and on
 * consent the sheet emits mergeChosen with the target. The tests look at that signal, not at a
 * merge in the engine. startWith has to come before open, which hands the engine to the sheet.
 */
#include "people/PeopleFixture.h"

#include "people/PersonMergePickerView.h"
#include "ui/widgets/TileGridView.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>

class PersonMergePickerViewTest : public PeopleFixture {
protected:
    PersonMergePickerView* open(const PersonRecord& source)
    {
        window.resize(600, 600);
        window.show();
        auto* sheet = new PersonMergePickerView(source, *engine, *presenter, &window);
        sheet->open();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(sheet));
        return sheet;
    }
    static QStringList names(const QList<PersonRecord>& people)
    {
        QStringList result;
        for (const PersonRecord& person : people)
            result << person.name;
        return result;
    }
    QWidget window;
};

TEST_F(PersonMergePickerViewTest, OffersEveryoneElseAndFiltersBySearch)
{
    LibraryScanData data;
    addPersonWithPhotos(data, "Anna", 1);
    const PersonRecord bo = addPersonWithPhotos(data, "Bo", 2);
    addPersonWithPhotos(data, "Joanne", 1);
    startWith(data);
    PersonMergePickerView* sheet = open(bo);
    EXPECT_EQ(names(sheet->visibleCandidates()), (QStringList{"Anna", "Joanne"}));
    EXPECT_EQ(sheet->list()->liveCellCount() > 0, true);

    // ANN matches inside Joanne as well, so both rows stay.
    sheet->searchField()->setText(QStringLiteral("ANN"));
    EXPECT_EQ(names(sheet->visibleCandidates()), (QStringList{"Anna", "Joanne"}));
    sheet->searchField()->setText(QStringLiteral("zed"));
    // Without a match the label takes the place of the list; clearing the field brings the list
    // back.
    EXPECT_FALSE(sheet->isShowingList());
    EXPECT_EQ(sheet->emptyLabel()->text(), "No matches.");
    sheet->searchField()->clear();
    EXPECT_TRUE(sheet->isShowingList());
}

TEST_F(PersonMergePickerViewTest, WithoutOtherPeopleSaysSo)
{
    LibraryScanData data;
    const PersonRecord solo = addPersonWithPhotos(data, "Solo", 1);
    startWith(data);
    PersonMergePickerView* sheet = open(solo);
    EXPECT_FALSE(sheet->isShowingList());
    // The wording differs from that of a failed search, since another search term couldn't help
    // here.
    EXPECT_EQ(sheet->emptyLabel()->text(), "No other people to merge into yet.");
}

TEST_F(PersonMergePickerViewTest, ConfirmingReportsTheTargetOnceAndCancelReportsNothing)
{
    LibraryScanData data;
    const PersonRecord anna = addPersonWithPhotos(data, "Anna", 1);
    const PersonRecord bo = addPersonWithPhotos(data, "Bo", 2);
    startWith(data);
    PersonMergePickerView* sheet = open(bo);
    QSignalSpy chosen(sheet, &PersonMergePickerView::mergeChosen);

    // Answer 0 is cancel: the question is recorded, but no signal goes out and the sheet stays
    // open for a second try.
    presenter->answer = [](const AlertRequest&) { return 0; };
    // Bo is the source and isn't listed, so row 0 is Anna.
    QTest::mouseClick(sheet->list()->cellFor(TileIndex{0, 0}), Qt::LeftButton);
    ASSERT_EQ(presenter->requests.size(), 1);
    EXPECT_EQ(presenter->requests[0].title, "Merge into Anna?");
    EXPECT_EQ(presenter->requests[0].message,
              "\"Bo\" will be removed, and all 2 of their photo(s) will be added to \"Anna\". This can't be undone.");
    EXPECT_EQ(chosen.count(), 0);
    EXPECT_TRUE(sheet->isVisible());

    presenter->answer = [](const AlertRequest&) { return 1; };
    QTest::mouseClick(sheet->list()->cellFor(TileIndex{0, 0}), Qt::LeftButton);
    // An assert, since at(0) below would be out of range on an empty spy.
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).value<PersonRecord>().id, anna.id);
}
