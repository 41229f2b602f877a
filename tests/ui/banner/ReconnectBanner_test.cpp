/*
 * Checks which folder sources the banner lists, in what order, and when a row leaves it. Each test
 * stores its sources, marks the bookmarks that must fail as unresolvable, and only then starts the
 * engine and builds the banner over it. What the user would see is read back from the banner's
 * child widgets: labels for the wording, pill buttons for the action.
 */
#include "engine/EngineFixture.h"
#include "ui/widgets/PillButton.h"
#include "ui/widgets/ReconnectBanner.h"

#include <QLabel>
#include <QTest>

namespace {

class ReconnectBannerTest : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        first = folderSource(makeFolder(QStringLiteral("First")));
        second = folderSource(makeFolder(QStringLiteral("Second")));
        off = folderSource(makeFolder(QStringLiteral("Off")), false);
        healthy = folderSource(makeFolder(QStringLiteral("Healthy")));
    }

    std::unique_ptr<ReconnectBanner> makeBanner()
    {
        // The wording is fixed here so that rowTexts() can be compared exactly. The banner is a
        // child of `page` but owned by the test, which deletes it first; a deleted child leaves
        // its parent, so it is not deleted twice.
        return std::make_unique<ReconnectBanner>(*engine, [](const FolderSource& s) {
            return s.name + QStringLiteral(" can't be reached.");
        }, &page);
    }

    QStringList rowTexts(const ReconnectBanner& banner) const
    {
        QStringList texts;
        // isHidden() reads the label's own state, not whether its parents are on screen.
        for (QLabel* label : banner.findChildren<QLabel*>())
            if (!label->isHidden() && !label->text().isEmpty())
                texts << label->text();
        return texts;
    }

    // Rows replaced by a rebuild linger hidden until the event loop deletes them.
    static QList<PillButton*> buttons(const ReconnectBanner& banner)
    {
        QCoreApplication::sendPostedEvents(); // the layout shows new rows on the next turn
        QList<PillButton*> shown;
        for (PillButton* button : banner.findChildren<PillButton*>())
            if (!button->isHidden())
                shown << button;
        return shown;
    }

    // Parent of the banners, so it has to outlive them; as a fixture member it does.
    QWidget page;
    FolderSource first, second, off, healthy;
};

TEST_F(ReconnectBannerTest, showsNothingWhenNoSourceNeedsReconnecting)
{
    storeSources({first, healthy});
    start();
    auto banner = makeBanner();
    EXPECT_TRUE(banner->isHidden());
    EXPECT_TRUE(banner->listedSources().isEmpty());
}

TEST_F(ReconnectBannerTest, listsEnabledSourcesNeedingReconnectInSourceOrder)
{
    // Stored with `second` ahead of `first`, so neither creation order nor the alphabet gives the
    // expected rows.
    storeSources({second, healthy, off, first});
    // `off` can't be resolved either, so only its switch keeps it out of the list.
    access->unresolvable = {second.bookmarkData, off.bookmarkData, first.bookmarkData};
    start();
    auto banner = makeBanner();
    page.show();
    EXPECT_FALSE(banner->isHidden());
    ASSERT_EQ(banner->listedSources().size(), 2);
    EXPECT_EQ(banner->listedSources()[0].id, second.id);
    EXPECT_EQ(banner->listedSources()[1].id, first.id);
    EXPECT_EQ(rowTexts(*banner), (QStringList{"Second can't be reached.", "First can't be reached."}));
    EXPECT_EQ(buttons(*banner).size(), 2);

    // Enabling the switched-off source makes its row appear.
    engine->setFolderSource(off.id, true);
    EXPECT_EQ(banner->listedSources().size(), 3);
    EXPECT_EQ(buttons(*banner).size(), 3);
}

TEST_F(ReconnectBannerTest, reconnectAsksTheEngineAndTheRowGoesOnlyWhenAFolderIsChosen)
{
    storeSources({first});
    access->unresolvable = {first.bookmarkData};
    start();
    auto banner = makeBanner();
    page.show();

    chooser->answers = {std::nullopt}; // the user cancels
    ASSERT_EQ(buttons(*banner).size(), 1);
    QTest::mouseClick(buttons(*banner).first(), Qt::LeftButton);
    EXPECT_EQ(chooser->requests.size(), 1);
    // An emptied queue shows that the chooser's cancel was taken; the source must still be listed
    // after it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return chooser->answers.isEmpty(); }, 2000));
    EXPECT_EQ(banner->listedSources().size(), 1);

    chooser->answers = {makeFolder(QStringLiteral("First"))};
    ASSERT_EQ(buttons(*banner).size(), 1);
    // The button is looked up again, since a rebuild may have replaced the one clicked before.
    QTest::mouseClick(buttons(*banner).first(), Qt::LeftButton);
    EXPECT_EQ(chooser->requests.size(), 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return banner->isHidden(); }, 2000));
    EXPECT_TRUE(banner->listedSources().isEmpty());
}

} // namespace
