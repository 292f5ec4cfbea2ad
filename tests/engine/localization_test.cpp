/*
 * Checks how a string catalogue becomes the table that turns a key into text for one language.
 * Most tests load a catalogue into a fresh LocalizationManager, either the Italian test data or a
 * text written to a temporary folder, and then look keys up. A key without a text comes back
 * unchanged, so a failed load shows up as keys answering with themselves. Tests of failing loads
 * also capture the engine's diagnostics, which must start before loadMessages to see what it
 * prints.
 */
#include "engine/localization.h"

#include "tests/support/debuglog.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <set>

using Localization::LocalizationManager;
using zp::test::TempFolder;

namespace {

// Joined by the compiler from two adjacent literals, so the macro has to expand to a quoted
// string.
const std::string kItalianCatalog = MORVEL_TEST_DATA_DIR "/italian.xcstrings";

// The file name is fixed, so a folder holds one catalogue at a time and a later call replaces the
// earlier text.
std::string writeCatalog(TempFolder const& temp, std::string const& text) {
    auto path = (temp.path / "catalog.xcstrings").string();
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // path is handed to a loader.
    std::ofstream(path) << text;
    return path;
}

TEST(Localization, LanguageBeforeTheUnderscorePicksTheText) {
    LocalizationManager italian;
    italian.loadMessages("it_IT", kItalianCatalog);
    EXPECT_EQ(italian.messageForKey("Untitled"), "Senza titolo");
    EXPECT_EQ(italian.messageForKey("English only"), "English only");
    EXPECT_EQ(italian.messageForKey("Unknown key"), "Unknown key");

    LocalizationManager french;
    french.loadMessages("fr_FR", kItalianCatalog);
    EXPECT_EQ(french.messageForKey("Untitled"), "Untitled");

    // No fallback between regional and general codes.
    LocalizationManager portuguese;
    portuguese.loadMessages("pt_BR", kItalianCatalog);
    EXPECT_EQ(portuguese.messageForKey("Untitled"), "Untitled");
}

// A lookup is recorded when a catalogue is loaded and has no entry for the key. The lookup made
// before loading is not recorded, nor is an entry that merely lacks a translation, and the
// repeated key appears once because the record is a set.
TEST(Localization, LookupsOfKeysNoEntryHoldsAreRecordedInEveryLanguage) {
    for (const char* locale : {"it_IT", "en_US", "fr_FR"}) {
        LocalizationManager table;
        EXPECT_EQ(table.messageForKey("Before any catalogue"), "Before any catalogue");
        table.loadMessages(locale, kItalianCatalog);
        table.messageForKey("Untitled");
        table.messageForKey("English only");  // an entry, though with no translation
        table.messageForKey("Unknown key");
        table.messageForKey("Unknown key");
        EXPECT_EQ(table.uncataloguedKeys(), (std::set<std::string>{"Unknown key"})) << locale;
    }
}

TEST(Localization, CataloguePlaceholdersBecomeEnginePlaceholders) {
    LocalizationManager table;
    table.loadMessages("it", kItalianCatalog);
    EXPECT_EQ(table.messageForKey("Segment : {}"), "Segmento : {}");
    // Keys are rewritten at load but lookups are not, so the catalogue's own spelling misses and
    // comes back as it is.
    EXPECT_EQ(table.messageForKey("Segment : %@"), "Segment : %@") << "lookups are written with {}";
    // Only "%@" is rewritten, left to right without overlap.
    EXPECT_EQ(table.messageForKey("{} of {}%{}"), "{} di {} %d %1$@");
    // Read from the left: two "%@" pairs become "{}{}", the lone "@" and the first "%" stay, and
    // the last "%@" becomes "{}".
    EXPECT_EQ(Localization::withEnginePlaceholders("%@%@@%%@"), "{}{}@%{}");
}

TEST(Localization, MissingOrEmptyCatalogueLeavesTableEmptyAndSilent) {
    TempFolder temp;
    for (std::string const& path : {std::string(), (temp.path / "missing.xcstrings").string(),
                                    writeCatalog(temp, "{}"), writeCatalog(temp, R"({"strings": {}})")}) {
        LocalizationManager table;
        zp::test::CapturedDiagnostics diagnostics("engine");
        table.loadMessages("it_IT", path);
        EXPECT_EQ(diagnostics.text(), "");
        EXPECT_EQ(table.messageForKey("Untitled"), "Untitled");
    }
}

TEST(Localization, TextThatIsNotJsonPrintsOneLine) {
    TempFolder temp;
    LocalizationManager table;
    zp::test::CapturedDiagnostics diagnostics("engine");
    table.loadMessages("it_IT", writeCatalog(temp, "not a catalogue"));
    std::string output = diagnostics.text();
    // Searching backwards from position 0 can match at the very start or not at all, so this is a
    // prefix test.
    EXPECT_EQ(output.rfind("Error: JSON parse error: ", 0), 0u) << output;
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1);
    EXPECT_EQ(table.messageForKey("Untitled"), "Untitled");
}

// The number 3 where "c" needs a string ends the load. "a" and "b" come before it both in the file
// and in key order and keep their texts; "d" comes after and is not loaded.
TEST(Localization, MalformedEntryStopsTheLoadSilentlyKeepingEarlierTexts) {
    TempFolder temp;
    LocalizationManager table;
    zp::test::CapturedDiagnostics diagnostics("engine");
    table.loadMessages("it_IT", writeCatalog(temp, R"({"strings": {
        "a": {"localizations": {"it": {"stringUnit": {"value": "A"}}}},
        "b": {"localizations": {"it": {"stringUnit": {"value": "B"}}}},
        "c": {"localizations": {"it": {"stringUnit": {"value": 3}}}},
        "d": {"localizations": {"it": {"stringUnit": {"value": "D"}}}}}})"));
    EXPECT_EQ(diagnostics.text(), "");
    EXPECT_EQ(table.messageForKey("a"), "A");
    EXPECT_EQ(table.messageForKey("b"), "B");
    EXPECT_EQ(table.messageForKey("c"), "c");
    EXPECT_EQ(table.messageForKey("d"), "d");
}

TEST(Localization, ShippedCatalogueHoldsTheEngineKeysAndNeedsNoEnglish) {
    std::ifstream file(MORVEL_RESOURCES_DIR "/zephan.xcstrings");
    // Throws on a missing or broken file, which fails the test before the lookups below could pass
    // by merely echoing their key.
    auto catalog = nlohmann::json::parse(file);
    EXPECT_TRUE(catalog.at("strings").contains("Untitled"));
    LocalizationManager english;
    english.loadMessages("en_US", MORVEL_RESOURCES_DIR "/zephan.xcstrings");
    EXPECT_EQ(english.messageForKey("Untitled"), "Untitled");
}

// Compares what two calls return, so a shared() that built a new table for each caller would fail.
TEST(Localization, SharedTableIsOneInstance) {
    EXPECT_EQ(LocalizationManager::shared(), LocalizationManager::shared());
}

}  // namespace
