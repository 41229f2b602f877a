/*
 * Pins the wording around duplicate removal: criterion labels, the remove button, the confirmation
 * and progress texts, the removal summary and the texts for empty lists and lost folders. The
 * functions turn plain values into strings, so the tests compare whole strings and a changed word
 * fails them. The summary takes its reason for failed photos from DeletionMessages, and adds
 * reasons of its own for those the guard kept.
 */
#include "library/duplicates/DuplicateTexts.h"

#include <gtest/gtest.h>

namespace {

using Criteria = DuplicateTexts::Criteria;

TEST(DuplicateTexts, StoredCriteriaAndTitles)
{
    struct Case {
        const char* stored;
        Criteria expected;
        const char* label;
    };
    // Case matters: ExactMatch differs from exactMatch by one capital and so falls back to
    // similarPhotos instead of failing.
    const Case cases[] = {
        {"exactMatch", Criteria::exactMatch, "Match by: Exact Match"},
        {"fileName", Criteria::fileName, "Match by: File Name"},
        {"fileSize", Criteria::fileSize, "Match by: File Size"},
        {"similarPhotos", Criteria::similarPhotos, "Match by: Similar Photos"},
        {"ExactMatch", Criteria::similarPhotos, "Match by: Similar Photos"},
        {"", Criteria::similarPhotos, "Match by: Similar Photos"},
    };
    for (const Case& c : cases) {
        const Criteria criteria = DuplicateTexts::criteriaFromStored(QString::fromUtf8(c.stored));
        EXPECT_EQ(criteria, c.expected) << c.stored;
        EXPECT_EQ(DuplicateTexts::matchByLabel(criteria), QString::fromUtf8(c.label)) << c.stored;
    }
}

TEST(DuplicateTexts, RemovalTexts)
{
    EXPECT_EQ(DuplicateTexts::removeButtonText(0, 0), QStringLiteral("Select photos to remove"));
    EXPECT_EQ(DuplicateTexts::removeButtonText(2, 0), QStringLiteral("Remove 2 Photo(s) — Zero KB"));
    // The count is printed without a thousands separator.
    EXPECT_EQ(DuplicateTexts::confirmationTitle(12000), QStringLiteral("Remove 12000 photo(s)?"));
    EXPECT_EQ(DuplicateTexts::confirmationMessage(),
              QStringLiteral("The marked photos move to the Trash. This can't be undone from within Trelvane."));
    EXPECT_EQ(DuplicateTexts::progressText(3, 5), QStringLiteral("Removing 3 of 5..."));
}

// The removal's report uses the words of every deletion: the Trash's reasons first, then the
// guard's, each with its count when there are several.
TEST(DuplicateTexts, RemovalSummarySaysWhyPhotosWereKeptInTheDeletionsWords)
{
    const QString unreachable = DeletionMessages::batchReason(TrashProblem::unreachable);
    const QString noCopy = QStringLiteral("removing them would leave no copy on disk");
    const QString changed = QStringLiteral("they or the copies that would stay changed since the last scan");
    const QString gone = QStringLiteral(" photo(s) were already gone (deleted or moved outside Trelvane) and were "
                                        "removed from Trelvane too.");
    // This text and the one above start with a space because a count is put in front of them.
    const QString kept = QStringLiteral(" photo(s) couldn't be removed and were kept: ");
    struct Case {
        DuplicateRemoval::Outcome outcome; // removed, total, failed, kept, changed, gone, failedBecause
        std::optional<QString> expected;
    };
    // With no photo failed, kept, changed or gone there is no summary, even for 0 of 0. A single
    // reason follows the colon directly; several are each given a count. In the last row 1 failed,
    // 3 kept and 1 changed make the 5 that couldn't be removed, the 1 gone is told apart, and with
    // the 1 removed they add up to 7.
    const Case cases[] = {
        {{5, 5}, std::nullopt},
        {{0, 0}, std::nullopt},
        {{3, 5, 2, 0, 0, 0, {{unreachable, 2}}}, "Removed 3 of 5 photo(s). 2" + kept + unreachable + "."},
        {{1, 2, 0, 1}, "Removed 1 of 2 photo(s). 1" + kept + noCopy + "."},
        {{1, 2, 0, 0, 1}, "Removed 1 of 2 photo(s). 1" + kept + changed + "."},
        {{0, 1, 0, 0, 0, 1}, "Removed 0 of 1 photo(s). 1" + gone},
        {{1, 7, 1, 3, 1, 1, {{unreachable, 1}}},
         "Removed 1 of 7 photo(s). 5" + kept + "1 because " + unreachable + "; 3 because " + noCopy + "; 1 because "
             + changed + ". 1" + gone},
    };
    for (const Case& c : cases) {
        const std::optional<QString> summary = DuplicateTexts::removalSummary(c.outcome);
        EXPECT_EQ(summary, c.expected) << c.outcome.removed << "/" << c.outcome.total << " failed " << c.outcome.failed
                                       << " kept " << c.outcome.kept << " changed " << c.outcome.changed << " gone "
                                       << c.outcome.gone;
    }
}

TEST(DuplicateTexts, ScreenTexts)
{
    // Zero asks for a scan first; a count above it, here 4, reports that nothing was found.
    EXPECT_EQ(DuplicateTexts::emptyListText(0), QStringLiteral("Run a scan from the Dashboard first."));
    EXPECT_EQ(DuplicateTexts::emptyListText(4), QStringLiteral("No duplicates found — your library looks clean."));
    EXPECT_EQ(DuplicateTexts::groupCountText(12), QStringLiteral("12 photos in this group"));
    // The prefix before the colon picks the title; an identifier with neither known prefix gets
    // the general one.
    EXPECT_EQ(DuplicateTexts::revealTitle(QStringLiteral("photos:ABC")), QStringLiteral("Open Library Folder"));
    EXPECT_EQ(DuplicateTexts::revealTitle(QStringLiteral("file:/a.jpg")), QStringLiteral("Show in File Manager"));
    EXPECT_EQ(DuplicateTexts::revealTitle(QStringLiteral("odd")), QStringLiteral("Show Location"));
    EXPECT_EQ(DuplicateTexts::reconnectMessage(QStringLiteral("Trips")),
              QStringLiteral("Trips lost access — some photos won't load until it's reconnected."));
}

} // namespace
