/*
 * Pins the exact wording and format of the People texts: durations, counts, and the questions and
 * results around deleting, exporting and merging. The helpers turn plain values into a string, so
 * whole sentences can be compared. The last two tests cover stored names that are huge or hold
 * control characters, which the text functions have to shorten and flatten themselves.
 */
#include "people/PeopleTexts.h"
#include "services/records/PersonName.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace PeopleTexts;

TEST(PeopleTextsTest, DurationsAreWholeSecondsAndNeverOverflow)
{
    // 3725.4 is 3600 + 2 * 60 + 5 with the fraction cut off, and 59.999 doesn't round up to a
    // minute. Hours grow past two digits, as 360000 / 3600 = 100. Negative input, NaN and both
    // infinities give zero, while a huge finite value stops at the largest signed 64-bit count,
    // 9223372036854775807 seconds.
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {3725.4, "01:02:05"},
        {0.4, "00:00:00"},
        {0, "00:00:00"},
        {-12, "00:00:00"},
        {59.999, "00:00:59"},
        {360000, "100:00:00"},
        {std::nan(""), "00:00:00"},
        {std::numeric_limits<double>::infinity(), "00:00:00"},
        {-std::numeric_limits<double>::infinity(), "00:00:00"},
        // The largest whole second count: 2562047788015215 hours, 30 minutes and 7 seconds.
        {1e300, "2562047788015215:30:07"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatDuration(c.seconds), QString::fromLatin1(c.text)) << c.seconds;
}

TEST(PeopleTextsTest, CountsKeepTheirFixedWording)
{
    // There is no singular form: 1 takes the same words as a larger count.
    EXPECT_EQ(statusPhotosText(1), "1 Photos");
    EXPECT_EQ(statusFacesText(1), "1 Faces");
    EXPECT_EQ(cardPhotosText(1), "1 photos");
    EXPECT_EQ(photoCountText(0), "0 photo(s)");
    EXPECT_EQ(photoCountText(1234567), "1234567 photo(s)");
    EXPECT_EQ(stripRemainderText(2), "+2");
    EXPECT_EQ(exportProgressText(2, 7), "2/7");
    EXPECT_EQ(sortMenuLabel("Most Photos"), "Sort by: Most Photos");
}

TEST(PeopleTextsTest, GroupDeleteTexts)
{
    EXPECT_EQ(groupDeleteTitle("Anna"), "Delete \"Anna\"?");
    const QString start = QStringLiteral(
        "\"Remove Group Only\" keeps all photo files. \"Move to Trash\" also moves this group's 12 photo(s) "
        "to the Trash.");
    const QString end = QStringLiteral(" Removing a group can't be undone in Trelvane.");
    // With no shared photos the warning is left out whole; with 3 it goes between the two fixed
    // parts.
    EXPECT_EQ(groupDeleteMessage(12, 0), start + end);
    EXPECT_EQ(groupDeleteMessage(12, 3),
              start + " Warning: 3 of them also contain other people and will disappear from those groups too." + end);
    EXPECT_EQ(groupDeleteTrashButton(12), "Move 12 Photo(s) to Trash");
    // The reason comes in as a finished sentence with its own full stop, so the result adds just a
    // space before the next one.
    EXPECT_EQ(groupDeleteResult(4, "2 photo(s) couldn't be removed and were kept: the Trash can't be written to."),
              "Deleted 4 photo(s). 2 photo(s) couldn't be removed and were kept: the Trash can't be written to. The "
              "group was kept with the remaining photos.");
}

TEST(PeopleTextsTest, ExportAndMergeTexts)
{
    EXPECT_EQ(exportChooserMessage("Anna"),
              "Choose a folder to export Anna's photos into. Set a default in Settings to skip this next time.");
    EXPECT_EQ(mergePickerTitle("Bo"), QStringLiteral("Merge \"Bo\" into\u2026"));
    EXPECT_EQ(mergePickerSubtitle("Bo"), "Pick who this is actually the same person as. Bo will be removed, and all "
                                         "their photos will move to whoever you pick.");
    EXPECT_EQ(mergeConfirmTitle("Anna"), "Merge into Anna?");
    EXPECT_EQ(mergeConfirmMessage("Bo", 0, "Anna"),
              "\"Bo\" will be removed, and all 0 of their photo(s) will be added to \"Anna\". This can't be undone.");
}

// A stored name of millions of characters would be laid out whole in an alert or a title:
// every text holding a name shows at most its first 200 characters, and an ellipsis.
TEST(PeopleTextsTest, NamesInTextsAreCutToTwoHundredCharacters)
{
    // The cut falls inside the run of z: 150 A and 50 z make 200, and the ellipsis is character
    // 201.
    const QString name = QString(150, u'A') + QString(5'000'000, u'z');
    const QString shown = QString(150, u'A') + QString(50, u'z') + QChar(0x2026);
    EXPECT_EQ(shownPersonName(name), shown);
    EXPECT_EQ(shownPersonName(QStringLiteral("Ann")), QStringLiteral("Ann"));
    EXPECT_EQ(shownPersonName(QString(200, u'a')), QString(200, u'a'));
    for (const QString& text : {groupDeleteTitle(name), exportChooserMessage(name), mergePickerTitle(name),
                                mergePickerSubtitle(name), mergeConfirmTitle(name), mergeConfirmMessage(name, 3, name)}) {
        // The merge confirmation holds a name twice, at 201 characters a time with the ellipsis;
        // 120 more leave room for the fixed words.
        EXPECT_LT(text.size(), 2 * 201 + 120) << text.left(40).toStdString();
        EXPECT_TRUE(text.contains(shown)) << text.left(40).toStdString();
    }
}

// A stored name may hold a tab or a line break (pasted, or written by another program): the
// texts draw it as a space, so a sentence never breaks inside a name.
TEST(PeopleTextsTest, NamesInTextsStayOnOneLine)
{
    // One character becomes one space, with no joining or trimming: the carriage return and line
    // feed at the end give two spaces. The line separator U+2028 and the escape character are
    // replaced too.
    const struct {
        QString name;
        QString shown;
    } cases[] = {
        {QStringLiteral("Ann\tLee"), QStringLiteral("Ann Lee")},
        {QStringLiteral("Ann\nLee\r\n"), QStringLiteral("Ann Lee  ")},
        {QStringLiteral("Ann\u2028Lee\u001b"), QStringLiteral("Ann Lee ")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shownPersonName(c.name), c.shown);
        EXPECT_EQ(mergeConfirmTitle(c.name), "Merge into " + c.shown + "?");
    }
}
