// The environment overrides the build's addresses; a bad address switches its
// service off; the token is taken only from the environment.
#include "app/services/onlinesettings.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Reads the settings while chosen environment variables are in place; each ScopedVariable sets one
// and unsets it when the test ends. An absolute address comes through as given, while free text
// and a relative path both leave an empty URL.
struct ScopedVariable {
    ScopedVariable(const char* name, const char* value) : name_(name) { setenv(name, value, 1); }
    ~ScopedVariable() { unsetenv(name_); }
    // Only the pointer is kept, so the name must outlive the object, as a string literal does.
    const char* name_;
};

TEST(OnlineSettings, EnvironmentOverridesAndBadAddressesSwitchOff) {
    ScopedVariable feed("MORVEL_FEED_URL", "https://feed.example.test/");
    ScopedVariable api("MORVEL_API_URL", "not a url at all");
    ScopedVariable analytics("MORVEL_ANALYTICS_URL", "relative/path");
    ScopedVariable token("MORVEL_SERVICE_TOKEN", "c2VjcmV0LXRva2VuLW9mLXRoaXJ0eTI=");
    const OnlineSettings s = OnlineSettings::fromBuildAndEnvironment();
    EXPECT_EQ(s.feed, QUrl("https://feed.example.test/"));
    EXPECT_TRUE(s.api.isEmpty());
    EXPECT_TRUE(s.analytics.isEmpty());
    EXPECT_EQ(s.serviceToken, "c2VjcmV0LXRva2VuLW9mLXRoaXJ0eTI=");
}

TEST(OnlineSettings, NoTokenWithoutTheEnvironment) {
    unsetenv("MORVEL_SERVICE_TOKEN");
    EXPECT_TRUE(OnlineSettings::fromBuildAndEnvironment().serviceToken.isEmpty());
}

}  // namespace
