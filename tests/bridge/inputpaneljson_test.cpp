// The input panel's JSON text: exact bytes of the writer, and what the reader
// accepts and refuses.
#include "bridge/inputpaneljson.h"

#include <gtest/gtest.h>

namespace zp {
namespace {

// Keys come out in alphabetical order and without spaces, while the fields keep the panel's order.
// An empty panel still writes both keys, with 0 as its id.
TEST(InputPanelJson, WritesCompactSortedText) {
    InputPanel panel{{{"Distance", FormatterType::Length, 7}, {"Draft Angle", FormatterType::Angle, 8}}, 42};
    EXPECT_EQ(writeInputPanelJson(panel),
              R"({"fields":[{"formatterType":1,"label":"Distance","uniqueInputID":7},)"
              R"({"formatterType":2,"label":"Draft Angle","uniqueInputID":8}],"uniqueID":42})");
    EXPECT_EQ(writeInputPanelJson(InputPanel{}), R"({"fields":[],"uniqueID":0})");
}

// A field without a sign says so; one that takes signs writes as before.
TEST(InputPanelJson, AFieldWithoutASignCarriesItThroughTheText) {
    // Only the first field refuses a sign. The second leaves the flag at its default, so the key
    // is left out of its text, and reading must put the default back for the round trip to compare
    // equal.
    InputPanel panel{{{"Size", FormatterType::Length, 1, false}, {"Distance", FormatterType::Length, 2}}, 3};
    EXPECT_EQ(writeInputPanelJson(panel),
              R"({"fields":[{"formatterType":1,"label":"Size","negativeAllowed":false,"uniqueInputID":1},)"
              R"({"formatterType":1,"label":"Distance","uniqueInputID":2}],"uniqueID":3})");
    EXPECT_EQ(readInputPanelJson(*writeInputPanelJson(panel)), panel);
    std::string error;
    // The number 0 is not taken for false: the panel is refused and the error names the key.
    EXPECT_FALSE(readInputPanelJson(
        R"({"fields":[{"label":"Size","formatterType":1,"uniqueInputID":1,"negativeAllowed":0}],"uniqueID":3})",
        &error));
    EXPECT_EQ(error, R"("negativeAllowed" is not a boolean)");
}

TEST(InputPanelJson, WritesUtf8RawAndEscapesOnlyWhatJsonMust) {
    // The degree sign and the accented letter stay as raw UTF-8 bytes; the quotes, the backslash
    // and the line break are escaped. The negative id shows that ids keep their sign.
    InputPanel panel{{{"Angle °, é \"q\"\\\n", FormatterType::Angle, -3}}, 9};
    EXPECT_EQ(writeInputPanelJson(panel),
              "{\"fields\":[{\"formatterType\":2,\"label\":\"Angle °, é \\\"q\\\"\\\\\\n\",\"uniqueInputID\":-3}],"
              "\"uniqueID\":9}");
}

// The bytes ff and fe cannot occur in UTF-8. The writer gives no text at all rather than a panel
// with a changed label.
TEST(InputPanelJson, ALabelThatIsNotUtf8WritesNothing) {
    InputPanel panel{{{std::string("bad \xff\xfe"), FormatterType::Length, 1}}, 1};
    EXPECT_FALSE(writeInputPanelJson(panel).has_value());
}

TEST(InputPanelJson, ReadsWhatItWritesAndIgnoresExtraKeys) {
    InputPanel panel{{{"Distance", FormatterType::Length, 7}, {"Scale", FormatterType::Scale, 8}}, 42};
    EXPECT_EQ(readInputPanelJson(*writeInputPanelJson(panel)), panel);
    EXPECT_EQ(readInputPanelJson(*writeInputPanelJson(InputPanel{})), InputPanel{});
    // Unknown keys are skipped both in the panel and inside a field, and the order of the keys
    // does not matter.
    EXPECT_EQ(readInputPanelJson(R"({"uniqueID":42,"options":[{"id":1}],"x":true,)"
                                 R"("fields":[{"label":"Distance","formatterType":1,"uniqueInputID":7,"y":0},)"
                                 R"({"label":"Scale","formatterType":3,"uniqueInputID":8}]})"),
              panel);
    // A type outside 1-3 is kept; such a field formats to the empty text later.
    auto odd = readInputPanelJson(R"({"fields":[{"label":"?","formatterType":9,"uniqueInputID":1}],"uniqueID":1})");
    ASSERT_TRUE(odd);
    EXPECT_EQ(static_cast<int64_t>(odd->fields[0].formatterType), 9);
}

TEST(InputPanelJson, RefusesTheWholePanelForAMissingOrMistypedValue) {
    // Each text has one fault: a missing key, a value of the wrong type, or broken JSON. Numbers
    // must be whole and fit: 1.5 is refused, and so is 18446744073709551615, which lies beyond the
    // signed 64-bit range. Nor is true read as 1. One bad field refuses the whole panel.
    const char* refused[] = {
        R"({"fields":[{"label":"Distance","formatterType":1}],"uniqueID":1})",
        R"({"fields":[{"formatterType":1,"uniqueInputID":7}],"uniqueID":1})",
        R"({"fields":[{"label":"Distance","uniqueInputID":7}],"uniqueID":1})",
        R"({"fields":[]})",
        R"({"uniqueID":1})",
        R"({"fields":{},"uniqueID":1})",
        R"({"fields":[],"uniqueID":"1"})",
        R"({"fields":[],"uniqueID":1.5})",
        R"({"fields":[],"uniqueID":18446744073709551615})",
        R"({"fields":[{"label":7,"formatterType":1,"uniqueInputID":7}],"uniqueID":1})",
        R"({"fields":[{"label":"a","formatterType":true,"uniqueInputID":7}],"uniqueID":1})",
        R"({"fields":[3],"uniqueID":1})",
        R"([])",
        R"({"fields":[],"uniqueID":1)",
        "",
    };
    for (const char* text : refused) {
        // A fresh string for each text, so that a message left by an earlier one cannot pass for
        // this one's.
        std::string error;
        EXPECT_FALSE(readInputPanelJson(text, &error).has_value()) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

}  // namespace
}  // namespace zp
