/*
 * Drives DesktopOpening::openOrTell() through a real FreedesktopIntegration whose opener is a
 * script with a chosen status, and a presenter that records alerts. Status 0 has to come back as
 * true without an alert, the failing statuses used here as false with exactly one.
 */
#include "ui/desktop/DesktopOpening.h"

#include "platform/FakeOpenerScript.h"
#include "platform/desktop/FreedesktopIntegration.h"
#include "ui/FakePresenter.h"

#include <gtest/gtest.h>

#include <QCoroTask>

namespace {

// The whole way from a click to the alert: the freedesktop desktop runs an opener script, and
// the user hears about it only when the opener clearly failed.
TEST(DesktopOpeningTest, SaysSoOnlyWhenNothingOpened)
{
    // Each kind of URL is worded differently in its alert: the page is quoted whole, the folder as
    // a plain path with its space unescaped, and the mail link as its address without "mailto:".
    const QUrl page(QStringLiteral("https://example.org/help.html"));
    const QUrl folder = QUrl::fromLocalFile(QStringLiteral("/home/ann/Photos Library.photoslibrary"));
    const QUrl mail(QStringLiteral("mailto:support@example.org"));
    struct Case {
        const char* name;
        int status;
        QUrl url;
        QString title;   // empty: no alert
        QString message;
    };
    for (const Case& c : {
             Case{"a page that opened", 0, page, {}, {}},
             Case{"a folder that opened", 0, folder, {}, {}},
             Case{"no web browser", 3, page, QStringLiteral("No Web Browser Answered"),
                  QStringLiteral("Trelvane couldn\u2019t open \u201Chttps://example.org/help.html\u201D: no web "
                                 "browser answered.")},
             Case{"no file manager", 3, folder, QStringLiteral("No File Manager Answered"),
                  QStringLiteral("Trelvane couldn\u2019t open the folder \u201C/home/ann/Photos "
                                 "Library.photoslibrary\u201D: no file manager answered.")},
             Case{"a mail app that failed", 4, mail, QStringLiteral("No Email App Answered"),
                  QStringLiteral("Trelvane couldn\u2019t start an email to \u201Csupport@example.org\u201D: no "
                                 "email app answered.")},
         }) {
        SCOPED_TRACE(c.name);
        // Script, desktop and presenter are made anew for each case, so the alerts counted below
        // belong to this case alone.
        FakeOpenerScript opener(c.status);
        // Naming a connection that nothing here opened gives a disconnected one, so no session bus
        // takes part.
        FreedesktopIntegration desktop(QDBusConnection(QStringLiteral("unused")), nullptr,
                                       DesktopOpener(opener.program()));
        FakePresenter presenter;
        // waitFor() runs an event loop until the task ends, so the presenter's record is complete
        // on the next line.
        const bool opened = QCoro::waitFor(DesktopOpening::openOrTell(desktop, presenter, c.url));
        EXPECT_EQ(opened, c.status == 0);
        // A wrong count ends the test here, before requests[0] is read from a list that may be
        // empty.
        ASSERT_EQ(presenter.requests.size(), c.title.isEmpty() ? 0 : 1);
        if (c.title.isEmpty())
            continue;
        EXPECT_EQ(presenter.requests[0].title, c.title);
        EXPECT_EQ(presenter.requests[0].message, c.message);
        EXPECT_EQ(presenter.requests[0].buttons, QStringList{QStringLiteral("OK")});
    }
}

TEST(DesktopOpeningTest, TellsTheCallersOwnWordsWhenGiven)
{
    FakeOpenerScript opener(3);
    FreedesktopIntegration desktop(QDBusConnection(QStringLiteral("unused")), nullptr, DesktopOpener(opener.program()));
    FakePresenter presenter;
    const AlertRequest own = DesktopOpening::noFileManager(QStringLiteral("The library is elsewhere."));
    EXPECT_FALSE(QCoro::waitFor(DesktopOpening::openOrTell(desktop, presenter, QUrl::fromLocalFile("/tmp"), own)));
    ASSERT_EQ(presenter.requests.size(), 1);
    EXPECT_EQ(presenter.requests[0].title, QStringLiteral("No File Manager Answered"));
    // The title is the same as in the alert made from a folder URL, so the message is what proves
    // that the caller's request was shown.
    EXPECT_EQ(presenter.requests[0].message, own.message);
}

} // namespace
