// The engine settings record per colour scheme and measurement system, and the
// colour helpers it is built with.
#include "app/services/usersettings.h"
#include "app/shell/assets.h"
#include "app/shell/enginesettings.h"
#include "app/shell/hexcolor.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Compares exactly, with no tolerance: the expected colours go through the same float4Of
// conversion as the asset colours they are checked against.
bool same(zp::float4 a, zp::float4 b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }
zp::float4 of(AssetColor c, ColorScheme s) { return float4Of(Assets::color(c, s)); }

TEST(EngineSettings, RecordsPerSchemeAndMeasurementSystem) {
    struct Case {
        ColorScheme scheme;
        int system;
        zp::UnitLength unit;
    };
    // Systems 2 and 3 show that the record takes odd numbers as inches and even ones as
    // millimetres. This differs from storedMeasurementSystem, which turns a stored 3 down in
    // favour of the locale.
    const Case cases[] = {{ColorScheme::Light, 0, zp::UnitLength::Millimeter},
                          {ColorScheme::Light, 1, zp::UnitLength::Inch},
                          {ColorScheme::Dark, 0, zp::UnitLength::Millimeter},
                          {ColorScheme::Dark, 1, zp::UnitLength::Inch},
                          {ColorScheme::Dark, 2, zp::UnitLength::Millimeter},
                          {ColorScheme::Light, 3, zp::UnitLength::Inch}};
    for (auto const& c : cases) {
        const auto r = makeEngineSettings(c.scheme, c.system);
        EXPECT_EQ(r.units.length, c.unit) << c.system;
        EXPECT_EQ(r.units.degree, zp::UnitAngle::Degree);
        EXPECT_EQ(r.gridMode, 0);
        EXPECT_EQ(r.edgeLineWidth, 1.5f);
        EXPECT_EQ(r.lineWidth, 1.5f);
        EXPECT_DOUBLE_EQ(r.maxMeshAngleError, 0.10471975511965977);
        EXPECT_DOUBLE_EQ(r.maxMeshChordalError, 0.0001);
        // These three follow the scheme asked for, unlike the mesh and construction line colours
        // in the next test.
        EXPECT_TRUE(same(r.bodySelectedColor, of(AssetColor::mvlBodySelected, c.scheme)));
        EXPECT_TRUE(same(r.gridColor, of(AssetColor::mvlGrid, c.scheme)));
        EXPECT_TRUE(same(r.contourHighlightColor, of(AssetColor::mvlContourHighlight, c.scheme)));
        EXPECT_EQ(r.bodyDefaultColor.w, 1.0f);  // body and mesh carry no alpha
        EXPECT_EQ(r.meshColor.w, 1.0f);
    }
}

TEST(EngineSettings, MeshAndConstructionLineKeepTheirDarkLook) {
    const auto light = makeEngineSettings(ColorScheme::Light, 0);
    const auto dark = makeEngineSettings(ColorScheme::Dark, 0);
    EXPECT_TRUE(same(light.meshColor, dark.meshColor));
    EXPECT_TRUE(same(light.sketchConstructionLineColor, dark.sketchConstructionLineColor));
    EXPECT_TRUE(same(light.sketchConstructionLineColor, of(AssetColor::mvlSketchConstrutionLine, ColorScheme::Dark)));
    // These must differ between the schemes; otherwise the equalities above would also hold for a
    // record that ignored its scheme.
    EXPECT_FALSE(same(light.bodySelectedColor, dark.bodySelectedColor));
    EXPECT_FALSE(same(light.sketchColor, dark.sketchColor));
}

TEST(EngineSettings, StoredMeasurementSystemFallsBackToTheLocale) {
    UserSettings& settings = UserSettings::standard();
    settings.remove("measurementSystem");
    EXPECT_EQ(storedMeasurementSystem(), 1);  // the tests run in en_US
    // A default-constructed QLocale takes the current default, so this keeps the locale to
    // restore. Both the default locale and the stored setting outlive the test, so they are put
    // back or removed at its end.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(storedMeasurementSystem(), 0);
    // A valid stored value wins over the locale: inches are kept although Germany is metric.
    settings.setValue("measurementSystem", 1);
    EXPECT_EQ(storedMeasurementSystem(), 1);
    // A number that names no system reads as the locale's, not as its low bit.
    settings.setValue("measurementSystem", 3);
    // Under the German locale the fallback is 0, while the low bit of 3 would give 1, so the two
    // readings cannot be confused.
    EXPECT_EQ(storedMeasurementSystem(), 0);
    settings.remove("measurementSystem");
    QLocale::setDefault(before);
}

TEST(HexColor, ParsesSixAndEightDigitsOnly) {
    struct Case {
        const char* text;
        std::optional<QColor> expected;
    };
    const QColor orange(255, 128, 0);
    // Blanks around the text, one leading # and either letter case are accepted. Eight digits put
    // alpha first: 80FF8000 is alpha 128, red 255, green 128, blue 0. The last two texts have the
    // right length of six, but a general number parser could take 0X as a prefix or + as a sign,
    // so each character must itself be a hex digit.
    const Case cases[] = {{"#FF8000", orange},
                          {" ff8000\n", orange},
                          {"80FF8000", QColor(255, 128, 0, 128)},
                          {"#80ff8000", QColor(255, 128, 0, 128)},
                          {"FF800", std::nullopt},
                          {"FF80001", std::nullopt},
                          {"", std::nullopt},
                          {"##FF8000", std::nullopt},
                          {"FF80ZZ", std::nullopt},
                          {"0XFF80", std::nullopt},
                          {"+F8000", std::nullopt}};
    for (auto const& c : cases) EXPECT_EQ(colorFromHex(c.text), c.expected) << c.text;
    // Green 0x80 is 128, and 128 / 255 is about 0.50196, so a plain 0.5 would fall outside the
    // tolerance.
    EXPECT_NEAR(colorFromHex("#FF8000")->greenF(), 0.5020, 1e-4);
}

TEST(HexColor, AnyColourGivesItsSrgbComponents) {
    // With no saturation, the value 0.5 becomes red, green and blue alike. The wider tolerance
    // leaves room for rounding in the conversion, and alpha is 1 because none was given.
    const auto grey = float4Of(QColor::fromHsvF(0, 0, 0.5));
    EXPECT_NEAR(grey.x, 0.5, 0.01);
    EXPECT_NEAR(grey.y, 0.5, 0.01);
    EXPECT_EQ(grey.w, 1.0f);
    // Full magenta and yellow without cyan or black is pure red: red is (1 - 0) * (1 - 0) = 1 and
    // green is (1 - 1) * (1 - 0) = 0.
    const auto cmyk = float3Of(QColor::fromCmykF(0, 1, 1, 0));
    EXPECT_NEAR(cmyk.x, 1, 1e-6);
    EXPECT_NEAR(cmyk.y, 0, 1e-6);
}

}  // namespace
