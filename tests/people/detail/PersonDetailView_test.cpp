/*
 * Opens the person sheet over a real window and checks that its labels, viewer and empty state
 * follow the engine. Deletions go straight to the sheet's model, with the presenter answering the
 * confirmation, while renames go through the button, the rename sheet and a key press. A test must
 * call startWith before open, since open reads the photo list from the engine.
 */
#include "people/PeopleFixture.h"

#include "people/PersonDetailModel.h"
#include "people/PersonDetailView.h"
#include "people/RenamePersonSheet.h"
#include "ui/widgets/TapArea.h"
#include "viewer/PhotoViewerView.h"

#include <QCoroTask>
#include <QLabel>
#include <QLineEdit>

class PersonDetailViewTest : public PeopleFixture {
protected:
    PersonDetailView* open(const PersonRecord& person)
    {
        window.resize(1100, 600);
        window.show();
        auto* sheet = new PersonDetailView(environment(), person, engine->photoIdentifiers(person.id), &window);
        sheet->open();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(sheet));
        return sheet;
    }
    QWidget window;
};

TEST_F(PersonDetailViewTest, DeletingPhotosStepsToTheNextAndEndsWithNoPhotosLeft)
{
    LibraryScanData data;
    const PersonRecord anna = addPersonWithPhotos(data, "Anna", 3);
    startWith(data);
    const QStringList photos = engine->photoIdentifiers(anna.id);
    PersonDetailView* sheet = open(anna);
    EXPECT_EQ(sheet->nameLabel()->text(), "Anna");
    EXPECT_EQ(sheet->countLabel()->text(), "3 photo(s)");
    ASSERT_TRUE(sheet->isShowingViewer());

    presenter->answer = [](const AlertRequest& request) { return request.destructiveButton; };
    // The viewer is put on the middle photo, so deleting it has to move on to photos[2] and not
    // back to photos[0].
    sheet->viewer()->showPhoto(photos[1]);
    QCoro::waitFor(sheet->model()->requestDelete(photos[1]));
    EXPECT_EQ(sheet->countLabel()->text(), "2 photo(s)");
    EXPECT_EQ(sheet->viewer()->current(), photos[2]);

    QCoro::waitFor(sheet->model()->requestDelete(photos[0]));
    QCoro::waitFor(sheet->model()->requestDelete(photos[2]));
    EXPECT_EQ(sheet->countLabel()->text(), "0 photo(s)");
    EXPECT_FALSE(sheet->isShowingViewer());
    EXPECT_TRUE(sheet->noPhotosState()->isVisible());
}

TEST_F(PersonDetailViewTest, RenameUpdatesTheHeaderAndCancelKeepsIt)
{
    LibraryScanData data;
    const PersonRecord person = addPersonWithPhotos(data, "Person 5", 1);
    startWith(data);
    PersonDetailView* sheet = open(person);
    // Cancel runs first: the saving round changes the name to Dana, after which the Person 5
    // checks would no longer hold.
    for (const bool save : {false, true}) {
        QTest::mouseClick(sheet->renameButton(), Qt::LeftButton);
        // The rename sheet may be destroyed while events run, and the guarded pointer then turns
        // null instead of dangling.
        QPointer<RenamePersonSheet> rename = sheet->findChild<RenamePersonSheet*>();
        ASSERT_FALSE(rename.isNull());
        EXPECT_EQ(rename->nameField()->text(), "Person 5");
        rename->nameField()->setText(QStringLiteral("Dana"));
        QTest::keyClick(rename->nameField(), save ? Qt::Key_Return : Qt::Key_Escape);
        QCoreApplication::processEvents();
        EXPECT_EQ(sheet->nameLabel()->text(), save ? "Dana" : "Person 5");
        EXPECT_EQ(engine->people().value(0).name, save ? "Dana" : "Person 5");
        // processEvents may leave a deleteLater pending, so deferred deletions are sent by hand,
        // and a sheet that still lives is deleted below. Otherwise findChild could return the old
        // sheet in the next round.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (rename)
            delete rename;
    }
}
