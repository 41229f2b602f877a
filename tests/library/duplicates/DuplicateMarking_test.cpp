/*
 * Checks how the photos to remove are worked out from hand marks, Auto Mark and the groups that
 * exist at the moment of asking. A hand mark is stored under a criterion and a group id and can
 * outlive its group, so some tests change the groups after marking and ask again. Groups are
 * handed over either through a callback or as a plain list. Auto Mark and Select All both leave
 * the first photo of a group alone. No files are read: identifiers are made-up strings and sizes
 * come from a lambda.
 */
#include "library/duplicates/DuplicateMarking.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using Criteria = DuplicateMarking::Criteria;
using Group = DuplicateMarking::Group;

// Numbers start at 1 while list indexes start at 0, so photos("a", 3)[2] is file:/p/a3.jpg.
QStringList photos(const QString& stem, int count)
{
    QStringList list;
    for (int i = 1; i <= count; ++i)
        list << QStringLiteral("file:/p/%1%2.jpg").arg(stem).arg(i);
    return list;
}

// Groups per criterion, as the engine would give them now.
struct Groups {
    QHash<Criteria, QList<Group>> byCriteria;
    // The lambda keeps a pointer to this object and looks the criterion up when called, so it must
    // not outlive the object, and a later change to byCriteria is seen. A criterion without an
    // entry gives an empty list.
    DuplicateMarking::GroupSource source() const
    {
        return [this](Criteria c) { return byCriteria.value(c); };
    }
};

QSet<QString> setOf(const QStringList& list)
{
    return QSet<QString>(list.begin(), list.end());
}

TEST(DuplicateMarking, AutoMarkTakesEveryPhotoAfterTheFirstIncludingHiddenOnes)
{
    Groups groups;
    // Twelve is more than the eight photos a collapsed row shows, so photos 9 to 12 are the hidden
    // ones.
    const Group big{QStringLiteral("g1"), photos(QStringLiteral("a"), 12)};
    const Group pair{QStringLiteral("g2"), photos(QStringLiteral("b"), 2)};
    groups.byCriteria[Criteria::similarPhotos] = {big, pair};
    DuplicateMarking marking;
    // Hand marks are ignored while Auto Mark is on.
    marking.setMark(Criteria::similarPhotos, QStringLiteral("g2"), pair.identifiers[0], true);

    const QSet<QString> marked = marking.markedIdentifiers(true, Criteria::similarPhotos, groups.source());
    // Eleven of the big group and one of the pair make 12. The pair's hand-marked first photo is
    // not among them.
    QSet<QString> expected = setOf(big.identifiers.mid(1));
    expected.insert(pair.identifiers[1]);
    EXPECT_EQ(marked, expected);
    EXPECT_EQ(marked.size(), 12);
}

TEST(DuplicateMarking, HandMarksCountOnlyWhileTheirGroupHoldsThePhoto)
{
    const QStringList a = photos(QStringLiteral("a"), 3);
    Groups groups;
    groups.byCriteria[Criteria::similarPhotos] = {Group{QStringLiteral("s1"), a}};
    groups.byCriteria[Criteria::exactMatch] = {Group{QStringLiteral("x1"), a.mid(0, 2)}};

    DuplicateMarking marking;
    marking.setMark(Criteria::similarPhotos, QStringLiteral("s1"), a[2], true);
    marking.setMark(Criteria::exactMatch, QStringLiteral("x1"), a[1], true);
    // Made under a similar group whose id has since changed.
    marking.setMark(Criteria::similarPhotos, QStringLiteral("gone"), a[0], true);
    // A photo that is not in the group it was marked in.
    marking.setMark(Criteria::exactMatch, QStringLiteral("x1"), QStringLiteral("file:/p/elsewhere.jpg"), true);

    struct Case {
        const char* name;
        Criteria current;
        QSet<QString> expected;
    };
    // The same two photos are expected from each view: a[2] through s1 and a[1] through x1. The
    // mark under the id gone finds no group, and elsewhere.jpg is not a member of x1. File names
    // have no groups here, so that view adds nothing of its own.
    const Case cases[] = {
        // Marks of the other criterion still count while their group holds the photo.
        {"viewing similar", Criteria::similarPhotos, {a[1], a[2]}},
        {"viewing exact", Criteria::exactMatch, {a[1], a[2]}},
        {"viewing names", Criteria::fileName, {a[1], a[2]}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(marking.markedIdentifiers(false, c.current, groups.source()), c.expected) << c.name;

    // A rescan moves a[2] out of its similar group: its mark stops counting.
    groups.byCriteria[Criteria::similarPhotos] = {Group{QStringLiteral("s1"), a.mid(0, 2)}};
    EXPECT_EQ(marking.markedIdentifiers(false, Criteria::similarPhotos, groups.source()), QSet<QString>{a[1]});
}

TEST(DuplicateMarking, SetMarkKeepsAnEmptiedEntryThatMarksNothing)
{
    DuplicateMarking marking;
    marking.setMark(Criteria::fileSize, QStringLiteral("g"), QStringLiteral("file:/x"), true);
    marking.setMark(Criteria::fileSize, QStringLiteral("g"), QStringLiteral("file:/x"), false);
    // An emptied entry and one that was never made both give an empty selection, so hasEntry is
    // what tells them apart.
    EXPECT_TRUE(marking.hasEntry(Criteria::fileSize, QStringLiteral("g")));
    EXPECT_TRUE(marking.manualSelection(Criteria::fileSize, QStringLiteral("g")).isEmpty());
    EXPECT_FALSE(marking.hasEntry(Criteria::exactMatch, QStringLiteral("g")));
}

TEST(DuplicateMarking, ByteCountCoversMarksOfTheCurrentGroupsOnly)
{
    const QStringList a = photos(QStringLiteral("a"), 3);
    const QStringList b = {QStringLiteral("photos:one"), QStringLiteral("photos:two"), QStringLiteral("photos:three")};
    const QList<Group> current = {Group{QStringLiteral("g1"), a}, Group{QStringLiteral("g2"), b}};
    QHash<QString, qint64> stored = {{a[0], 100}, {a[1], 200}, {a[2], 400}};
    // Captures by reference, so assigning a new table to stored further down changes the answers.
    // An identifier without a size gives nullopt and adds nothing.
    const auto sizes = [&](const QString& id) -> std::optional<qint64> {
        if (stored.contains(id))
            return stored.value(id);
        return std::nullopt;
    };

    DuplicateMarking marking;
    marking.setMark(Criteria::similarPhotos, QStringLiteral("g1"), a[2], true);
    marking.setMark(Criteria::similarPhotos, QStringLiteral("g2"), b[1], true);
    marking.setMark(Criteria::exactMatch, QStringLiteral("g1"), a[1], true);          // other criterion
    marking.setMark(Criteria::similarPhotos, QStringLiteral("g1"), QStringLiteral("file:/gone"), true);

    struct Case {
        const char* name;
        bool autoMark;
        qint64 expected;
    };
    // Auto Mark adds a[1] and a[2], 200 + 400 = 600. By hand only a[2] adds its 400: b[1] has no
    // size, the exact-match mark belongs to another criterion, and file:/gone is not in g1.
    const Case cases[] = {
        {"auto: every copy after the first; library items add nothing", true, 600},
        {"hand: only the current criterion's marks the groups still hold", false, 400},
    };
    for (const Case& c : cases)
        EXPECT_EQ(marking.markedByteCount(c.autoMark, Criteria::similarPhotos, current, sizes), c.expected) << c.name;

    // Library items alone come to zero.
    DuplicateMarking onlyLibrary;
    onlyLibrary.setMark(Criteria::similarPhotos, QStringLiteral("g2"), b[2], true);
    EXPECT_EQ(onlyLibrary.markedByteCount(false, Criteria::similarPhotos, current, sizes), 0);

    // Sizes from a damaged file saturate instead of wrapping; negative ones add nothing.
    stored = {{a[1], std::numeric_limits<qint64>::max()}, {a[2], std::numeric_limits<qint64>::max() - 1}};
    // The two copies would add up to almost twice the largest qint64, so the sum has to stop at
    // the maximum.
    EXPECT_EQ(marking.markedByteCount(true, Criteria::similarPhotos, current, sizes),
              std::numeric_limits<qint64>::max());
    stored = {{a[1], -500}, {a[2], 7}};
    // A plain sum would be -493; the -500 counts as zero and leaves 7.
    EXPECT_EQ(marking.markedByteCount(true, Criteria::similarPhotos, current, sizes), 7);
}

TEST(DuplicateMarking, SelectAllTouchesTheShownPhotosAfterTheFirst)
{
    const Group group{QStringLiteral("g"), photos(QStringLiteral("a"), 12)};
    DuplicateMarking marking;
    const auto marks = [&] { return marking.manualSelection(Criteria::similarPhotos, group.id); };

    // Collapsed: photos 2 to 8 only, and the row then counts as all marked.
    marking.toggleAllRemovable(Criteria::similarPhotos, group, 8);
    EXPECT_EQ(marks(), setOf(group.identifiers.mid(1, 7)));
    EXPECT_TRUE(marking.allRemovableMarked(Criteria::similarPhotos, group, 8));
    // The same marks give a different answer for twelve shown photos, as indexes 8 to 11 are still
    // unmarked.
    EXPECT_FALSE(marking.allRemovableMarked(Criteria::similarPhotos, group, 12));

    // Expanded with some marked: marks the rest; a second click unmarks every shown one.
    marking.toggleAllRemovable(Criteria::similarPhotos, group, 12);
    // With 7 of 11 marked, the toggle adds the other four rather than clearing the seven; it
    // clears once all the shown ones are marked already.
    EXPECT_EQ(marks(), setOf(group.identifiers.mid(1)));
    marking.toggleAllRemovable(Criteria::similarPhotos, group, 12);
    EXPECT_TRUE(marks().isEmpty());
    EXPECT_FALSE(marking.allRemovableMarked(Criteria::similarPhotos, group, 12));

    // A row showing a single photo has nothing to select.
    const Group lone{QStringLiteral("l"), photos(QStringLiteral("c"), 1)};
    marking.toggleAllRemovable(Criteria::similarPhotos, lone, 8);
    // With nothing removable the answer has to be false: an empty set must not pass for a fully
    // marked one.
    EXPECT_FALSE(marking.allRemovableMarked(Criteria::similarPhotos, lone, 8));
    EXPECT_TRUE(marking.manualSelection(Criteria::similarPhotos, lone.id).isEmpty());
}

TEST(DuplicateMarking, RenamesFollowIntoEverySetAndClearingDropsAll)
{
    const QString before = QStringLiteral("file:/p/old.jpg");
    const QString after = QStringLiteral("file:/p/new.jpg");
    DuplicateMarking marking;
    marking.setMark(Criteria::similarPhotos, QStringLiteral("s"), before, true);
    marking.setMark(Criteria::fileSize, QStringLiteral("z"), before, true);
    marking.setMark(Criteria::fileSize, QStringLiteral("z"), QStringLiteral("file:/p/other.jpg"), true);

    marking.applyRename(before, after);
    EXPECT_EQ(marking.manualSelection(Criteria::similarPhotos, QStringLiteral("s")), QSet<QString>{after});
    // The extra parentheses keep the comma between the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(marking.manualSelection(Criteria::fileSize, QStringLiteral("z")),
              (QSet<QString>{after, QStringLiteral("file:/p/other.jpg")}));

    // The renamed photo counts again once its group holds the new identifier.
    Groups groups;
    groups.byCriteria[Criteria::similarPhotos] = {Group{QStringLiteral("s"), {QStringLiteral("file:/p/a.jpg"), after}}};
    EXPECT_EQ(marking.markedIdentifiers(false, Criteria::similarPhotos, groups.source()), QSet<QString>{after});

    marking.clearManualSelections();
    // Clearing drops the entry itself, whereas unmarking the last photo keeps an empty one.
    EXPECT_FALSE(marking.hasEntry(Criteria::similarPhotos, QStringLiteral("s")));
}

TEST(DuplicateMarking, MarkedGroupsNameTheGroupsEachMarkCameFrom)
{
    const QStringList a = photos(QStringLiteral("a"), 3);
    Groups groups;
    groups.byCriteria[Criteria::similarPhotos] = {Group{QStringLiteral("s"), a}};
    groups.byCriteria[Criteria::fileName] = {Group{QStringLiteral("n"), a.mid(1)}};
    DuplicateMarking marking;
    marking.setMark(Criteria::similarPhotos, QStringLiteral("s"), a[2], true);
    marking.setMark(Criteria::fileName, QStringLiteral("n"), a[2], true);

    const auto byHand = marking.markedGroups(false, Criteria::similarPhotos, groups.source());
    EXPECT_EQ(byHand.size(), 1);
    // a[2] was marked under two criteria, so its one key lists both groups, each with its full
    // member list.
    EXPECT_EQ(byHand.value(a[2]).size(), 2);
    EXPECT_TRUE(byHand.value(a[2]).contains((RemovalGuard::MarkedGroup{Criteria::fileName, a.mid(1)})));
    const auto automatic = marking.markedGroups(true, Criteria::similarPhotos, groups.source());
    EXPECT_EQ(automatic.keys().size(), 2);
    EXPECT_EQ(automatic.value(a[1]), (QList<RemovalGuard::MarkedGroup>{{Criteria::similarPhotos, a}}));
}

TEST(DuplicateMarking, PreviewSiblingsComeFromThePreviewedPhotosGroup)
{
    const QList<Group> groups = {Group{QStringLiteral("g"), photos(QStringLiteral("a"), 3)}};
    EXPECT_TRUE(previewSiblings(std::nullopt, groups).isEmpty());
    // The list includes the previewed photo itself. Without a preview it is empty, and a photo in
    // no group stands alone in it.
    EXPECT_EQ(previewSiblings(groups[0].identifiers[1], groups), groups[0].identifiers);
    EXPECT_EQ(previewSiblings(QStringLiteral("file:/lone"), groups), QStringList(QStringLiteral("file:/lone")));
}

} // namespace
