#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

// Sets the local time zone for one test and restores it, so code shown to follow local time
// is not merely following UTC. Kolkata is UTC+5:30 and has no daylight saving.
class LocalTimeZone : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_hadZone = qEnvironmentVariableIsSet("TZ");
        m_saved = qgetenv("TZ");
        qputenv("TZ", "Asia/Kolkata");
        tzset();
    }
    void TearDown() override
    {
        if (m_hadZone)
            qputenv("TZ", m_saved);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    bool m_hadZone = false;
    QByteArray m_saved;
};
