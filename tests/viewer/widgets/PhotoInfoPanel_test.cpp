/*
 * Runs the real info panel against the fixture's engine, desktop, photo library and message
 * presenter, and checks what the user sees and what reaches those collaborators. A test prepares
 * files or stored scan data, opens a panel for an identifier, acts through clicks or the panel's
 * own methods, and then reads widgets found by object name. Failures are covered as closely as
 * successes: refused renames, a silent desktop and a source that is not connected. The last test
 * covers the panel's action button by itself.
 */
#include "ViewerFixture.h"

#include "ui/kit/ElidedTextBlock.h"
#include "viewer/InfoCard.h"
#include "viewer/PanelActionButton.h"
#include "viewer/PhotoInfoPanel.h"
#include "viewer/RenameEditor.h"
#include "viewer/TextBadge.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using PhotoInfoTexts::Action;

namespace {

// Opens panels and reads them back by card title, action or object name, so the tests do not
// depend on how the widgets are nested.
class PhotoInfoPanelTest : public ViewerFixture {
protected:
    // The panel is really shown, since isVisible() is false for children of a hidden window. The
    // width of 292 is the column width that the long-name test measures against. Leaving out
    // onClose or onDelete also leaves out the matching button.
    std::unique_ptr<PhotoInfoPanel> panel(const QString& identifier, std::function<void()> onClose = {},
                                          std::function<void()> onDelete = {})
    {
        auto made = std::make_unique<PhotoInfoPanel>(env(), identifier, std::move(onClose), std::move(onDelete));
        made->resize(292, 800);
        made->show();
        return made;
    }

    static QString cardValue(PhotoInfoPanel& panel, const QString& title)
    {
        for (InfoCard* card : panel.findChildren<InfoCard*>())
            if (card->title() == title)
                return card->value();
        // A missing card is reported here without stopping the test, so it is not mistaken for a
        // card with an empty value.
        ADD_FAILURE() << "no card " << title.toStdString();
        return {};
    }

    // Lists the buttons that exist, in the fixed order of the loop: button() gives null for an
    // action the panel does not offer. The result shows presence and wording, not position on
    // screen; the rows themselves are tested with PhotoInfoTexts::buttonRows().
    static QStringList buttonTitles(PhotoInfoPanel& panel)
    {
        QStringList titles;
        for (const Action action : {Action::rename, Action::deletePhoto, Action::reveal, Action::copyName, Action::copyPath})
            if (auto* button = panel.button(action))
                titles << button->text();
        return titles;
    }

    // A 4032 x 3024 photo file in a folder source, scanned.
    QString startWithScannedPhoto()
    {
        const QString id = photoFile(QStringLiteral("pics/beach.jpeg"));
        // The source and the scan data are stored before start() is called. The size shown comes
        // from this data, as the dash after resetAllScanData() in a later test shows.
        storeSources({folderSource(dir.filePath("pics"))});
        LibraryScanData data;
        addPhoto(data, id, QStringLiteral("pics"));
        data.assetInfo[id].pixelWidth = 4032;
        data.assetInfo[id].pixelHeight = 3024;
        storeScanData(data);
        start(collaborators());
        return id;
    }

    template <typename T>
    static T* child(PhotoInfoPanel& panel, const char* name)
    {
        // findChild() searches nested children too and gives null if the name or the type does not
        // match. The object names set in the panel are therefore relied on here: changing one
        // there means changing it here.
        return panel.findChild<T*>(QString::fromLatin1(name));
    }
};

} // namespace

TEST_F(PhotoInfoPanelTest, LocalFileShowsItsFacts)
{
    const QString id = startWithScannedPhoto();

    auto shown = panel(id);
    EXPECT_EQ(child<ElidedTextBlock>(*shown, "nameText")->text(), "beach.jpeg");
    EXPECT_EQ(child<TextBadge>(*shown, "typeBadge")->text(), "JPEG");
    auto* size = child<TextBadge>(*shown, "sizeBadge");
    EXPECT_TRUE(size->isVisible());
    // Both units are accepted, so the test does not depend on the exact size of the photo file.
    EXPECT_TRUE(size->text().endsWith("bytes") || size->text().endsWith("KB")) << size->text().toStdString();
    EXPECT_EQ(cardValue(*shown, "Dimensions"), "4032 × 3024");
    EXPECT_EQ(cardValue(*shown, "Type"), "JPEG");
    // One line break: the date stands above the time.
    EXPECT_EQ(cardValue(*shown, "Modified").count('\n'), 1);
    EXPECT_EQ(child<ElidedTextBlock>(*shown, "locationText")->text(), PhotoIdentifier::rest(id));
    EXPECT_TRUE(child<QWidget>(*shown, "copyPathIcon")->isVisible());
    EXPECT_FALSE(child<QWidget>(*shown, "libraryNote")->isVisible());
    // No delete action was passed to panel(), so there is no Delete Photo among the titles.
    EXPECT_EQ(buttonTitles(*shown), (QStringList{"Rename", "Show in File Manager", "Copy Name", "Copy Path"}));
    EXPECT_TRUE(shown->button(Action::rename)->isEnabled());
}

TEST_F(PhotoInfoPanelTest, LibraryItemCannotBeRenamedAndSaysWhy)
{
    photoLibrary->add(QStringLiteral("A1"));
    auto shown = panel(QStringLiteral("photos:A1"));
    EXPECT_FALSE(child<TextBadge>(*shown, "sizeBadge")->isVisible());
    EXPECT_EQ(child<ElidedTextBlock>(*shown, "locationText")->text(), "Photos Library");
    EXPECT_FALSE(child<QWidget>(*shown, "copyPathIcon")->isVisible());
    EXPECT_TRUE(child<QWidget>(*shown, "libraryNote")->isVisible());
    // Rename stays in the list for a library item; it is disabled below and explains itself in its
    // tooltip instead of disappearing.
    EXPECT_EQ(buttonTitles(*shown), (QStringList{"Rename", "Open Library Folder", "Copy Name"}));

    auto* pencil = child<QAbstractButton>(*shown, "pencilButton");
    EXPECT_FALSE(pencil->isEnabled());
    EXPECT_EQ(pencil->toolTip(), "Photos Library photos can't be renamed here.");
    EXPECT_FALSE(shown->button(Action::rename)->isEnabled());
    EXPECT_EQ(shown->button(Action::rename)->toolTip(), "Photos Library photos can't be renamed here.");
    // Called directly, past the disabled buttons: beginRename() has to refuse a library item by
    // itself.
    shown->beginRename();
    EXPECT_FALSE(shown->isRenaming());
}

TEST_F(PhotoInfoPanelTest, MissingFactsShowDashes)
{
    // The file is never created and has no scan data, so neither the disk nor the scan can supply
    // a fact. The cards stay with a dash, while the size badge is hidden.
    auto shown = panel(fileId(dir.filePath("gone.png")));
    EXPECT_EQ(cardValue(*shown, "Dimensions"), "—");
    EXPECT_EQ(cardValue(*shown, "Created"), "—");
    EXPECT_EQ(cardValue(*shown, "Modified"), "—");
    EXPECT_FALSE(child<TextBadge>(*shown, "sizeBadge")->isVisible());
}

TEST_F(PhotoInfoPanelTest, CloseButtonAndEscapeOnlyWithACloseAction)
{
    const QString id = photoFile("a.jpg");
    // findChild() would also find a hidden widget, so null means that the button was not created
    // at all.
    EXPECT_EQ(child<QWidget>(*panel(id), "closeButton"), nullptr);

    int closes = 0;
    auto shown = panel(id, [&] { ++closes; });
    QTest::mouseClick(child<QAbstractButton>(*shown, "closeButton"), Qt::LeftButton);
    activate(shown.get());
    QTest::keyClick(shown.get(), Qt::Key_Escape);
    // One call from the click and one from Escape: each way out calls the owner exactly once.
    EXPECT_EQ(closes, 2);
}

TEST_F(PhotoInfoPanelTest, InvalidNamesKeepTheEditorOpenWithTheEnginesMessage)
{
    const QString id = photoFile("folder/a.jpg");
    photoFile("folder/taken.jpg");
    auto shown = panel(id);
    // Covers empty and blank names, forbidden characters, a leading dot and a name already in use.
    // The last is tried with and without its extension, and both must be refused.
    const QStringList names{"", "   ", "x/y", "x:y", ".hidden", "taken.jpg", "taken"};
    for (const QString& name : names) {
        // From the second round on the editor is still open with the previous error, so this also
        // checks that beginning again keeps it open.
        shown->beginRename();
        ASSERT_TRUE(shown->isRenaming());
        shown->renameEditor()->setText(name);
        // Asks the engine directly for the message the panel should show. The attempt is refused,
        // so it leaves the file as it was for commitRename(); if it ever succeeded, std::get would
        // throw and fail the test.
        const auto expected = std::get<FullLibraryScanViewModel::PhotoRenameError>(env().engine.renamePhoto(id, name));
        shown->commitRename();
        EXPECT_TRUE(shown->isRenaming()) << name.toStdString();
        EXPECT_EQ(shown->renameError(), expected.localizedDescription()) << name.toStdString();
        // The refused text stays in the field, ready to be corrected.
        EXPECT_EQ(shown->renameEditor()->text(), name);
    }
    // Cancelling drops both the editor and the last message, and the file still has its old name.
    QTest::mouseClick(shown->findChild<QAbstractButton*>("cancelRenameButton"), Qt::LeftButton);
    EXPECT_FALSE(shown->isRenaming());
    EXPECT_EQ(shown->renameError(), std::nullopt);
    EXPECT_TRUE(QFileInfo::exists(PhotoIdentifier::rest(id)));
}

TEST_F(PhotoInfoPanelTest, CopyPutsThePlainTextOnTheClipboardAndMovesTheConfirmation)
{
    const QString id = photoFile("dir/copy me.jpg");
    auto shown = panel(id);
    QTest::mouseClick(shown->button(Action::copyName), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "copy me.jpg");
    EXPECT_EQ(shown->button(Action::copyName)->text(), "Copied");

    QTest::mouseClick(shown->button(Action::copyPath), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), PhotoIdentifier::rest(id));
    // Only one control at a time carries the confirmation, so copying the path gives the first
    // button its own title back.
    EXPECT_EQ(shown->button(Action::copyName)->text(), "Copy Name");
    EXPECT_EQ(shown->button(Action::copyPath)->text(), "Copied");

    QTest::mouseClick(child<QAbstractButton>(*shown, "copyPathIcon"), Qt::LeftButton);
    // The icon has a label of its own although it also stands for the path; the Copy Path button
    // therefore loses its "Copied" when the icon is clicked.
    EXPECT_EQ(shown->copiedLabel(), "path-icon");
    EXPECT_EQ(shown->button(Action::copyPath)->text(), "Copy Path");
    // The real timer clears it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shown->copiedLabel().has_value(); }, 5000));
}

TEST_F(PhotoInfoPanelTest, DeleteSitsBesideRenameAndCallsTheOwner)
{
    int deletes = 0;
    // Passing a delete action is what makes the button appear. The panel only reports the click,
    // exactly once, to the owner.
    auto file = panel(photoFile("a.jpg"), {}, [&] { ++deletes; });
    EXPECT_EQ(buttonTitles(*file), (QStringList{"Rename", "Delete Photo", "Show in File Manager", "Copy Name", "Copy Path"}));
    QTest::mouseClick(file->button(Action::deletePhoto), Qt::LeftButton);
    EXPECT_EQ(deletes, 1);
}

TEST_F(PhotoInfoPanelTest, AnotherPhotoClosesTheEditorAndItsMessage)
{
    const QString first = photoFile("a.jpg");
    auto shown = panel(first);
    shown->beginRename();
    // An empty name is refused, which leaves an open editor with a message. The ASSERT makes sure
    // there is something for setIdentifier() to clear.
    shown->renameEditor()->setText("");
    shown->commitRename();
    ASSERT_TRUE(shown->renameError().has_value());
    shown->setIdentifier(photoFile("b.jpg"));
    EXPECT_FALSE(shown->isRenaming());
    EXPECT_EQ(shown->renameError(), std::nullopt);
    EXPECT_EQ(child<ElidedTextBlock>(*shown, "nameText")->text(), "b.jpg");
}

TEST_F(PhotoInfoPanelTest, RevealShowsFilesAndOpensTheLibraryFolderOnlyWhenItExists)
{
    const QString id = photoFile("r/a.jpg");
    auto file = panel(id);
    QTest::mouseClick(file->button(Action::reveal), Qt::LeftButton);
    // A file is handed to the desktop to be pointed out in its folder, whereas a library item
    // opens the library's folder as a URL. The two lists keep these requests apart.
    EXPECT_EQ(desktop->revealed, QStringList{PhotoIdentifier::rest(id)});
    EXPECT_TRUE(desktop->openedUrls.empty());

    photoLibrary->add("L1");
    auto item = panel("photos:L1");
    QTest::mouseClick(item->button(Action::reveal), Qt::LeftButton);
    ASSERT_EQ(desktop->openedUrls.size(), 1u);
    EXPECT_EQ(desktop->openedUrls.front(), QUrl::fromLocalFile(photoLibrary->root));

    // The folder goes away while the panel is open, so its existence has to be checked at the
    // click and not when the panel is built. Both counts stay at 1: no URL is opened and nothing
    // is revealed in its place.
    QDir(photoLibrary->root).removeRecursively();
    QTest::mouseClick(item->button(Action::reveal), Qt::LeftButton);
    EXPECT_EQ(desktop->openedUrls.size(), 1u);
    EXPECT_EQ(desktop->revealed.size(), 1);
}

// When the desktop shows nothing, the user is told, with the folder that holds the photo.
TEST_F(PhotoInfoPanelTest, ARevealThatNoFileManagerAnsweredSaysSo)
{
    // Both have to fail for a file: when the reveal gets no answer, opening the containing folder
    // is still tried, and only then is the user told.
    desktop->revealSucceeds = false;
    desktop->openUrlSucceeds = false;
    const QString id = photoFile("r/a.jpg");
    auto file = panel(id);
    QTest::mouseClick(file->button(Action::reveal), Qt::LeftButton);
    // For a file the message comes some time after the click, so the test has to let events run
    // until it arrives.
    ASSERT_TRUE(QTest::qWaitFor([&] { return presenter->requests.size() == 1; }, 2000));
    EXPECT_EQ(presenter->requests[0].title, "No File Manager Answered");
    EXPECT_EQ(presenter->requests[0].message,
              QStringLiteral("Trelvane couldn\u2019t show \u201Ca.jpg\u201D: no file manager answered, and its folder "
                             "couldn\u2019t be opened either. The photo is in \u201C%1\u201D.")
                  .arg(QFileInfo(PhotoIdentifier::rest(id)).absolutePath()));
    EXPECT_EQ(presenter->requests[0].buttons, QStringList{"OK"});

    photoLibrary->add("L1");
    auto item = panel("photos:L1");
    QTest::mouseClick(item->button(Action::reveal), Qt::LeftButton);
    // For the library folder the message is already there when the click returns, so no waiting is
    // needed.
    ASSERT_EQ(presenter->requests.size(), 2);
    EXPECT_EQ(presenter->requests[1].title, "No File Manager Answered");
    EXPECT_EQ(presenter->requests[1].message,
              QStringLiteral("Trelvane couldn\u2019t open the photo library\u2019s folder \u201C%1\u201D: no file "
                             "manager answered.")
                  .arg(photoLibrary->root));

    // A reveal the desktop answered says nothing.
    desktop->revealSucceeds = true;
    QTest::mouseClick(file->button(Action::reveal), Qt::LeftButton);
    // The count includes the earlier reveal that failed, so this second one brings it to 2.
    ASSERT_TRUE(QTest::qWaitFor([&] { return desktop->revealed.size() == 2; }, 2000));
    // Gives a late message the chance to appear before the count is checked; without this the test
    // could pass too early.
    QCoreApplication::processEvents();
    EXPECT_EQ(presenter->requests.size(), 2);
}

// A photo of a source whose folder cannot be reached (its drive unplugged): Rename and Show in
// File Manager say the source is not connected instead of the system's error, and ask nothing
// of the desktop.
TEST_F(PhotoInfoPanelTest, FileActionsOnAPhotoOfASourceNotConnectedSaySo)
{
    // The Away folder is never created, which is how the source comes to be out of reach. The
    // stored source and scan data still tie the photo to it, and the messages take the name "Away"
    // from there.
    const QString id = fileId(dir.filePath("Away/a.jpg"));
    storeSources({folderSource(dir.filePath("Away"))});
    LibraryScanData data;
    addPhoto(data, id, "Away");
    storeScanData(data);
    start(collaborators());
    auto shown = panel(id);

    shown->beginRename();
    // A valid name, so the refusal can only come from the unreachable source. The editor stays
    // open, and the rename can be tried again once the drive is back.
    shown->renameEditor()->setText("b");
    shown->commitRename();
    EXPECT_TRUE(shown->isRenaming());
    EXPECT_EQ(shown->renameError(),
              QStringLiteral("Couldn't rename: \u201CAway\u201D is not connected, so the photo can't be reached. Its "
                             "photos are kept; connect it and try again."));

    QTest::mouseClick(shown->button(Action::reveal), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return presenter->requests.size() == 1; }, 2000));
    EXPECT_EQ(presenter->requests[0].title, "Drive Not Connected");
    EXPECT_EQ(presenter->requests[0].message,
              QStringLiteral("\u201Ca.jpg\u201D can\u2019t be shown: \u201CAway\u201D is not connected. Its photos are "
                             "kept; connect it and try again."));
    EXPECT_TRUE(desktop->revealed.isEmpty());
}

TEST_F(PhotoInfoPanelTest, LongNamesStayWithinTheirLines)
{
    // Longer than a file name may be, so only the identifier carries it.
    const QString longName = QString(300, u'n') + ".jpg";
    auto shown = panel(fileId(dir.filePath("deep/" + longName)));
    // Lets the layout settle first, since the heights and the shortened texts depend on the final
    // width.
    QApplication::processEvents();
    auto* name = child<ElidedTextBlock>(*shown, "nameText");
    auto* location = child<ElidedTextBlock>(*shown, "locationText");
    EXPECT_EQ(name->text(), longName);
    // text() keeps the full name while shownText() is what fits, so the ellipsis must appear only
    // in the latter.
    EXPECT_TRUE(name->shownText().contains(u'…'));
    EXPECT_TRUE(location->shownText().contains(u'…'));
    const int line = QFontMetrics(name->font()).lineSpacing();
    // At most four lines for the name and three for the location, with 8 pixels to spare: a line
    // spacing of 15 allows a name 4 * 15 + 8 = 68 pixels high.
    EXPECT_LE(name->height(), 4 * line + 8);
    EXPECT_LE(location->height(), 3 * QFontMetrics(location->font()).lineSpacing() + 8);
    // Nothing in the panel asks for more than the column's width.
    EXPECT_LE(shown->minimumSizeHint().width(), 292);
}

TEST_F(PhotoInfoPanelTest, OpenPanelFollowsTheScanData)
{
    const QString id = startWithScannedPhoto();

    auto shown = panel(id);
    // Checked first, so that the dash below is known to be a change.
    ASSERT_EQ(cardValue(*shown, "Dimensions"), "4032 × 3024");
    engine->resetAllScanData();
    // No events are processed in between: the open panel has to be up to date by the time the
    // reset returns.
    EXPECT_EQ(cardValue(*shown, "Dimensions"), "—");
}

// A button measures its title once and keeps the answer: a new title, font or width must
// still be measured and drawn anew.
TEST(PanelActionButton, NewTitleFontOrWidthIsMeasuredAndDrawnAnew)
{
    PanelActionButton button(QStringLiteral("Copy"), QStringLiteral("doc.on.doc"), QColor(Qt::blue));
    // The size is fixed here and not changed along with the title, so a different picture comes
    // from the title and not from a resized button.
    button.resize(160, button.sizeHint().height());
    const QSize shortHint = button.sizeHint();
    const QImage shortTitle = button.grab().toImage();

    button.setText(QStringLiteral("Copy the whole path"));
    EXPECT_GT(button.sizeHint().width(), shortHint.width());
    const QImage longTitle = button.grab().toImage();
    EXPECT_NE(longTitle, shortTitle);

    QFont larger = button.font();
    larger.setPixelSize(22);
    button.setFont(larger);
    EXPECT_GT(button.sizeHint().height(), shortHint.height());
    // Still drawn at the old size: the larger font alone must change the picture, even before a
    // layout acts on the new hint.
    EXPECT_NE(button.grab().toImage(), longTitle);

    // Narrower, the title shrinks or is cut: it is drawn differently again.
    const QImage wide = button.grab().toImage();
    button.resize(70, button.height());
    // Images of different sizes are never equal, so both are cut to the same left 70 columns; only
    // then does a difference show that the title was laid out again for the new width.
    EXPECT_NE(button.grab().toImage().copy(0, 0, 70, button.height()), wide.copy(0, 0, 70, button.height()));
}
