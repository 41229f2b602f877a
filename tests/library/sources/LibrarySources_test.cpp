/*
 * Checks how a source label leads to a selection, a folder source or a reconnect prompt, and the
 * exact texts and symbols shown for it. Labels are plain strings that several folders may share,
 * so lookups by label settle on the first match and the tests tell namesakes apart by id. The
 * photo library is also picked by its label but is no folder source, so folder lookups find
 * nothing for it.
 */
#include "library/LibrarySources.h"

#include <gtest/gtest.h>

using namespace LibrarySources;

namespace {

// Each call makes a fresh id, so two folders of the same name stay distinguishable.
FolderSource folder(const QString& name)
{
    FolderSource source;
    source.id = QUuid::createUuid();
    source.name = name;
    return source;
}

} // namespace

TEST(LibrarySources, selectionStaysWhileListedElseFallsToTheFirst)
{
    struct Case {
        std::optional<QString> selected;
        QStringList labels;
        std::optional<QString> expected;
    };
    // A selection no longer listed, like "Gone", gives way to the first label. An empty list
    // yields no selection, even when one was set before.
    const Case cases[] = {
        {std::nullopt, {"Apple Photos Library", "Pics"}, "Apple Photos Library"},
        {"Pics", {"Apple Photos Library", "Pics"}, "Pics"},
        {"Gone", {"Apple Photos Library", "Pics"}, "Apple Photos Library"},
        {"pics", {"Pics", "Other"}, "Pics"}, // exact equality only
        {"Pics", {}, std::nullopt},
        {std::nullopt, {}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(validatedSelection(c.selected, c.labels), c.expected) << c.selected.value_or("none").toStdString();
}

TEST(LibrarySources, aLabelNeedsReconnectThroughItsFirstNamesake)
{
    const FolderSource first = folder("Trips");
    const FolderSource second = folder("Trips");
    const QList<FolderSource> sources{first, second, folder("Home")};
    EXPECT_EQ(folderSourceNamed("Trips", sources)->id, first.id);
    EXPECT_FALSE(folderSourceNamed("Apple Photos Library", sources));

    // The last argument holds the ids of sources that need reconnecting; the label is resolved to
    // a source first, and that source's id is then looked up there.
    EXPECT_EQ(sourceNeedingReconnect("Trips", sources, {first.id})->id, first.id);
    // Only the first source of a name counts, as the menu shows one row per label.
    EXPECT_FALSE(sourceNeedingReconnect("Trips", sources, {second.id}));
    EXPECT_FALSE(sourceNeedingReconnect("Apple Photos Library", sources, {first.id}));
}

TEST(LibrarySources, texts)
{
    // Counts go in as plain digits, with no singular form for 1 and no thousands separator for
    // 12000.
    EXPECT_EQ(menuRowText("Pics", 1), QString::fromUtf8("Pics \u2014 1 photos"));
    EXPECT_EQ(menuRowText("Pics", 12000), QString::fromUtf8("Pics \u2014 12000 photos"));
    EXPECT_EQ(reconnectMenuRowText("Pics", SourceConnection::Absence::unreachable),
              QString::fromUtf8("Pics \u2014 needs reconnect"));
    EXPECT_EQ(reconnectMenuRowText("Pics", SourceConnection::Absence::driveNotConnected),
              QString::fromUtf8("Pics \u2014 not connected"));
    EXPECT_EQ(menuButtonText("Pics", 0), QString::fromUtf8("Pics \u00B7 0"));
    // The library keeps its stored label but is shown under its own name.
    EXPECT_EQ(menuRowText("Apple Photos Library", 2), QString::fromUtf8("Photos Library \u2014 2 photos"));
    EXPECT_EQ(menuButtonText("Apple Photos Library", 2), QString::fromUtf8("Photos Library \u00B7 2"));
    // Without a selection the count is dropped: the 5 appears nowhere.
    EXPECT_EQ(menuButtonText(std::nullopt, 5), "Select Source");
    // Both texts say the photos are kept, but only an unreachable folder is offered a reconnect,
    // since it may have moved.
    EXPECT_EQ(lostAccessText(folder("Trips"), SourceConnection::Absence::driveNotConnected),
              QString::fromUtf8("Trips is not connected \u2014 its photos are kept. Connect its drive to see them again."));
    EXPECT_EQ(lostAccessText(folder("Trips"), SourceConnection::Absence::unreachable),
              QString::fromUtf8("Trips can't be reached \u2014 its photos are kept. Connect its drive, or reconnect its "
                                "folder if it moved, to see them again."));
    EXPECT_EQ(unavailableText("Trips"), "\"Trips\" isn't connected right now, so its photos can't be shown.");
    EXPECT_EQ(monthCountText(1), "1 items");
    // The symbol is chosen by the stored label, not by the name shown; any other label here, or
    // none, gets the folder.
    EXPECT_EQ(sourceSymbol(QString("Apple Photos Library")), "photo.on.rectangle.angled");
    EXPECT_EQ(sourceSymbol(QString("Pics")), "folder");
    EXPECT_EQ(sourceSymbol(std::nullopt), "folder");
}
