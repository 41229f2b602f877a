/*
 * Runs the folder scan on real directory trees built in temporary directories and compares what it
 * lists with what each tree should give. The trees cover file types, skipped folders, links,
 * special files, names that are not valid UTF-8 and mount points. Two outside influences are
 * replaced: the device lookup by a function passed to the service, and the folder dialog by a
 * chooser with a preset answer. Most checks compare paths relative to the scanned root as sets, so
 * the order of the walk does not matter.
 */
#include "services/folders/FolderScanService.h"

#include "platform/RawFileNames.h"
#include "platform/desktop/FolderChooser.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

// Stands in for the dialog: it keeps every request for later checks and answers at once, without
// suspending. An empty answer plays a user who chose nothing.
class AnsweringChooser : public FolderChooser {
public:
    std::optional<QString> answer;
    std::vector<FolderChooserRequest> requests;

    QCoro::Task<std::optional<QString>> chooseFolder(FolderChooserRequest request) override
    {
        requests.push_back(request);
        co_return answer;
    }
};

void touch(const QString& path)
{
    // Missing parent folders are made first, so a nested name such as "a/b/c/deep.png" needs no
    // other setup.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // A failed ASSERT in a helper leaves only the helper, so the calling test still runs on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

QSet<QString> relativeTo(const QString& root, const QStringList& paths)
{
    QSet<QString> out;
    for (const QString& path : paths)
        out.insert(QDir(root).relativeFilePath(path));
    return out;
}

} // namespace

TEST(FolderScanServiceTest, ListsImagesAndSkipsHiddenEntriesSkippedFoldersAndPackages)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    // Near misses that must still be scanned: "library" and "LIBRARY" differ from the skipped
    // "Library" in case, "Libraryish" only starts like it, and "Export.photos" and
    // "Other.pkgfolder" merely resemble package names. Image extensions count in either case, as
    // in "IMG_1.JPG" and "raw.CR3".
    const QStringList listed = {
        "IMG_1.JPG", "scan.Tif", "a/b/c/deep.png", "library/lower.heic", "Export.photos/e.webp",
        "Other.pkgfolder/inside.gif", "a/Libraryish/x.dng", "a/b/raw.CR3", "a/b/LIBRARY/upper.avif",
    };
    // "jpg" is a whole name without an extension, and "trailingdot." has an empty one. Package
    // endings match in any case ("Tool.APP"), unlike the folder name "Library", which is skipped
    // at the top and further down alike.
    const QStringList unlisted = {
        "notes.txt", "video.mov", "noextension", "jpg", "trailingdot.", ".hidden.jpg", ".hiddenFolder/h.jpg",
        "Library/top.jpg", "a/b/Library/deep.jpg", "node_modules/n.jpg", ".git/g.jpg", "$RECYCLE.BIN/r.jpg",
        "System Volume Information/s.jpg", "Photos.photoslibrary/p.jpg", "Tool.APP/t.jpg", "App.xcodeproj/x.png",
        "Assets.xcassets/i.png", "Kit.Framework/k.png", "CoreSimulator/c.png",
    };
    for (const QString& name : listed + unlisted)
        touch(root + '/' + name);

    EXPECT_EQ(relativeTo(root, FolderScanService().findImageFiles(root)),
              QSet<QString>(listed.begin(), listed.end()));
}

TEST(FolderScanServiceTest, AStoppedWalkEntersNoFurtherFolder)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    for (const QString& name : QStringList{"top.jpg", "a/inner.jpg", "a/b/deeper.jpg"})
        touch(root + '/' + name);
    CancellationToken stop;
    // Cancelled before the walk begins: files directly in the root are still listed, but neither
    // "a" nor anything below it is entered.
    stop.cancel();
    EXPECT_EQ(relativeTo(root, FolderScanService().findImageFiles(root, stop)), QSet<QString>{"top.jpg"});
}

TEST(FolderScanServiceTest, ListsRegularFilesOnlyAndNeverFollowsFolderLinks)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    touch(root + "/photos/real.jpg");
    touch(root + "/elsewhere/outside.jpg");
    // A folder with an image's name: the extension alone must not get it listed.
    ASSERT_TRUE(QDir(root).mkpath("photos/folder.jpg"));
    // Opening a pipe for reading can block until something writes to it, so a pipe listed as a
    // photo could hang a later decode.
    ASSERT_EQ(::mkfifo(QFile::encodeName(root + "/photos/pipe.jpg").constData(), 0600), 0);
    // A link to a regular file is a photo; a link back up the tree would loop forever, and a
    // link to a folder elsewhere would scan outside the chosen folder.
    ASSERT_TRUE(QFile::link(root + "/photos/real.jpg", root + "/photos/linked.jpg"));
    ASSERT_TRUE(QFile::link(root + "/photos", root + "/photos/loop"));
    // The link's own name ends in .jpg, so only a look at its target shows that it is a folder.
    // The next two links likewise need their target checked: one leads to a pipe, the other to
    // nothing.
    ASSERT_TRUE(QFile::link(root + "/elsewhere", root + "/photos/away.jpg"));
    ASSERT_TRUE(QFile::link(root + "/photos/pipe.jpg", root + "/photos/pipelink.jpg"));
    ASSERT_TRUE(QFile::link(root + "/gone.jpg", root + "/photos/dangling.jpg"));

    const QString photos = root + "/photos";
    EXPECT_EQ(relativeTo(photos, FolderScanService().findImageFiles(photos)),
              (QSet<QString>{"real.jpg", "linked.jpg"}));
}

// A name that is not valid UTF-8 would be listed under a path that names no file: such files,
// and folders, are left out and counted, and only those that would have been scanned count.
TEST(FolderScanServiceTest, NamesThatAreNotValidUtf8AreSkippedAndCounted)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    touch(root + "/café.jpg"); // valid UTF-8
    using namespace RawFileNames;
    ASSERT_TRUE(createFile(join(root, latin1Cafe)));
    ASSERT_TRUE(createFile(join(root, "notes\xE9.txt")));
    ASSERT_TRUE(createFolder(join(root, "d\xE9j\xE0")));
    ASSERT_TRUE(createFile(join(root, "d\xE9j\xE0/inside.jpg")));
    touch(root + "/node_modules/keep.txt");
    // Inside a skipped folder, so this bad name must not raise the count. The valid file made
    // before it is there to create the folder.
    ASSERT_TRUE(createFile(join(root, "node_modules/x\xFF.jpg")));

    const ImageFileListing listing = FolderScanService().listImageFiles(root);
    EXPECT_EQ(listing.files, QStringList({root + "/café.jpg"}));
    // The photo inside the badly named folder adds nothing of its own, because that folder is
    // never entered.
    EXPECT_EQ(listing.unreadableNames, 2); // the photo and the folder, not the notes
    EXPECT_EQ(FolderScanService().findImageFiles(root), listing.files);
}

TEST(FolderScanServiceTest, MissingFolderOrAFileGivesNothing)
{
    QTemporaryDir dir;
    touch(dir.filePath("single.jpg"));
    EXPECT_TRUE(FolderScanService().findImageFiles(dir.filePath("missing")).isEmpty());
    EXPECT_TRUE(FolderScanService().findImageFiles(dir.filePath("single.jpg")).isEmpty());
}

// The listing names every folder with an image at any depth and those of them whose device
// differs from their parent folder's: drives mounted inside the folder, or the folder itself
// on one. Folders without images are not asked about.
TEST(FolderScanServiceTest, FoldersWithImagesAndTheirMountPointsAreListed)
{
    QTemporaryDir dir;
    const QString root = dir.filePath("Pictures");
    for (const char* file : {"top.jpg", "2019/a.jpg", "camera/DCIM/b.jpg", "camera/notes.txt", "empty/c.txt"})
        touch(root + u'/' + QString::fromLatin1(file));
    QStringList asked;
    const auto listingWith = [&](QString driveAt) {
        return FolderScanService([&, driveAt](const QString& folder) -> std::optional<quint64> {
                   asked.append(folder);
                   // The slash keeps a sibling whose name merely begins like the drive's from
                   // counting as part of it. Everything at or below driveAt is on device 2, the
                   // rest on device 1.
                   return folder == driveAt || folder.startsWith(driveAt + u'/') ? 2 : 1;
               })
            .listImageFiles(root);
    };
    const ImageFileListing listing = listingWith(root + "/camera");
    // "camera" holds no image directly but is named because of DCIM/b.jpg below it.
    EXPECT_EQ(listing.foldersWithImages,
              QSet<QString>({root, root + "/2019", root + "/camera", root + "/camera/DCIM"}));
    // "camera" is on device 2 and its parent on 1, so it is a mount point. "camera/DCIM" is on 2
    // like its parent, so it is not.
    EXPECT_EQ(listing.mountPoints, QSet<QString>{root + "/camera"});
    EXPECT_FALSE(asked.contains(root + "/empty"));
    EXPECT_EQ(listingWith(root).mountPoints, QSet<QString>{root}) << "the folder itself on a drive";
    EXPECT_TRUE(FolderScanService().listImageFiles(dir.filePath("none")).foldersWithImages.isEmpty());
}

TEST(FolderScanServiceTest, ChooseFolderAsksWithTheScanTextsAndPassesTheAnswerOn)
{
    AnsweringChooser chooser;
    chooser.answer = QStringLiteral("/home/someone/Pictures");
    const auto chosen = QCoro::waitFor(FolderScanService().chooseFolder(chooser, QStringLiteral("/home/someone")));
    EXPECT_EQ(chosen, QStringLiteral("/home/someone/Pictures"));
    ASSERT_EQ(chooser.requests.size(), 1u);
    EXPECT_EQ(chooser.requests[0].prompt, QStringLiteral("Select Folder to Scan"));
    EXPECT_EQ(chooser.requests[0].message,
              QStringLiteral("Choose a folder — Trelvane will scan it (including subfolders) for photos."));
    EXPECT_EQ(chooser.requests[0].startDirectory, QStringLiteral("/home/someone"));

    chooser.answer.reset();
    EXPECT_FALSE(QCoro::waitFor(FolderScanService().chooseFolder(chooser)).has_value());
    EXPECT_TRUE(chooser.requests.back().startDirectory.isEmpty());
}
