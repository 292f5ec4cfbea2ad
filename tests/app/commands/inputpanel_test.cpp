/*
 * Checks the model behind the input panel: JSON text is decoded into a panel of fields, each with
 * a number in model units and a formatted text. The formatter passed to decode makes that text,
 * first for zero and later whenever setValue accepts a value. Texts that lack an id or are not
 * valid JSON give no panel at all but an error message.
 */
#include "app/commands/inputpanel.h"
#include "tests/support/recordingenginecalls.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using InputPanel::Panel;

namespace {

class InputPanelTest : public ::testing::Test {
protected:
    zp::test::RecordingEngineCalls engine;  // formats as the engine does, in millimetres and degrees
    // The formatter asks the engine on each call, so a changed unit shows as soon as a text is
    // formatted again. It captures the fixture, so panels must not outlive the test.
    InputPanel::ValueFormatter formatter = [this](int64_t type, double v) {
        return engine.formatValue(zp::FormatterType(type), v);
    };
};

// The options are not required: the panels further down decode without them.
constexpr const char* twoFields =
    R"({"fields":[{"formatterType":1,"label":"Distance","uniqueInputID":7},)"
    R"({"formatterType":2,"label":"Draft Angle","uniqueInputID":8}],"options":{"3":1},"uniqueID":42})";

}  // namespace

TEST_F(InputPanelTest, DecodedFieldsStartAtTheirFormattedZeroWhollySelected) {
    const auto panel = Panel::decode(twoFields, formatter);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->uniqueID(), 42);
    ASSERT_EQ(panel->fields().size(), 2);
    const auto& distance = *panel->fields()[0];
    EXPECT_EQ(distance.label(), "Distance");
    EXPECT_EQ(distance.formatterType(), 1);
    EXPECT_EQ(distance.uniqueInputID(), 7);
    EXPECT_EQ(distance.rawDoubleValue(), 0);
    EXPECT_EQ(distance.rawStringValue(), "0.00 mm");
    // Selecting all of "0.00 mm", 7 characters, lets the first typed character replace the whole
    // text.
    EXPECT_EQ(distance.selection(), (InputPanel::TextRange{0, 7}));
    EXPECT_EQ(panel->fields()[1]->rawStringValue(), QString::fromUtf8("0.00°"));
    // field() looks up the input id, not the position: 8 finds the second field, and an unknown id
    // gives null.
    EXPECT_EQ(panel->field(8), panel->fields()[1]);
    EXPECT_EQ(panel->field(9), nullptr);
}

TEST_F(InputPanelTest, SetValueFormatsOnlyWhenChangedOrForced) {
    auto panel = Panel::decode(
        R"({"fields":[{"formatterType":1,"label":"L","uniqueInputID":1},{"formatterType":3,"label":"S","uniqueInputID":2}],"uniqueID":1})",
        formatter);
    ASSERT_TRUE(panel);
    InputPanel::Field& length = *panel->fields()[0];
    QSignalSpy changes(&length, &InputPanel::Field::valueChanged);

    EXPECT_TRUE(length.setValue(0.0125, false));
    EXPECT_EQ(length.rawStringValue(), "12.50 mm");
    EXPECT_EQ(length.selection(), (InputPanel::TextRange{0, 8}));
    // The same number again is no change: no new text and no signal, so the count stays at 1.
    EXPECT_FALSE(length.setValue(0.0125, false));
    EXPECT_EQ(changes.count(), 1);

    // After the display unit changed, a forced update formats again.
    engine.currentConfiguration.units.length = zp::UnitLength::Centimeter;
    // The number is unchanged, so only the force flag makes the text follow the unit, from "12.50
    // mm" to "1.25 cm". It counts as a change and sends the signal.
    EXPECT_TRUE(length.setValue(0.0125, true));
    EXPECT_EQ(length.rawStringValue(), "1.25 cm");
    EXPECT_EQ(changes.count(), 2);

    InputPanel::Field& scale = *panel->fields()[1];
    // A scale has no length unit, so 2 stays "2.00 x" although centimetres are now set.
    EXPECT_TRUE(scale.setValue(2, false));
    EXPECT_EQ(scale.rawStringValue(), "2.00 x");
}

TEST_F(InputPanelTest, BadTextsAreRejectedWhole) {
    struct Case {
        const char* name;
        const char* json;
        bool decodes;
    };
    // One bad field rejects the whole panel, and an id of 1.5 is refused, not cut to 1. An unknown
    // kind is no error, so a panel with a new kind of field still opens.
    const Case cases[] = {
        {"no fields", R"({"fields":[],"uniqueID":3})", true},
        {"unknown kind kept", R"({"fields":[{"formatterType":9,"label":"X","uniqueInputID":1}],"uniqueID":3})", true},
        {"field without id", R"({"fields":[{"formatterType":1,"label":"X"}],"uniqueID":3})", false},
        {"panel without id", R"({"fields":[]})", false},
        {"fractional id", R"({"fields":[],"uniqueID":1.5})", false},
        {"not JSON", R"({"fields":[)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const auto panel = Panel::decode(c.json, formatter, &error);
        EXPECT_EQ(bool(panel), c.decodes);
        if (!c.decodes) {
            EXPECT_FALSE(error.empty());
        }
    }
    // A kind outside 1...3 shows no text.
    const auto odd = Panel::decode(cases[1].json, formatter);
    EXPECT_EQ(odd->fields()[0]->rawStringValue(), "");
}
