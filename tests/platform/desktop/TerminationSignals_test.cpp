#include "platform/desktop/TerminationSignals.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <csignal>

// A logout sends SIGTERM (and SIGHUP to processes of a closed terminal), Ctrl+C SIGINT: each
// must reach the event loop as a request to quit instead of ending the process where it is.
TEST(TerminationSignals, EachSignalArrivesOnTheEventLoopInsteadOfEndingTheProcess)
{
    TerminationSignals watcher;
    QSignalSpy received(&watcher, &TerminationSignals::received);
    for (const int signalNumber : TerminationSignals::handled) {
        received.clear();
        ASSERT_EQ(std::raise(signalNumber), 0);
        ASSERT_TRUE(received.wait(5000)) << "signal " << signalNumber;
        ASSERT_EQ(received.size(), 1);
        EXPECT_EQ(received.front().front().toInt(), signalNumber);
    }
}

TEST(TerminationSignals, TheFormerHandlersComeBackWhenItGoes)
{
    struct sigaction before {};
    ASSERT_EQ(::sigaction(SIGTERM, nullptr, &before), 0);
    {
        TerminationSignals watcher;
        struct sigaction during {};
        ::sigaction(SIGTERM, nullptr, &during);
        EXPECT_NE(during.sa_handler, before.sa_handler);
    }
    struct sigaction after {};
    ::sigaction(SIGTERM, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}
