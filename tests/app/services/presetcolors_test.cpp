// The preset palette under "savedColors": the default palette, what reads back,
// and what falls back to the defaults.
#include "app/services/presetcolors.h"
#include "app/services/usersettings.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// Checks how the palette travels to and from the settings as a JSON array under "savedColors". A
// list is read whole or not at all: a missing value or a single bad entry gives the seven default
// colours, while a stored empty array gives an empty list. Loading writes nothing, so unreadable
// data stays until a save. Default presets get new identifiers at each load, so the tests compare
// them through colours(), which drops the identifiers.
class PresetColorsTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    // Initialised by open(), which reads the folder's path, so it must stay below the folder.
    std::unique_ptr<UserSettings> settings = open();
    // Gives another settings object over the same file, which plays the part of a later session.
    std::unique_ptr<UserSettings> open() const {
        return std::make_unique<UserSettings>(
            std::make_unique<QSettings>(folder.filePath("settings.ini"), QSettings::IniFormat));
    }
    // Goes round PresetColors::save() so that a test can store text which save() would not
    // produce.
    void store(char const* json) { settings->setValue("savedColors", QByteArray(json)); }
};

std::vector<PresetColors::Components> colours(std::vector<PresetColors> const& list) {
    std::vector<PresetColors::Components> out;
    for (auto const& entry : list) out.push_back(entry.color);
    return out;
}

// Red, green, blue and opacity from 0 to 1. The divisor is a double because 127 / 255 in integers
// would be 0 instead of about 0.498.
const std::vector<PresetColors::Components> kDefaults = {
    {233 / 255.0, 196 / 255.0, 106 / 255.0, 1}, {134 / 255.0, 197 / 255.0, 236 / 255.0, 1},
    {174 / 255.0, 85 / 255.0, 188 / 255.0, 1},  {95 / 255.0, 167 / 255.0, 61 / 255.0, 1},
    {221 / 255.0, 82 / 255.0, 40 / 255.0, 1},   {234 / 255.0, 234 / 255.0, 234 / 255.0, 1},
    {127 / 255.0, 127 / 255.0, 127 / 255.0, 1}};

}  // namespace

TEST_F(PresetColorsTest, NothingStoredGivesTheDefaultPaletteWithFreshIdentifiers) {
    const auto first = PresetColors::load(*settings);
    const auto second = PresetColors::load(*settings);
    EXPECT_EQ(colours(first), kDefaults);
    EXPECT_EQ(colours(second), kDefaults);
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_FALSE(first[i].id.isNull());
        EXPECT_NE(first[i].id, second[i].id);
        EXPECT_NE(first[i], second[i]) << "equal colours with other identities are other presets";
    }
    EXPECT_FALSE(settings->contains("savedColors")) << "loading writes nothing back";
}

TEST_F(PresetColorsTest, ASavedListReadsBackExactlyInANewSession) {
    // The long fraction would show a store that rounds: at six digits it would come back as
    // 0.123457.
    std::vector<PresetColors> list = {PresetColors::withColor({0.1234567890123, 0.5, 1, 0.25}),
                                      PresetColors::withColor({0, 0, 0, 1}),
                                      PresetColors::withColor({0, 0, 0, 1})};  // duplicates are kept
    PresetColors::save(list, *settings);
    EXPECT_EQ(PresetColors::load(*open()), list);

    PresetColors::save({}, *settings);
    EXPECT_TRUE(PresetColors::load(*open()).empty()) << "an empty list stays empty";
}

TEST_F(PresetColorsTest, TheStoredFormIsAnArrayOfObjectsWithUpperCaseIds) {
    const QUuid id = QUuid::fromString(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"));
    PresetColors::save({{id, {1, 0.5, 0, 1}}}, *settings);
    // Compared byte for byte, which fixes the key order, the spelling "alfa", whole numbers
    // without a decimal point and an identifier without braces.
    EXPECT_EQ(*settings->data("savedColors"),
              QByteArray(R"([{"alfa":1,"blue":0,"green":0.5,"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","red":1}])"));
}

TEST_F(PresetColorsTest, UnreadableStoredListsGiveTheDefaultPalette) {
    // After the text that is not JSON and the bare object come "alpha" in place of "alfa", a
    // missing opacity, a bad identifier and a number given as text.
    const char* cases[] = {
        "not json",
        R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","red":1,"green":1,"blue":1,"alfa":1})",  // not an array
        R"([{"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","red":1,"green":1,"blue":1,"alpha":1}])",
        R"([{"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","red":1,"green":1,"blue":1}])",
        R"([{"id":"not-a-uuid","red":1,"green":1,"blue":1,"alfa":1}])",
        R"([{"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","red":"1","green":1,"blue":1,"alfa":1}])",
        // one good entry does not save a list with a bad one
        R"([{"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","red":1,"green":1,"blue":1,"alfa":1},
            {"id":"1F8FAD5B-D9CB-469F-A165-70867728950E","red":1,"green":1,"blue":1}])",
    };
    for (const char* json : cases) {
        store(json);
        EXPECT_EQ(colours(PresetColors::load(*settings)), kDefaults) << json;
        EXPECT_EQ(*settings->data("savedColors"), QByteArray(json)) << "the stored data stays until a save";
    }
}

TEST_F(PresetColorsTest, AListJsonCannotHoldLeavesTheStoredOneInPlace) {
    const std::vector<PresetColors> kept = {PresetColors::withColor({0.2, 0.3, 0.4, 1})};
    PresetColors::save(kept, *settings);
    // JSON has no number for NaN, so this save must leave the key alone instead of replacing the
    // kept list.
    PresetColors::save({PresetColors::withColor({std::numeric_limits<double>::quiet_NaN(), 0, 0, 1})}, *settings);
    EXPECT_EQ(PresetColors::load(*settings), kept);
}
