/*
 * Counts how often a guard's function runs when its block ends normally, by an exception, or after
 * a dismissal.
 */
#include "engine/base/scopeguard.h"

#include <gtest/gtest.h>

#include <stdexcept>

using zp::ScopeGuard;

TEST(ScopeGuard, ReleasesOnNormalExitOnExceptionAndNotWhenDismissed) {
    int released = 0;
    { ScopeGuard g([&] { ++released; }); }
    EXPECT_EQ(released, 1);
    try {
        ScopeGuard g([&] { ++released; });
        throw std::runtime_error("x");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(released, 2);
    {
        ScopeGuard g([&] { ++released; });
        // The destructor now leaves the function uncalled, so the count stays at 2.
        g.dismiss();
    }
    EXPECT_EQ(released, 2);
}
