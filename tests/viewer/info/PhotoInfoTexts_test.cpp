/*
 * Checks the pure text and layout rules behind the photo info panel: how facts are worded, and
 * what an identifier's prefix allows. Locales and identifiers are passed in, so no widget or photo
 * file is needed. A missing fact gives a dash rather than an empty string.
 */
#include "viewer/PhotoInfoTexts.h"

#include <gtest/gtest.h>

using PhotoInfoTexts::Action;

TEST(PhotoInfoTexts, DimensionsUseTheMultiplicationSignWithoutGrouping)
{
    EXPECT_EQ(PhotoInfoTexts::dimensionsText(std::pair<qint64, qint64>{4032, 3024}), "4032 × 3024");
    EXPECT_EQ(PhotoInfoTexts::dimensionsText(std::pair<qint64, qint64>{12000, 9}), "12000 × 9");
    EXPECT_EQ(PhotoInfoTexts::dimensionsText(std::nullopt), "—");
}

TEST(PhotoInfoTexts, DatesAreAbbreviatedOverTimeWithSeconds)
{
    // Built in local time, so the expected clock time holds in whatever zone the test runs.
    const QDateTime local(QDate(2024, 3, 4), QTime(15, 7, 12), Qt::LocalTime);
    const Date date = Date::fromDateTime(local);
    EXPECT_EQ(PhotoInfoTexts::formattedDate(date, QLocale(QLocale::English, QLocale::UnitedStates)),
              "Mar 4, 2024\n3:07:12 PM");
    EXPECT_EQ(PhotoInfoTexts::formattedDate(date, QLocale(QLocale::German, QLocale::Germany)), "4. März 2024\n15:07:12");
    // Without a date the locale plays no part, so the default argument will do.
    EXPECT_EQ(PhotoInfoTexts::formattedDate(std::nullopt), "—");
}

TEST(PhotoInfoTexts, LocationAndRenameFollowTheKindOfIdentifier)
{
    struct Case {
        QString identifier;
        QString location;
        bool renamable;
        bool libraryItem;
        QString revealTitle;
    };
    const Case cases[] = {
        {"file:/home/u/Pictures/a b.jpg", "/home/u/Pictures/a b.jpg", true, false, "Show in File Manager"},
        {"photos:2024/IMG_1.HEIC", "Apple Photos Library", false, true, "Open Library Folder"},
        {"other:x", "Apple Photos Library", false, false, "Show in File Manager"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PhotoInfoTexts::locationText(c.identifier, "Apple Photos Library"), c.location) << c.identifier.toStdString();
        EXPECT_EQ(PhotoInfoTexts::isRenamable(c.identifier), c.renamable) << c.identifier.toStdString();
        EXPECT_EQ(PhotoInfoTexts::isLibraryItem(c.identifier), c.libraryItem) << c.identifier.toStdString();
        EXPECT_EQ(PhotoInfoTexts::revealTitle(c.identifier), c.revealTitle) << c.identifier.toStdString();
        // A path exists exactly for the identifiers that can be renamed.
        EXPECT_EQ(PhotoInfoTexts::filePath(c.identifier).has_value(), c.renamable) << c.identifier.toStdString();
    }
}

TEST(PhotoInfoTexts, ButtonRowsDependOnDeleteAndKind)
{
    using Rows = QList<QList<Action>>;
    // Actions fill rows of two in order, and a last odd one stands alone. Delete goes in second
    // place and pushes the rest along: five actions make rows of 2, 2 and 1. A library item keeps
    // Rename but has no Copy Path.
    const QString file = "file:/a.jpg";
    const QString item = "photos:A";
    EXPECT_EQ(PhotoInfoTexts::buttonRows(file, true),
              (Rows{{Action::rename, Action::deletePhoto}, {Action::reveal, Action::copyName}, {Action::copyPath}}));
    EXPECT_EQ(PhotoInfoTexts::buttonRows(item, true),
              (Rows{{Action::rename, Action::deletePhoto}, {Action::reveal, Action::copyName}}));
    EXPECT_EQ(PhotoInfoTexts::buttonRows(file, false),
              (Rows{{Action::rename, Action::reveal}, {Action::copyName, Action::copyPath}}));
    EXPECT_EQ(PhotoInfoTexts::buttonRows(item, false), (Rows{{Action::rename, Action::reveal}, {Action::copyName}}));
}
