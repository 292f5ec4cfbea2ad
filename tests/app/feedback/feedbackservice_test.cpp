// The program's feedback service: the settings' API address and token, the
// build's revision, and this computer's description gathered for each report.
#include "app/feedback/feedbackservice.h"
#include "app/services/onlinesettings.h"

#include <gtest/gtest.h>

namespace {

TEST(FeedbackService, TakesTheSettingsAndDescribesThisComputer) {
    OnlineSettings settings;
    settings.api = QUrl("https://api.example.test/v1");
    settings.analytics = QUrl("https://analytics.example.test");
    settings.serviceToken = "configured-token";
    const FeedbackService service = feedbackServiceFrom(settings, "abc1234 x");
    EXPECT_EQ(service.api, QUrl("https://api.example.test/v1"));
    EXPECT_EQ(service.serviceToken, "configured-token");
    EXPECT_EQ(service.revision, "abc1234 x");
    ASSERT_TRUE(service.deviceDescription);
    const QJsonObject device = service.deviceDescription();
    EXPECT_EQ(device.size(), 13);
    for (const char* key : {"osName", "osVersion", "cpuCount", "ramSizeGB", "appVersion", "versionHash",
                            "preferredLanguage", "distribution"})
        EXPECT_TRUE(device.contains(key)) << key;
}

}  // namespace
