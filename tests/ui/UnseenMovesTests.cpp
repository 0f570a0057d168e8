#include "UiTestSupport.h"

#include "ui/UnseenMoves.h"

#include <array>
#include <cmath>
#include <limits>

namespace
{
constexpr size_t kPoints = 11; // blocks [0, 4], [4, 8] and the short [8, 10]
using Places = std::array<float, kPoints>;

Places held (const Places& now)
{
    Places shown {};
    ui::holdInBlocks (shown.data(), now.data(), now.size(), 4);
    return shown;
}

struct BlockCase
{
    const char* what;
    size_t moved;      // the point that moves
    float by;
    std::array<bool, kPoints> takesNewPlace;
};

class HoldInBlocks : public ::testing::TestWithParam<BlockCase>
{
};

TEST_P (HoldInBlocks, ABlockMovesWholeOnceOnePointWouldMoveAQuarterPixel)
{
    const auto& c = GetParam();
    Places now {};
    now[c.moved] = c.by;
    const auto shown = held (now);
    for (size_t i = 0; i < kPoints; ++i)
    {
        const auto expected = c.takesNewPlace[i] ? now[i] : 0.0f;
        EXPECT_TRUE (shown[i] == expected || (std::isnan (shown[i]) && std::isnan (expected))) << c.what << ", point " << i;
    }
}

constexpr bool o = false, X = true;

INSTANTIATE_TEST_SUITE_P (
    Cases, HoldInBlocks,
    ::testing::Values (
        BlockCase { "a drift just under a quarter pixel", 2, 0.2499f, { o, o, o, o, o, o, o, o, o, o, o } },
        BlockCase { "a quarter pixel up", 2, 0.25f, { X, X, X, X, X, o, o, o, o, o, o } },
        BlockCase { "a quarter pixel down", 6, -0.25f, { o, o, o, o, X, X, X, X, X, o, o } },
        // An anchor belongs to both blocks it ends and starts.
        BlockCase { "an anchor", 4, 1.0f, { X, X, X, X, X, X, X, X, X, o, o } },
        BlockCase { "the last, short block", 10, 3.0f, { o, o, o, o, o, o, o, o, X, X, X } },
        BlockCase { "a place that is not a number", 1, std::numeric_limits<float>::quiet_NaN(),
                    { X, X, X, X, X, o, o, o, o, o, o } }),
    [] (const auto& test) { return "case" + std::to_string (test.index); });

// Steps under a quarter pixel do not add up: the points stay until the
// place they would take now lies a quarter pixel from where they are drawn.
TEST (HoldInBlocksOverTime, SlowDriftsMoveThePointsInQuarterPixelSteps)
{
    Places shown {}, now {};
    for (int step = 1; step <= 10; ++step)
    {
        now.fill (0.1f * (float) step);
        ui::holdInBlocks (shown.data(), now.data(), now.size(), 4);
        for (size_t i = 0; i < kPoints; ++i)
            EXPECT_LT (std::abs (shown[i] - now[i]), ui::kUnseenMove) << "step " << step;
    }
    EXPECT_FLOAT_EQ (shown[0], 0.9f); // taken at the 9th step, 0.3 on from the 6th
}
} // namespace
