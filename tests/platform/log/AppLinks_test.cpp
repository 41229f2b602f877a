/*
 * Checks that the help, privacy and terms links are https pages on the website's own host, that
 * the support address is a mailto link in that same domain, and that three logging categories keep
 * their exact names.
 */
#include "platform/log/AppLinks.h"
#include "platform/log/Log.h"

#include <gtest/gtest.h>

namespace {

TEST(AppLinks, pagesLiveOnTheWebsiteHost)
{
    const QUrl site = AppLinks::website();
    ASSERT_TRUE(site.isValid());
    EXPECT_EQ(site.scheme(), "https");
    EXPECT_FALSE(site.host().isEmpty());
    const struct {
        QUrl url;
        const char* path;
    } pages[] = {{AppLinks::help(), "/help.html"},
                 {AppLinks::privacyPolicy(), "/privacypolicy.html"},
                 {AppLinks::terms(), "/terms-and-conditions.html"}};
    for (const auto& page : pages) {
        EXPECT_EQ(page.url.scheme(), "https");
        EXPECT_EQ(page.url.host(), site.host());
        EXPECT_EQ(page.url.path(), page.path);
    }
    EXPECT_EQ(AppLinks::supportEmail().scheme(), "mailto");
    // A mailto URL has no host part, so the whole address, domain included, is in path().
    EXPECT_TRUE(AppLinks::supportEmail().path().endsWith("@" + site.host()));
}

TEST(Log, categoriesCarryTheirNames)
{
    EXPECT_STREQ(Log::deletion().categoryName(), "Delete");
    EXPECT_STREQ(Log::persistence().categoryName(), "Persistence");
    EXPECT_STREQ(Log::service().categoryName(), "Service");
}

} // namespace
