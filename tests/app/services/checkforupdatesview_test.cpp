// The update check's menu item over a stand-in updater whose flag the test turns,
// and the updater the application makes without an update feed.
#include "app/services/applicationupdater.h"
#include "app/services/checkforupdatesview.h"

#include <QMenu>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

class FakeUpdater : public Updater {
public:
    bool canCheckForUpdates() const override { return canCheck; }
    void checkForUpdates() override { ++checks; }
    UpdaterSettings settings() const override { return settings_; }
    void setSettings(UpdaterSettings const& settings) override {
        settings_ = settings;
        ++settingsWrites;
    }
    void turn(bool value) {
        canCheck = value;
        emit canCheckForUpdatesChanged(value);
    }

    bool canCheck = false;
    int checks = 0;
    int settingsWrites = 0;

private:
    UpdaterSettings settings_{true, false, 3600s};
};

TEST(CheckForUpdatesView, FollowsTheUpdatersFlagFromItsFirstDrawing) {
    for (bool const initially : {false, true}) {
        FakeUpdater updater;
        updater.canCheck = initially;
        CheckForUpdatesView item(updater);
        EXPECT_EQ(item.text(), QString::fromUtf8("Check for &Updates…"));
        EXPECT_EQ(item.checkForUpdatesViewModel()->canCheckForUpdates(), initially);
        EXPECT_EQ(item.isEnabled(), initially) << "initially " << initially;
    }

    FakeUpdater updater;
    CheckForUpdatesView item(updater);
    ASSERT_FALSE(item.isEnabled());
    updater.turn(true);
    EXPECT_TRUE(item.checkForUpdatesViewModel()->canCheckForUpdates());
    EXPECT_TRUE(item.isEnabled());
    updater.turn(false);
    EXPECT_FALSE(item.isEnabled());
}

TEST(CheckForUpdatesView, ChoosingItStartsOneCheckAndChangesNoSetting) {
    FakeUpdater updater;
    updater.canCheck = true;
    const UpdaterSettings before = updater.settings();
    QMenu menu;
    auto* item = new CheckForUpdatesView(updater, &menu);
    menu.addAction(item);
    item->trigger();
    EXPECT_EQ(updater.checks, 1);
    EXPECT_EQ(updater.settingsWrites, 0);
    EXPECT_EQ(updater.settings(), before);
    EXPECT_TRUE(item->isEnabled()) << "only the updater moves the flag";
}

TEST(CheckForUpdatesView, AModelMadeLaterStillFollowsAndAGoneOneIsNotReached) {
    FakeUpdater updater;
    {
        CheckForUpdatesView first(updater);
        updater.turn(true);
    }
    updater.turn(false);  // reaches no destroyed model
    CheckForUpdatesView second(updater);
    EXPECT_FALSE(second.isEnabled());
    updater.turn(true);
    EXPECT_TRUE(second.isEnabled());
}

TEST(ApplicationUpdater, IsGivenItsSettingsAndNeverOffersACheckWithoutAFeed) {
    const auto updater = makeApplicationUpdater(QUrl(), DeviceSystemInfo::DistributionSource::direct, "0.1");
    ASSERT_NE(updater, nullptr);
    EXPECT_EQ(updater->settings(), (UpdaterSettings{true, false, 3600s}));
    EXPECT_FALSE(updater->canCheckForUpdates());
    CheckForUpdatesView item(*updater);
    EXPECT_FALSE(item.isEnabled());
}

}  // namespace
