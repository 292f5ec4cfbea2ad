// The assembled interface before any project is open (no GL view is made yet).
#include "app/shell/morvelapp.h"
#include "tests/support/recordingenginecalls.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

TEST(MorvelApp, ShowsTheBrowserNamesTheUserAndReleasesHeldFiles) {
    zp::test::RecordingEngineCalls engine;
    MorvelApp morvel(engine, std::nullopt);
    EXPECT_FALSE(morvel.router().contentHasAppeared());
    testing::internal::CaptureStdout();
    morvel.window().show();
    QApplication::processEvents();
    const std::string printed = testing::internal::GetCapturedStdout();
    const std::string line = "UserID " + morvel.control().userId().value.toStdString() + "\n";
    EXPECT_NE(printed.find(line), std::string::npos) << printed;
    EXPECT_EQ(printed.find(line), printed.rfind(line));  // once per appearance
    EXPECT_TRUE(morvel.router().contentHasAppeared());
    EXPECT_TRUE(morvel.window().container()->browser()->isVisible());
    EXPECT_EQ(engine.callsStartingWith("setConfiguration").size(), 1u);
}

}  // namespace
