#include "ui/scan/FolderSourceActions.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>

#include <memory>

namespace {

TEST(CoalescedRefresh, ABurstRunsOnceOnTheNextTurnAndNothingRunsOnceTheSourceIsGone)
{
    QObject context;
    auto source = std::make_unique<QObject>();
    int runs = 0;
    CoalescedRefresh refresh(&context, source.get(), [&] { ++runs; });

    refresh.schedule();
    refresh.schedule();
    EXPECT_EQ(runs, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);

    // A refresh pending while its source is destroyed would read freed memory.
    refresh.schedule();
    source.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
}

} // namespace
