/*
 * Checks how a support number is validated, kept in the settings and replaced by the service's
 * answer. The first test feeds texts straight to Number::fromText(); the others run a
 * SupportContact on a temporary settings file and a local TLS server. contact(), store() and
 * stored() each open their own Settings on the same path, so values pass between them through the
 * file. One SupportContact asks the service at most once, so a test that needs another request
 * builds a new one, which acts like a new launch.
 */
#include "AwaitTask.h"
#include "app/TlsTestServer.h"
#include "app/web/SupportContact.h"
#include "platform/settings/Settings.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

TEST(SupportNumber, AcceptsOnlyPlainInternationalNumbers)
{
    struct Case {
        QString text;
        std::optional<QString> display;
        QString digits;
    };
    // Outer white space is trimmed from the display text, yet a tab inside is refused. The digits
    // must number 8 to 15 and not begin with 0. Length is limited separately: "+1234567890" has 11
    // characters, so 14 dashes make 25 and pass, while 15 make 26 and fail. Full-width digits are
    // refused although Unicode classes them as digits.
    const Case cases[] = {
        {"+49 30 1234567", "+49 30 1234567", "49301234567"},
        {"  +49 (30) 123-4567 \n", "+49 (30) 123-4567", "49301234567"},
        {"(+49) 30 1234567", "(+49) 30 1234567", "49301234567"},
        {"+1234567", std::nullopt, {}},             // seven digits
        {"+12345678", "+12345678", "12345678"},     // eight
        {"+123456789012345", "+123456789012345", "123456789012345"},  // fifteen
        {"+1234567890123456", std::nullopt, {}},    // sixteen
        {"+0 30 1234567", std::nullopt, {}},        // digits begin with 0
        {"49 30 1234567", std::nullopt, {}},        // no plus
        {"(49) 30 1234567", std::nullopt, {}},      // "(" without "+"
        {"+49.30.1234567", std::nullopt, {}},
        {"+49/30/1234567", std::nullopt, {}},
        {"+49\t30 1234567", std::nullopt, {}},
        {"+49 30 1234567?text=hi", std::nullopt, {}},
        {QString::fromUtf8("+49 30 \uff11\uff12\uff13\uff14567"), std::nullopt, {}},  // full-width digits
        {"+1234567890" + QString(15, '-'), std::nullopt, {}},  // 26 characters
        {"+1234567890" + QString(14, '-'), "+1234567890" + QString(14, '-'), "1234567890"},  // 25
        {"", std::nullopt, {}},
        {"   ", std::nullopt, {}},
    };
    for (const Case& c : cases) {
        const auto number = SupportContact::Number::fromText(c.text);
        // Fatal on a mismatch, so that both optionals are known to be filled when they are
        // dereferenced below.
        ASSERT_EQ(number.has_value(), c.display.has_value()) << c.text.toStdString();
        if (number) {
            EXPECT_EQ(number->display(), *c.display);
            EXPECT_EQ(number->digits(), c.digits);
        }
    }
    // Other tests dereference the parsed fallback without a check, so it has to satisfy the same
    // rules.
    EXPECT_TRUE(SupportContact::Number::fromText(SupportContact::fallbackNumber));
}

class SupportContactTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.isListening() && dir.isValid()); }

    QString settingsPath() const { return dir.filePath("settings.conf"); }

    std::unique_ptr<SupportContact> contact(const QString& base)
    {
        ServiceConfiguration config;
        config.apiBase = base;
        config.productId = "trelvane-test";
        config.sslConfiguration = TlsTestServer::clientConfiguration();
        // The contact owns its Settings, and the configuration is copied into the provider, so the
        // returned object does not depend on this function's locals.
        return std::make_unique<SupportContact>(std::make_unique<Settings>(settingsPath()),
                                                ServiceAPI([config] { return config; }));
    }

    std::unique_ptr<SupportContact> contact() { return contact(server.baseUrl()); }

    // Reads through a fresh Settings object, so it reports what reached the file and not what a
    // contact holds in memory.
    std::optional<QString> stored() const { return Settings(settingsPath()).stringValue(SupportContact::settingsKey); }
    void store(const QString& text) { Settings(settingsPath()).setString(SupportContact::settingsKey, text); }

    TlsTestServer server;
    QTemporaryDir dir;
};

TEST_F(SupportContactTest, StartsFromTheStoredNumberWhenItIsStillValid)
{
    const QString fallback = SupportContact::Number::fromText(SupportContact::fallbackNumber)->display();
    EXPECT_EQ(contact()->display(), fallback);

    store("+44 20 7946 0123");
    EXPECT_EQ(contact()->display(), "+44 20 7946 0123");
    EXPECT_EQ(contact()->chatLink(), QUrl("https://wa.me/442079460123"));

    // Dots are not accepted in a number, so the fallback is displayed, but the stored text is not
    // overwritten.
    store("+44.20.7946.0123");  // edited by hand
    EXPECT_EQ(contact()->display(), fallback);
    EXPECT_EQ(stored(), "+44.20.7946.0123");  // left in place
}

TEST_F(SupportContactTest, AcceptedAnswerIsShownStoredAndPublished)
{
    // In the raw string "\n" is a JSON escape and becomes a line break when parsed. The spaces
    // before the number and this break after it are trimmed before it is shown and stored.
    server.respondWith(TlsTestServer::Response::json(200, R"({"whatsapp": "  +49 (30) 123-4567\n"})"));
    auto support = contact();
    QSignalSpy changed(support.get(), &SupportContact::numberChanged);

    // True means only that refresh() finished in time. It returns no verdict on the answer, which
    // is why the state is checked separately.
    ASSERT_TRUE(awaitTask(support->refresh()));

    EXPECT_EQ(support->display(), "+49 (30) 123-4567");
    EXPECT_EQ(support->chatLink(), QUrl("https://wa.me/49301234567"));
    EXPECT_EQ(stored(), "+49 (30) 123-4567");
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(support->askedThisLaunch());
}

TEST_F(SupportContactTest, UnchangedAnswerIsStillStoredAndRepublished)
{
    const QString fallback = SupportContact::Number::fromText(SupportContact::fallbackNumber)->display();
    // Builds the reply around the fallback, the number already on display. Nothing is stored
    // beforehand, so finding it in the file afterwards proves that it was written.
    server.respondWith(TlsTestServer::Response::json(
        200, QByteArray(R"({"whatsapp": ")") + SupportContact::fallbackNumber + R"("})"));
    auto support = contact();
    QSignalSpy changed(support.get(), &SupportContact::numberChanged);

    ASSERT_TRUE(awaitTask(support->refresh()));

    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(support->display(), fallback);
    EXPECT_EQ(stored(), fallback);
}

TEST_F(SupportContactTest, UnusableAnswersKeepTheNumberShown)
{
    struct Case {
        int status;
        QByteArray body;
    };
    const Case cases[] = {
        {404, R"({"whatsapp": "+49 30 1234567"})"},
        {200, R"({"whatsapp": 4930123456})"},
        {200, R"({"whatsapp": "   "})"},
        {200, R"({"whatsapp": "+49 30 123"})"},
        {200, R"({"whatsapp": "+49 30 1234567\u0000evil"})"},
        {200, "not json"},
    };
    // A valid number other than the fallback, so a bad answer that reset the display would be
    // noticed.
    store("+44 20 7946 0123");
    for (const Case& c : cases) {
        server.respondWith(TlsTestServer::Response::json(c.status, c.body));
        auto support = contact();
        QSignalSpy changed(support.get(), &SupportContact::numberChanged);
        ASSERT_TRUE(awaitTask(support->refresh())) << c.body.constData();
        EXPECT_EQ(support->display(), "+44 20 7946 0123") << c.body.constData();
        EXPECT_EQ(changed.count(), 0) << c.body.constData();
        EXPECT_EQ(stored(), "+44 20 7946 0123") << c.body.constData();
    }
    // One request for each case shows that the answers were fetched and refused, not that nobody
    // asked.
    EXPECT_EQ(server.requests().size(), std::size(cases));
}

TEST_F(SupportContactTest, AsksTheServiceOnlyOncePerRunEvenWhenThatFailed)
{
    server.respondWith(TlsTestServer::Response::json(500, ""));
    auto support = contact();
    ASSERT_TRUE(awaitTask(support->refresh()));

    // This answer would be accepted if it were fetched, so the unchanged display and the single
    // request prove that the failed attempt used up the one question.
    server.respondWith(TlsTestServer::Response::json(200, R"({"whatsapp": "+49 30 1234567"})"));
    ASSERT_TRUE(awaitTask(support->refresh()));

    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_NE(support->display(), "+49 30 1234567");
}

TEST_F(SupportContactTest, OverlappingRefreshesAskOnce)
{
    server.respondWith(TlsTestServer::Response::json(200, R"({"whatsapp": "+49 30 1234567"})"));
    auto support = contact();

    // The coroutine runs up to its first suspension during this call and is marked as asked before
    // the reply arrives. The second refresh() therefore ends without waiting for the first, which
    // has to be awaited by itself before the number is checked.
    QCoro::Task<> first = support->refresh();
    ASSERT_TRUE(awaitTask(support->refresh()));  // returns at once: already asked
    ASSERT_TRUE(awaitTask(std::move(first)));

    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(support->display(), "+49 30 1234567");
}

TEST_F(SupportContactTest, ABuildThatNamesNoServiceSaysSoAndAsksNobody)
{
    // Static because a message handler is a plain function pointer, so the lambda cannot capture.
    // It is cleared because a static would keep lines from an earlier run of the test.
    static QStringList lines;
    lines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& message) { lines << message; });
    auto support = contact(QString());
    const bool finished = awaitTask(support->refresh());
    // Restored before any assertion, since a failing ASSERT returns at once and would leave the
    // handler installed for later tests.
    qInstallMessageHandler(previous);

    ASSERT_TRUE(finished);
    const QString fallback = SupportContact::Number::fromText(SupportContact::fallbackNumber)->display();
    EXPECT_EQ(lines.filter("support:"), QStringList{"support: no service is configured, keeping " + fallback});
    // A build without a service counts as having asked, even though no request is sent.
    EXPECT_TRUE(support->askedThisLaunch());
    EXPECT_EQ(support->display(), fallback);
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(SupportContactTest, ServerTextIsEscapedAndCutInTheLog)
{
    static QStringList lines;
    lines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& message) { lines << message; });
    // After JSON parsing the "\n" is a real line break followed by text that imitates a log entry,
    // and 200 extra letters make it long. Printed raw, it would look like a genuine second line.
    const QByteArray forged = R"({"whatsapp": "+1\nsupport: number changed x -> y)" + QByteArray(200, 'z') + R"("})";
    server.respondWith(TlsTestServer::Response::json(200, forged));

    auto support = contact();
    const bool finished = awaitTask(support->refresh());
    qInstallMessageHandler(previous);

    ASSERT_TRUE(finished);
    const QStringList says = lines.filter("server says");
    ASSERT_EQ(says.size(), 1);
    EXPECT_FALSE(says.first().contains('\n'));
    EXPECT_TRUE(says.first().contains("+1\\u000asupport: number changed"));
    EXPECT_LT(says.first().size(), 150);
    EXPECT_EQ(lines.filter("number changed").size(), 2);  // the escaped echo and the refusal
    EXPECT_EQ(lines.filter("is not accepted").size(), 1);
}

}  // namespace
