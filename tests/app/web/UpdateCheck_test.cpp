/*
 * Exercises the update check from the inside out: first the plain decision made from a JSON reply,
 * then the wording of the alert, then whole runs against a local TLS server. In a run the
 * configured service is asked, the reply becomes an offer or nothing, and the result reaches the
 * presenter as an alert whose answer may open an address on the desktop. The fixture's server,
 * presenter and desktop are shared by all checks within one test and keep what they recorded. A
 * test therefore sets the reply and the presenter's answer before it starts a run, and clears old
 * requests where it counts new ones.
 */
#include "AwaitTask.h"
#include "app/TlsTestServer.h"
#include "app/web/UpdateCheck.h"
#include "platform/FakeDesktopIntegration.h"
#include "ui/FakePresenter.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QSignalSpy>

#include <limits>

namespace {

// Malformed text gives an empty object instead of an error, so a typo in a case's JSON behaves
// like a reply with no fields. A case that expects no offer would then still pass, so check new
// literals with care.
QJsonObject object(const char* json) { return QJsonDocument::fromJson(json).object(); }

TEST(UpdateDecision, OffersOnlyANewerBuildWithASecureDownloadAddress)
{
    // One reply and the offer expected from it. The required flag is compared only when an offer
    // is made, so its value in the other rows has no effect.
    struct Case {
        qint64 current;
        const char* reply;
        std::optional<qint64> offeredBuild;
        bool required;
    };
    // Numbers beyond the 64-bit range are clamped, so 1e300 becomes this value. Build 42 is then
    // offered it, while a current build that already equals it is not, because the offer must be
    // strictly newer.
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    const Case cases[] = {
        {42, R"({"latestBuild": 42, "downloadUrl": "https://e.com/d"})", std::nullopt, false},
        {42, R"({"latestBuild": 41, "downloadUrl": "https://e.com/d"})", std::nullopt, false},
        {42, R"({"latestBuild": 43, "downloadUrl": "https://e.com/d"})", 43, false},
        {42, R"({"latestBuild": 43, "minimumBuild": 42, "downloadUrl": "https://e.com/d"})", 43, false},
        {42, R"({"latestBuild": 43, "minimumBuild": 43, "downloadUrl": "https://e.com/d"})", 43, true},
        {42, R"({"latestBuild": 43, "minimumBuild": 50, "downloadUrl": "https://e.com/d"})", 43, true},
        {42, R"({"latestBuild": 43, "minimumBuild": "50", "downloadUrl": "https://e.com/d"})", 43, false},
        // Only a JSON number counts; a fraction is cut toward zero, a huge one clamped.
        {42, R"({"latestBuild": "43", "downloadUrl": "https://e.com/d"})", std::nullopt, false},
        {42, R"({"latestBuild": null, "downloadUrl": "https://e.com/d"})", std::nullopt, false},
        {42, R"({"downloadUrl": "https://e.com/d"})", std::nullopt, false},
        {42, R"({"latestBuild": 43.9, "downloadUrl": "https://e.com/d"})", 43, false},
        {42, R"({"latestBuild": 42.9, "downloadUrl": "https://e.com/d"})", std::nullopt, false},
        {42, R"({"latestBuild": 1e300, "minimumBuild": 1e300, "downloadUrl": "https://e.com/d"})", max, true},
        {max, R"({"latestBuild": 1e300, "downloadUrl": "https://e.com/d"})", std::nullopt, false},
        {-5, R"({"latestBuild": -1e300, "downloadUrl": "https://e.com/d"})", std::nullopt, false},
        {0, R"({"latestBuild": true, "downloadUrl": "https://e.com/d"})", 1, false},
        // The download address must be written "https://" with a host.
        {42, R"({"latestBuild": 43, "downloadUrl": "http://e.com/d"})", std::nullopt, false},
        {42, R"({"latestBuild": 43, "downloadUrl": "HTTPS://e.com/d"})", std::nullopt, false},
        {42, R"({"latestBuild": 43, "downloadUrl": "https:e.com/d"})", std::nullopt, false},
        {42, R"({"latestBuild": 43, "downloadUrl": "https://"})", std::nullopt, false},
        {42, R"({"latestBuild": 43, "downloadUrl": " https://e.com/d"})", std::nullopt, false},
        {42, R"({"latestBuild": 43, "downloadUrl": "javascript:void"})", std::nullopt, false},
        {42, R"({"latestBuild": 43, "downloadUrl": ["https://e.com/d"]})", std::nullopt, false},
        {42, R"({"latestBuild": 43})", std::nullopt, false},
    };
    // An offer needs latestBuild above the current build: 43 against 42 is offered, 42 and 41 are
    // not. It is required when the current build is below minimumBuild, so with build 42 a minimum
    // of 42 leaves it optional and 43 makes it required. A minimum given as the string "50" is
    // ignored and does not block the offer. The boolean true reads as 1, which is newer than build
    // 0.
    for (const Case& c : cases) {
        const std::optional<AvailableUpdate> update = AvailableUpdate::fromReply(c.current, object(c.reply));
        // This must be an assertion that ends the test, because the expected build is dereferenced
        // below on the strength of the two sides agreeing.
        ASSERT_EQ(update.has_value(), c.offeredBuild.has_value()) << c.current << " " << c.reply;
        if (update) {
            EXPECT_EQ(update->build, *c.offeredBuild) << c.reply;
            EXPECT_EQ(update->required, c.required) << c.reply;
        }
    }
}

TEST(UpdateDecision, CarriesVersionNotesAndAddressOfTheOffer)
{
    const auto update = AvailableUpdate::fromReply(
        1, object(R"({"latestBuild": 2, "latestVersion": "1.4", "notes": "Faster.",
                      "downloadUrl": "https://e.com/get?x=1"})"));
    ASSERT_TRUE(update);
    EXPECT_EQ(update->version, "1.4");
    EXPECT_EQ(update->notes, "Faster.");
    EXPECT_EQ(update->url, QUrl("https://e.com/get?x=1"));

    // The descriptive fields are optional: a version given as a number and notes given as null
    // both read as empty text, and the offer still stands. Only the build and the address can
    // prevent it.
    const auto bare = AvailableUpdate::fromReply(
        1, object(R"({"latestBuild": 2, "latestVersion": 14, "notes": null, "downloadUrl": "https://e.com/"})"));
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->version, "");
    EXPECT_EQ(bare->notes, "");
}

TEST(UpdateDecision, BuildNumberTextIsReadStrictly)
{
    // Unreadable text gives 0, so the result alone cannot tell "0" from an error. One leading sign
    // and leading zeros are accepted; spaces, a second sign, fractions and digits outside ASCII
    // are not. Overflow also gives 0 here, unlike the JSON numbers above, which are clamped:
    // 9223372036854775807 is read as it stands and one more gives 0.
    const std::pair<QString, qint64> cases[] = {
        {"42", 42},
        {"0042", 42},
        {"9223372036854775807", std::numeric_limits<qint64>::max()},
        {"9223372036854775808", 0},
        {"", 0},
        {" 42", 0},
        {"42 ", 0},
        {"+42", 42},
        {"-42", -42},
        {"-9223372036854775808", std::numeric_limits<qint64>::min()},
        {"-9223372036854775809", 0},
        {"+", 0},
        {"-", 0},
        {"+-4", 0},
        {"--4", 0},
        {"1.2", 0},
        {"4x", 0},
        {QString::fromUtf8("\u0664\u0662"), 0},  // Arabic-Indic digits
        {QString::fromUtf8("\uff14\uff12"), 0},  // full-width digits
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(parseBuildNumber(text), expected) << text.toStdString();
}

TEST(UpdateAlert, TextsFollowTheOffer)
{
    AvailableUpdate update;
    update.version = "1.4";
    update.build = 43;
    update.url = QUrl("https://e.com/d");

    // The positions of the buttons are a contract with the code that handles the answer: 0 is
    // Download and 1 is Later. The tests below answer with these bare numbers, so reordering the
    // buttons would change what they choose.
    AlertRequest alert = UpdateCheck::updateAlert(update);
    EXPECT_EQ(alert.title, "A new version is available");
    EXPECT_EQ(alert.message, "Trelvane 1.4 can be downloaded now. Your scan data is kept.");
    EXPECT_EQ(alert.buttons, (QStringList{"Download", "Later"}));
    EXPECT_EQ(alert.defaultButton, 0);
    EXPECT_EQ(alert.cancelButton, 1);

    // The required flag changes the title while the message keeps its first sentence. Notes follow
    // after an empty line, with their markup characters and line break passed on unchanged.
    update.required = true;
    update.version.clear();
    update.notes = "<b>Fixes</b>\nfor you";
    alert = UpdateCheck::updateAlert(update);
    EXPECT_EQ(alert.title, "An important update is available");
    EXPECT_EQ(alert.message,
              "Trelvane  can be downloaded now. Your scan data is kept.\n\n<b>Fixes</b>\nfor you");
}

// Supplies the surroundings of a full run. GoogleTest builds a new fixture for each test, so
// recorded requests and opened addresses carry over between checks in one test but not between
// tests.
class UpdateCheckTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so a server that could not
    // start is reported here and not as a confusing network error later.
    void SetUp() override { ASSERT_TRUE(server.isListening()); }

    // Builds a service whose base address and build number the test chooses. The configuration is
    // captured by value because the service is given a callable that can run after this function
    // has returned.
    ServiceAPI api(const QString& base, const QString& buildNumber = "42")
    {
        ServiceConfiguration config;
        config.apiBase = base;
        config.productId = "trelvane-test";
        config.buildNumber = buildNumber;
        config.sslConfiguration = TlsTestServer::clientConfiguration();
        return ServiceAPI([config] { return config; });
    }

    // The titles shown, in order, as one readable line.
    std::string titles() const
    {
        QStringList out;
        for (const AlertRequest& request : presenter.requests)
            out << request.title;
        return out.join(" | ").toStdString();
    }

    // These members outlive the checks, which are locals of the test bodies and report into these
    // very objects.
    TlsTestServer server;
    FakePresenter presenter;
    FakeDesktopIntegration desktop;
};

TEST_F(UpdateCheckTest, ShowsWhatTheOutcomeCallsFor)
{
    const QByteArray offer = R"({"latestBuild": 43, "latestVersion": "1.1", "downloadUrl": "https://e.com/d"})";
    const QByteArray current = R"({"latestBuild": 42, "downloadUrl": "https://e.com/d"})";
    // An empty message means that the text is not compared, not that an empty text is expected.
    struct Case {
        const char* name;
        bool userInitiated;
        int status;
        QByteArray body;
        std::string titles;
        QString message;
    };
    // An offer is shown however the check was started, while "up to date" and failures are shown
    // only on demand. The 404 rows carry a valid offer in their body to prove that the status
    // decides before the content does.
    const Case cases[] = {
        {"offer at launch", false, 200, offer, "A new version is available", {}},
        {"offer on demand", true, 200, offer, "A new version is available", {}},
        {"current at launch", false, 200, current, "", {}},
        {"current on demand", true, 200, current, "You're up to date", "This is the newest version of Trelvane."},
        {"404 at launch", false, 404, offer, "", {}},
        {"404 on demand", true, 404, offer, "Couldn't check for updates",
         ServiceError::offline().errorDescription()},
        {"500 on demand", true, 500, "oops", "Couldn't check for updates",
         ServiceError::offline().errorDescription()},
    };
    for (const Case& c : cases) {
        // The presenter is shared by all cases, so without this the titles of earlier cases would
        // be counted again.
        presenter.requests.clear();
        presenter.answer = [](const AlertRequest&) { return 1; };  // "Later" where offered
        server.respondWith(TlsTestServer::Response::json(c.status, c.body));
        UpdateCheck check(presenter, desktop, api(server.baseUrl()));

        ASSERT_TRUE(awaitTask(check.runUpdateCheck(42, c.userInitiated))) << c.name;

        EXPECT_EQ(titles(), c.titles) << c.name;
        // The comparison above does not stop the test on failure, so the list has to be checked
        // before its first element is read.
        if (!c.message.isEmpty() && !presenter.requests.isEmpty()) {
            EXPECT_EQ(presenter.requests.first().message, c.message) << c.name;
            EXPECT_TRUE(presenter.requests.first().buttons.isEmpty()) << c.name;
        }
    }
    // The desktop is not reset between cases, so this covers all of them: each answer was 1, and
    // showing an offer must not open anything by itself.
    EXPECT_TRUE(desktop.openedUrls.empty());
}

TEST_F(UpdateCheckTest, UnconfiguredServiceIsReportedOnlyOnDemand)
{
    // Stands in for a service reached over plain HTTP, and counts connections so that the test can
    // prove none was attempted.
    ConnectionCounter plain;
    UpdateCheck check(presenter, desktop, api(plain.httpUrl()));

    ASSERT_TRUE(awaitTask(check.runUpdateCheck(42, false)));
    EXPECT_TRUE(presenter.requests.isEmpty());

    // The same check runs a second time, so a silent first run must leave it usable.
    ASSERT_TRUE(awaitTask(check.runUpdateCheck(42, true)));
    ASSERT_EQ(presenter.requests.size(), 1);
    EXPECT_EQ(presenter.requests.first().title, "Couldn't check for updates");
    EXPECT_EQ(presenter.requests.first().message, ServiceError::notConfigured().errorDescription());
    // The address has to be refused before any connection is opened; a message alone would not
    // show that nothing was sent.
    EXPECT_EQ(plain.count(), 0);

    // A build that names no service says that it does not check, not that it is broken.
    presenter.requests.clear();
    // An empty base address takes a different path from an unacceptable one and has its own
    // message, though it is just as silent at launch.
    UpdateCheck unnamed(presenter, desktop, api(QString()));
    ASSERT_TRUE(awaitTask(unnamed.runUpdateCheck(42, false)));
    EXPECT_TRUE(presenter.requests.isEmpty());
    ASSERT_TRUE(awaitTask(unnamed.runUpdateCheck(42, true)));
    ASSERT_EQ(presenter.requests.size(), 1);
    EXPECT_TRUE(presenter.requests.first().message.startsWith("This copy of Trelvane does not check for updates;"))
        << presenter.requests.first().message.toStdString();
    EXPECT_FALSE(presenter.requests.first().message.contains("download it again"));
}

TEST_F(UpdateCheckTest, DownloadOpensTheAddressAndLaterDoesNot)
{
    server.respondWith(TlsTestServer::Response::json(
        200, R"({"latestBuild": 43, "downloadUrl": "https://e.com/trelvane.AppImage"})"));
    // One check serves both runs. The presenter's answer is replaced in between, so the choice is
    // the only thing that differs.
    UpdateCheck check(presenter, desktop, api(server.baseUrl()));

    presenter.answer = [](const AlertRequest&) { return 1; };
    ASSERT_TRUE(awaitTask(check.runUpdateCheck(42, false)));
    EXPECT_TRUE(desktop.openedUrls.empty());

    presenter.answer = [](const AlertRequest&) { return 0; };
    ASSERT_TRUE(awaitTask(check.runUpdateCheck(42, false)));
    // Exactly one address after two runs shows that the first answer opened nothing, not even
    // late.
    ASSERT_EQ(desktop.openedUrls.size(), 1u);
    EXPECT_EQ(desktop.openedUrls.front(), QUrl("https://e.com/trelvane.AppImage"));
}

TEST_F(UpdateCheckTest, CheckDestroyedWhileWaitingShowsNothing)
{
    // A failed check on demand would normally show an alert, as the 500 case above does. That
    // makes the empty presenter at the end meaningful.
    server.respondWith(TlsTestServer::Response::json(500, ""));
    auto check = std::make_unique<UpdateCheck>(presenter, desktop, api(server.baseUrl()));

    // A QCoro task starts running when it is called and returns at its first suspension, so the
    // check is destroyed while its request is still under way. The coroutine must notice this when
    // it resumes and must not touch the destroyed object.
    QCoro::Task<> running = check->runUpdateCheck(42, true);
    check.reset();

    ASSERT_TRUE(awaitTask(std::move(running)));
    // Proves that the request really went out, so the silence does not come from a run that
    // stopped early.
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(presenter.requests.isEmpty());
}

TEST_F(UpdateCheckTest, CheckForUpdatesSendsTheConfiguredBuildAndReturnsAtOnce)
{
    server.respondWith(TlsTestServer::Response::json(200, R"({"latestBuild": 42, "downloadUrl": "https://e.com/d"})"));
    presenter.answer = [](const AlertRequest&) { return 1; };
    // Pairs of the configured text and the build the server should receive. " 42" and "4.2" fail
    // the strict reading and are sent as 0.
    const std::pair<QString, QString> builds[] = {{"42", "42"}, {" 42", "0"}, {"4.2", "0"}};
    for (const auto& [configured, sent] : builds) {
        presenter.requests.clear();
        UpdateCheck check(presenter, desktop, api(server.baseUrl(), configured));
        // The spy has to be connected before the check starts, or a signal sent early would be
        // missed.
        QSignalSpy finished(&check, &UpdateCheck::checkFinished);

        check.checkForUpdates(true);
        // No completion may be seen yet: the call only starts the work, and the wait below runs
        // the event loop that finishes it.
        EXPECT_EQ(finished.count(), 0);

        ASSERT_TRUE(finished.wait(10000)) << configured.toStdString();
        // The server keeps the requests of earlier rounds, so only the last one belongs to this
        // build.
        EXPECT_EQ(server.requests().last().query.queryItemValue("build"), sent);
        // A build that cannot be read counts as 0, older than any offer.
        EXPECT_EQ(titles(), sent == "42" ? "You're up to date" : "A new version is available")
            << configured.toStdString();
    }
}

}  // namespace
