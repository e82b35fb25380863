// Delays from the distances of the speakers to the listening position.
#include "eq/timealign.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(TimeAlign, SpeedOfSound)
{
    EXPECT_DOUBLE_EQ(TimeAlign::speedOfSound(20.0), 343.0);
    EXPECT_NEAR(TimeAlign::speedOfSound(0.0), 331.1, 0.05);
    EXPECT_NEAR(TimeAlign::speedOfSound(35.0), 351.7, 0.05);
    EXPECT_GT(TimeAlign::speedOfSound(-400.0), 0.0);
}

TEST(TimeAlign, DelaysFromDistances)
{
    const double none = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        std::vector<double> distances;
        int unit;
        double celsius;
        std::vector<double> expected; // ms
    } cases[] = {
        // 34.3 cm at 343 m/s is exactly 1 ms.
        {"cm", {134.3, 100.0, 168.6, 65.7}, TimeAlign::Centimetre, 20, {1.00, 2.00, 0.00, 3.00}},
        {"metres, equal", {1.2, 1.2}, TimeAlign::Metre, 20, {0, 0}},
        {"inch", {40, 60, 80}, TimeAlign::Inch, 20, {2.96, 1.48, 0.00}}, // 20 in = 0.508 m = 1.481 ms
        {"rounded to 0.01 ms", {1.0, 1.01}, TimeAlign::Metre, 20, {0.03, 0.00}}, // 0.0292 ms
        {"warm air", {0.0, 3.516}, TimeAlign::Metre, 35, {10.00, 0.00}},
        {"beyond 15 ms", {0.0, 6.0}, TimeAlign::Metre, 20, {15.00, 0.00}}, // 17.49 ms
        {"output without distance", {1.0, none, 2.0}, TimeAlign::Metre, 20, {2.92, 0.5, 0.00}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> metres;
        for (double d : c.distances)
            metres.push_back(TimeAlign::toMetres(d, c.unit));
        const TimeAlign::Result r =
            TimeAlign::delaysFromDistances(metres, c.celsius, std::vector<double>(metres.size(), 0.5));
        ASSERT_TRUE(r.ok);
        ASSERT_EQ(r.delayMs.size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_DOUBLE_EQ(r.delayMs[i], c.expected[i]) << i;
            EXPECT_DOUBLE_EQ(r.delayMs[i], std::round(r.delayMs[i] * 100) / 100) << i;
        }
    }
    const TimeAlign::Result beyond = TimeAlign::delaysFromDistances({0.0, 6.0}, 20);
    EXPECT_TRUE(beyond.clamped[0]);
    EXPECT_FALSE(beyond.clamped[1]);
    EXPECT_FALSE(TimeAlign::delaysFromDistances({none, -1.0}, 20).ok);
}

// An output without a distance that shares a delay group with a measured one moves with it.
TEST(TimeAlign, DelayGroupsMoveMembersWithoutDistance)
{
    const double none = std::numeric_limits<double>::quiet_NaN();
    // Outputs 0 and 1 in group 0, output 2 alone, output 3 in group 1 with nobody measured.
    const TimeAlign::Result r = TimeAlign::delaysFromDistances({0.343, none, 1.029, none}, 20, {1.0, 1.5, 0.0, 4.0},
                                                               {0, 0, -1, 1});
    ASSERT_TRUE(r.ok);
    EXPECT_DOUBLE_EQ(r.delayMs[0], 2.0);
    EXPECT_DOUBLE_EQ(r.delayMs[1], 2.5); // moved by +1.0 like output 0
    EXPECT_DOUBLE_EQ(r.delayMs[2], 0.0);
    EXPECT_DOUBLE_EQ(r.delayMs[3], 4.0);
}
