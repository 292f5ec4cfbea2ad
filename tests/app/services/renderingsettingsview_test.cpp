// The developer's rendering and shading panels over a recording engine and a
// settings file of their own.
#include "app/services/renderingpanels.h"
#include "tests/app/services/shots.h"
#include "tests/support/recordingenginecalls.h"

#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Drives two settings panels through their widgets and checks what reaches the engine or the
// settings. The rendering panel opens at the engine's values and keeps slider moves to itself
// until Apply, which sends the configuration and then rereads the statistics. The shading panel
// has no such step: a moved slider writes its key at once, and the view reads it from the
// settings. Tolerances for angles are in radians but shown in degrees, so the first number here is
// 6 degrees.
constexpr RenderingSettingsView::Tolerances kDefaults{0.10471975511965977, 0.0001};

TEST(ShortestDecimal, KeepsOneDigitAfterThePoint) {
    struct Case {
        double x;
        const char* text;
    };
    // A whole number gains ".0". The sum 0.1 + 0.2 is a double slightly above 0.3, and it takes
    // all seventeen digits to tell the two apart.
    for (Case c : {Case{4, "4.0"}, Case{4.5, "4.5"}, Case{-1, "-1.0"}, Case{0, "0.0"}, Case{6, "6.0"},
                   Case{0.537, "0.537"}, Case{52.3, "52.3"}, Case{0.1 + 0.2, "0.30000000000000004"}})
        EXPECT_EQ(shortestDecimal(c.x), QString::fromLatin1(c.text)) << c.x;
}

class RenderingPanel : public ::testing::Test {
protected:
    // Declared before the panel, so it is destroyed after the panel that calls it.
    zp::test::RecordingEngineCalls engine;
    std::unique_ptr<RenderingSettingsView> panel;
    // The panel takes its opening values from the engine, so SetUp() fills in the configuration
    // and statistics before calling this.
    void open() { panel = std::make_unique<RenderingSettingsView>(engine, kDefaults); }
    void SetUp() override {
        engine.currentConfiguration.maxMeshAngleError = kDefaults.angle;
        engine.currentConfiguration.maxMeshChordalError = kDefaults.chordal;
        engine.currentConfiguration.lineWidth = 2.5f;  // a field the panel must pass back untouched
        engine.currentStats.meshElementTriangleCount = 1200;
        engine.currentStats.workplaneCount = 3;
        open();
    }
};

TEST_F(RenderingPanel, OpensAtTheEnginesTolerancesAndStatistics) {
    // The exponent x stands for a tolerance of 10^-x, so 0.0001 gives x = 4. The slider counts
    // half steps, hence 4 / 0.5 = 8.
    EXPECT_EQ(panel->chordalSlider()->value(), 8);  // x = 4, in halves
    EXPECT_EQ(panel->chordalText()->text(), "1e-4.0");
    EXPECT_EQ(panel->angleErrorDegrees(), 6);
    EXPECT_EQ(panel->angleText()->text(), "6.0");
    EXPECT_EQ(panel->statValues()[0]->text(), "1200");
    EXPECT_EQ(panel->statValues()[1]->text(), "0");
    EXPECT_EQ(panel->statValues()[8]->text(), "3");
}

TEST_F(RenderingPanel, SlidersMoveInTheirStepsWithinTheirRanges) {
    struct Case {
        double asked, chordalX;
        const char* text;
    };
    // Values are held to -2..6 and land on half steps: -9 becomes -2, 40 becomes 6, and 4.2 is 8.4
    // halves, which settles at 8, or 4.0. The text is "1e-" followed by x, so a negative x shows
    // two minus signs.
    for (Case c : {Case{4.5, 4.5, "1e-4.5"}, Case{-1, -1, "1e--1.0"}, Case{-9, -2, "1e--2.0"}, Case{40, 6, "1e-6.0"},
                   Case{4.2, 4, "1e-4.0"}}) {
        panel->setChordalExponent(c.asked);
        EXPECT_EQ(panel->chordalExponent(), c.chordalX) << c.asked;
        EXPECT_EQ(panel->chordalText()->text(), QString::fromLatin1(c.text));
    }
    std::vector<double> angles;
    // Position by position the angle rises by 5 degrees from 1, so the twelfth and last is 1 + 11
    // * 5 = 56.
    for (int i = panel->angleSlider()->minimum(); i <= panel->angleSlider()->maximum(); ++i) {
        panel->angleSlider()->setValue(i);
        angles.push_back(panel->angleErrorDegrees());
    }
    EXPECT_EQ(angles, (std::vector<double>{1, 6, 11, 16, 21, 26, 31, 36, 41, 46, 51, 56}));
}

TEST_F(RenderingPanel, ApplyHandsTheEngineTheSlidersTolerancesAndRereadsTheStatistics) {
    struct Case {
        double x, degrees;
        double chordal, angle;
    };
    // The expected chordal error is 10^-x: 6 gives 0.000001, -2 gives 100 and 4.5 gives about
    // 0.0000316. Degrees are multiplied by pi / 180.
    for (Case c : {Case{6, 1, 0.000001, 0.017453292519943295}, Case{-2, 56, 100, 56 * 3.141592653589793 / 180},
                   Case{4.5, 6, 3.1622776601683795e-05, 0.10471975511965977}}) {
        SCOPED_TRACE(c.x);
        panel->setChordalExponent(c.x);
        panel->setAngleErrorDegrees(c.degrees);
        // Drops the calls made while opening the panel and in earlier rounds, so that only those
        // of the click are compared.
        engine.calls.clear();
        // Changed without telling the panel: 99 can appear in the label only if Apply asks for the
        // statistics again.
        engine.currentStats.meshElementTriangleCount = 99;
        panel->applyButton()->click();
        EXPECT_EQ(engine.calls, (std::vector<std::string>{"setConfiguration", "drawableGeometryStats"}));
        EXPECT_DOUBLE_EQ(engine.currentConfiguration.maxMeshChordalError, c.chordal);
        EXPECT_DOUBLE_EQ(engine.currentConfiguration.maxMeshAngleError, c.angle);
        // Apply replaces the two tolerances only; a configuration built from scratch would lose
        // this width.
        EXPECT_EQ(engine.currentConfiguration.lineWidth, 2.5f);
        EXPECT_EQ(panel->statValues()[0]->text(), "99");
    }
}

TEST_F(RenderingPanel, ResetDefaultsRestoresTheEngineAndLeavesTheSliders) {
    panel->setChordalExponent(6);
    panel->setAngleErrorDegrees(1);
    panel->applyButton()->click();
    panel->resetButton()->click();
    EXPECT_DOUBLE_EQ(engine.currentConfiguration.maxMeshAngleError, 0.10471975511965977);
    EXPECT_DOUBLE_EQ(engine.currentConfiguration.maxMeshChordalError, 0.0001);
    EXPECT_EQ(engine.currentConfiguration.lineWidth, 2.5f);
    // The sliders now differ from the engine, which is back at x = 4 and 6 degrees. Another Apply
    // would send 6 and 1 again.
    EXPECT_EQ(panel->chordalExponent(), 6);
    EXPECT_EQ(panel->angleErrorDegrees(), 1);
}

TEST_F(RenderingPanel, RefreshRereadsOnlyTheStatistics) {
    engine.calls.clear();
    engine.currentStats.transparentMeshElementTriangleCount = 17;
    panel->refreshButton()->click();
    // No setConfiguration here: refreshing must not send slider positions that were never applied.
    EXPECT_EQ(engine.calls, std::vector<std::string>{"drawableGeometryStats"});
    EXPECT_EQ(panel->statValues()[1]->text(), "17");
}

class ShadingPanel : public ::testing::Test {
protected:
    QTemporaryDir folder;
    UserSettings settings{std::make_unique<QSettings>(folder.filePath("settings.ini"), QSettings::IniFormat)};
    // Built from the settings and therefore declared last, which also means it is destroyed before
    // them.
    ShadingSettingsView panel{settings};
};

TEST_F(ShadingPanel, LabelsShowTheStoredValuesOrTheViewsDefaults) {
    // Written after the panel was built, so its label has to follow later changes to the settings
    // too.
    settings.setValue("diffuseFactor", 0.25);
    const char* expected[] = {"Light 1.0 )",      "Material Shine 50.0 )",  "Diffuse 0.25 )",
                              "Ambient 0.5 )",    "SpecularFactor 1.0 )",   "Perspective Aperture 45.0 )"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(panel.label(i)->text(), QString::fromLatin1(expected[i]));
    // Light counts thousandths, so 250 is 0.25. Material Shine and the aperture count tenths: 90
    // to 960 is 9.0 to 96.0, and 0 to 900 is 0 to 90.0.
    const std::pair<int, int> ranges[] = {{0, 1000}, {90, 960}, {0, 1000}, {0, 1000}, {0, 1000}, {0, 900}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(panel.slider(i)->minimum(), ranges[i].first) << i;
        EXPECT_EQ(panel.slider(i)->maximum(), ranges[i].second) << i;
    }
}

TEST_F(ShadingPanel, MovingASliderWritesItsKeyThatTheViewReads) {
    panel.slider(0)->setValue(250);  // Light
    panel.slider(1)->setValue(523);  // Material Shine
    panel.slider(5)->setValue(0);    // Perspective Aperture
    EXPECT_EQ(settings.real("lightFactor", -1), 0.25);
    EXPECT_EQ(settings.view().lightFactor, 0.25);
    EXPECT_EQ(settings.view().materialShine, 52.3);
    EXPECT_EQ(panel.label(1)->text(), "Material Shine 52.3 )");
    // An aperture of 0 is stored as chosen, but the view never projects with it.
    EXPECT_EQ(settings.real("fovy", -1), 0);
    EXPECT_EQ(settings.view().fovy, 1);
}

TEST_F(ShadingPanel, ResetRemovesTheSixKeysAndTheViewFallsBackToItsDefaults) {
    // Moves each slider so that all six keys are stored and the reset has something to remove for
    // each.
    for (int i = 0; i < 6; ++i) panel.slider(i)->setValue(panel.slider(i)->minimum() + 7);
    settings.setValue("drawEdges", true);
    std::vector<QString> removed;
    // Connected after the writes above, so the list holds only the keys the reset touches, in the
    // order it removes them, which is not the order of the sliders.
    QObject::connect(&settings, &UserSettings::changed, [&](const QString& key) { removed.push_back(key); });
    panel.resetButton()->click();
    EXPECT_EQ(removed, (std::vector<QString>{"materialShine", "diffuseFactor", "ambientFactor", "lightFactor",
                                             "specularFactor", "fovy"}));
    const ViewSettings defaults;
    EXPECT_EQ(settings.view().fovy, 45);
    EXPECT_EQ(settings.view().materialShine, defaults.materialShine);
    EXPECT_EQ(settings.view().lightFactor, defaults.lightFactor);
    EXPECT_TRUE(settings.view().drawEdges);  // not a shading slider's key
    EXPECT_EQ(panel.label(5)->text(), "Perspective Aperture 45.0 )");
    // 45.0 in tenths: the slider goes back along with its label, unlike those of the rendering
    // panel.
    EXPECT_EQ(panel.slider(5)->value(), 450);

    // Again with nothing stored: nothing changes.
    panel.resetButton()->click();
    EXPECT_EQ(settings.view().fovy, 45);
    EXPECT_FALSE(settings.contains("fovy"));
}

TEST(RenderingPanelsWindow, HoldsBothPanels) {
    zp::test::RecordingEngineCalls engine;
    QTemporaryDir folder;
    UserSettings settings{std::make_unique<QSettings>(folder.filePath("settings.ini"), QSettings::IniFormat)};
    // The engine and settings are declared first, so both outlive the window that uses them.
    RenderingPanels panels(engine, settings, kDefaults);
    panels.show();
    saveShot(&panels, "rendering-panels");
    EXPECT_TRUE(panels.isWindow());
    EXPECT_NE(panels.rendering(), nullptr);
    EXPECT_NE(panels.shading(), nullptr);
}

}  // namespace
