/*
 * Checks the exact wording the Similar Faces screen uses for counts, selection, export and
 * deletion, and which dropped URL yields a path. Each function is called directly with small
 * values, so no window, model or event loop is involved. The wording test compares whole strings,
 * so a changed comma, quote or full stop fails it. The drop test walks a table in which an absent
 * result means the drop is refused.
 */
#include "similar/SimilarFacesTexts.h"

#include <gtest/gtest.h>

using namespace SimilarFacesTexts;

TEST(SimilarFacesTexts, CountsAndResultsAreWordedWithPlainNumbers)
{
    EXPECT_EQ(matchSummaryCount(7, 12), QStringLiteral("7 of 12 photo(s) shown"));
    // No digit grouping: four digits come out as 1234, not 1,234.
    EXPECT_EQ(selectionCount(1234), QStringLiteral("1234 selected"));
    EXPECT_EQ(selectToggleTitle(3, 3), QStringLiteral("Deselect All"));
    EXPECT_EQ(selectToggleTitle(1, 3), QStringLiteral("Select All"));
    // 0 of 0 counts as everything selected, because the two numbers are equal just as in 3 of 3.
    EXPECT_EQ(selectToggleTitle(0, 0), QStringLiteral("Deselect All"));
    EXPECT_EQ(exportProgress({1, 3}), QStringLiteral("Exporting 1 of 3..."));
    // Just the last part of the path is named; /tmp/out never reaches the user.
    EXPECT_EQ(exportResult({3, 0, QStringLiteral("/tmp/out/Ann - Mar 5, 2025")}),
              QStringLiteral("Exported 3 photo(s) to \"Ann - Mar 5, 2025\"."));
    EXPECT_EQ(exportResult({2, 1, QStringLiteral("/tmp/out/Similar Faces - Mar 5, 2025 (2)")}),
              QStringLiteral("Exported 2 photo(s) to \"Similar Faces - Mar 5, 2025 (2)\" — 1 couldn't be copied."));
    // A bare reason goes after a colon and the function adds the full stop, so the reason must
    // come without one.
    EXPECT_EQ(exportResult({1, 2, QStringLiteral("/tmp/out/Ann - Mar 5, 2025"), {}, QStringLiteral("the disk is full")}),
              QStringLiteral("Exported 1 photo(s) to \"Ann - Mar 5, 2025\" — 2 couldn't be copied: the disk is full."));
    // Here the text is a finished sentence with its own full stop, and it follows "Nothing was
    // exported." unchanged.
    EXPECT_EQ(exportResult({0, 0, QStringLiteral("/tmp/out/Ann - Mar 5, 2025"),
                            QStringLiteral("The export folder \"Ann - Mar 5, 2025\" couldn't be made: \"out\" is "
                                           "read-only.")}),
              QStringLiteral("Nothing was exported. The export folder \"Ann - Mar 5, 2025\" couldn't be made: \"out\" "
                             "is read-only."));
    // Nothing copied: the folder made for the export is gone again, so no folder is named.
    EXPECT_EQ(exportResult({0, 2, QStringLiteral("/tmp/out/Ann - Mar 5, 2025"), {}, QStringLiteral("the disk is full"),
                            true}),
              QStringLiteral("Nothing was exported. 2 photo(s) couldn't be copied: the disk is full."));
    EXPECT_EQ(deleteConfirmationTitle(0), QStringLiteral("Delete 0 photo(s)?"));
    EXPECT_EQ(deleteConfirmationMessage(),
              QStringLiteral("This moves them to the Trash. Any other people in these photos lose them too."));
    // With no failure and no message to pass on there is nothing to tell, so no text is returned
    // at all.
    EXPECT_EQ(deleteResult({2, 0}), std::nullopt);
    EXPECT_EQ(deleteResult({2, 1}), QStringLiteral("Deleted 2 photo(s). 1 couldn't be deleted."));
    // A photo already gone is not counted as deleted by this run, and the engine's words say why.
    EXPECT_EQ(deleteResult({2, 0, 0, 1, QStringLiteral("1 photo(s) were already gone.")}),
              QStringLiteral("Deleted 1 photo(s). 1 photo(s) were already gone."));
}

TEST(SimilarFacesTexts, OnlyAFirstLocalFileIsTakenFromADrop)
{
    // The space shows that the path comes back as plain text, not percent-encoded.
    const QUrl photo = QUrl::fromLocalFile(QStringLiteral("/home/me/a b.jpg"));
    const QUrl other = QUrl::fromLocalFile(QStringLiteral("/home/me/c.jpg"));
    struct Case {
        const char* name;
        QList<QUrl> urls;
        std::optional<QString> expected;
    };
    // The first entry alone decides. In the second row c.jpg wins by its place in the list, and in
    // the fourth a usable local file behind a web address is not taken instead.
    const std::vector<Case> cases = {
        {"one file", {photo}, QStringLiteral("/home/me/a b.jpg")},
        {"several files", {other, photo}, QStringLiteral("/home/me/c.jpg")},
        {"nothing", {}, std::nullopt},
        {"web address first", {QUrl(QStringLiteral("https://example.com/a.jpg")), photo}, std::nullopt},
        {"empty file URL", {QUrl(QStringLiteral("file:"))}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(droppedLocalFile(c.urls), c.expected) << c.name;
}
