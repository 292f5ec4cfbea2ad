// A rectangle brought inside another: moved first, shrunk only where it is larger.
#include "app/shell/fitinside.h"

#include <gtest/gtest.h>

namespace {

TEST(FittedInside, MovesAndShrinksOnlyWhatLiesOutside) {
    const QRect screen(0, 0, 1366, 768);
    struct Case {
        const char* what;
        QRect wanted;
        QSize minimum;
        QRect fitted;
    };
    const Case cases[] = {
        {"inside", {100, 50, 800, 600}, {}, {100, 50, 800, 600}},
        {"too tall", {0, 0, 1280, 800}, {}, {0, 0, 1280, 768}},
        {"too wide and tall", {40, 40, 1920, 1200}, {}, {0, 0, 1366, 768}},
        {"off the right and bottom", {1000, 600, 800, 400}, {}, {566, 368, 800, 400}},
        {"off the left and top", {-300, -20, 800, 600}, {}, {0, 0, 800, 600}},
        {"minimum larger than the screen", {0, 0, 1400, 800}, {1400, 500}, {0, 0, 1400, 768}},
    };
    for (auto const& c : cases) EXPECT_EQ(fittedInside(c.wanted, screen, c.minimum), c.fitted) << c.what;
    // On a screen not at the origin.
    EXPECT_EQ(fittedInside({0, 0, 3000, 300}, {1920, 100, 1024, 700}), QRect(1920, 100, 1024, 300));
}

}  // namespace
