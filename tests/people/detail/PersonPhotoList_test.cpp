/*
 * Checks the list of photo identifiers behind a person's detail, with plain strings and no engine.
 * Both kinds of change return whether they touched a shown entry.
 */
#include "people/PersonPhotoList.h"

#include <gtest/gtest.h>

TEST(PersonPhotoListTest, DeletionsDropAndRenamesReplaceInPlace)
{
    PersonPhotoList list({"file:/a", "file:/b", "file:/c"});
    EXPECT_TRUE(list.markDeleted("file:/b"));
    EXPECT_EQ(list.visibleIdentifiers(), (QStringList{"file:/a", "file:/c"}));
    // A photo already dropped and one that was never listed both report no change.
    EXPECT_FALSE(list.markDeleted("file:/b"));
    EXPECT_FALSE(list.markDeleted("file:/x"));

    // Twice renamed: one entry, shown under the latest name, deleted under it.
    EXPECT_TRUE(list.applyRename("file:/a", "file:/a2"));
    EXPECT_TRUE(list.applyRename("file:/a2", "file:/a3"));
    EXPECT_EQ(list.visibleIdentifiers(), (QStringList{"file:/a3", "file:/c"}));
    EXPECT_FALSE(list.markDeleted("file:/a"));
    EXPECT_TRUE(list.markDeleted("file:/a3"));
    EXPECT_EQ(list.visibleIdentifiers(), QStringList{"file:/c"});
}

TEST(PersonPhotoListTest, RenameOfAnotherPhotoChangesNothing)
{
    PersonPhotoList list({"file:/a"});
    // The old name decides: it isn't listed, so the match on the new name has no effect.
    EXPECT_FALSE(list.applyRename("file:/other", "file:/a"));
    EXPECT_EQ(list.visibleIdentifiers(), QStringList{"file:/a"});
}

TEST(PersonPhotoListTest, PhotoRenamedToADeletedPhotosNameStaysShown)
{
    PersonPhotoList list({"file:/a", "file:/b"});
    ASSERT_TRUE(list.markDeleted("file:/a"));
    // The file name is free again; b takes it.
    EXPECT_TRUE(list.applyRename("file:/b", "file:/a"));
    // Entry a is gone and entry b now carries its name. A deletion remembered by name alone would
    // hide b here.
    EXPECT_EQ(list.visibleIdentifiers(), QStringList{"file:/a"});
    EXPECT_TRUE(list.markDeleted("file:/a"));
    EXPECT_TRUE(list.visibleIdentifiers().isEmpty());
}
