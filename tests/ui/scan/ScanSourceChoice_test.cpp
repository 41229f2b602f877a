/*
 * Checks the rules behind the list of scan sources: when nothing is selected, how counts are
 * worded and which icon a source gets. The functions are called directly with plain values,
 * without an engine or a widget.
 */
#include "ui/scan/ScanSourceChoice.h"

#include <gtest/gtest.h>

namespace {

// The ids are fresh on each call, so two folders in one case differ although they share a name.
FolderSource folder(bool enabled)
{
    FolderSource source;
    source.id = QUuid::createUuid();
    source.name = QStringLiteral("Trips");
    source.isEnabled = enabled;
    return source;
}

} // namespace

TEST(ScanSourceChoice, NothingIsSelectedOnlyWithoutLibraryAndWithoutTickedFolder)
{
    struct Case {
        bool library;
        QList<FolderSource> folders;
        bool nothing;
    };
    // An unticked folder counts like no folder at all: two of them without the library still mean
    // nothing is selected, and ticking one changes that.
    const QList<Case> cases{
        {false, {}, true},
        {false, {folder(false), folder(false)}, true},
        {false, {folder(false), folder(true)}, false},
        {true, {}, false},
        {true, {folder(false)}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScanSourceChoice::nothingSelected(c.library, c.folders), c.nothing)
            << "library " << c.library << ", folders " << c.folders.size();
}

TEST(ScanSourceChoice, DetailTextsHaveNoSingularForm)
{
    EXPECT_EQ(ScanSourceChoice::photosLibraryDetail(1), QStringLiteral("1 photos"));
    EXPECT_EQ(ScanSourceChoice::photosLibraryDetail(1234), QStringLiteral("1234 photos"));
    EXPECT_EQ(ScanSourceChoice::folderDetail(0), QStringLiteral("0 items"));
    EXPECT_EQ(ScanSourceChoice::folderDetail(1), QStringLiteral("1 items"));
}

TEST(ScanSourceChoice, CategoryFoldersShowTheirAssetAndEveryOtherFolderTheSymbol)
{
    using Icon = ScanSourceChoice::SourceIcon;
    const Icon folderSymbol{Icon::Kind::symbol, QStringLiteral("folder")};
    for (const char* key : {"doc", "home_d", "external"})
        EXPECT_EQ(ScanSourceChoice::folderIcon(QString::fromLatin1(key)), (Icon{Icon::Kind::asset, QString::fromLatin1(key)}));
    EXPECT_EQ(ScanSourceChoice::folderIcon(std::nullopt), folderSymbol);
    // Keys match exactly, including case. "gallery" is the library's picture and no folder
    // category, so it falls back to the symbol too.
    EXPECT_EQ(ScanSourceChoice::folderIcon(QStringLiteral("Doc")), folderSymbol);
    EXPECT_EQ(ScanSourceChoice::folderIcon(QStringLiteral("gallery")), folderSymbol);
    EXPECT_EQ(ScanSourceChoice::photosLibraryIcon(), (Icon{Icon::Kind::asset, QStringLiteral("gallery")}));
}
