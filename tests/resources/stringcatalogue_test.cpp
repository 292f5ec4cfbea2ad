// The string catalogue against the sources: every key the code hands to the text
// table has its five translations, and each keeps the English placeholders.
#include "engine/localization.h"
#include "tests/resources/textkeyscan.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <regex>

namespace {

using zp::test::KeyPlaces;
using zp::test::scanTextKeys;

const std::string kCatalogPath = MORVEL_SOURCE_DIR "/resources/zephan.xcstrings";
const std::vector<std::string> kLanguages = {"de", "it", "ja", "es", "fr"};

// The file is read and parsed anew on each call. A missing or malformed file makes parse throw,
// which fails the test that asked for it.
nlohmann::json catalog() {
    std::ifstream file(kCatalogPath, std::ios::binary);
    return nlohmann::json::parse(file);
}

// The catalogue's entries under the keys the engine looks up ("%@" written "{}").
std::map<std::string, nlohmann::json> entriesByEngineKey() {
    // Two catalogue keys that become equal once their placeholders are rewritten share one entry
    // here, and the later one wins.
    std::map<std::string, nlohmann::json> entries;
    // Kept in a local because items() only refers to the json: with catalog() called in the loop
    // header, the object could be gone before the first turn.
    const nlohmann::json whole = catalog();
    for (auto const& [key, entry] : whole.at("strings").items())
        entries[Localization::withEnginePlaceholders(key)] = entry;
    return entries;
}

// "{}", "%@", "%d", "%1$@", Qt's "%1" and the like, sorted: the same text must hold the same ones.
std::vector<std::string> placeholders(std::string const& text) {
    // Repeats are kept, so the number counts as well as the kind: "{} of {}" gives two "{}". "%%"
    // is listed too, and "%1$@" is taken whole by the second alternative before the last one could
    // cut it to "%1".
    static const std::regex pattern(R"(\{\}|%(\d+\$)?(lld|ld|@|d|s|f|i|%)|%\d+)");
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it)
        found.push_back(it->str());
    // A translation may need its placeholders in another order than the English, so only the
    // sorted lists are compared.
    std::sort(found.begin(), found.end());
    return found;
}

std::string placesOf(std::vector<std::string> const& places) {
    std::string text;
    for (auto const& place : places) text += " " + place;
    return text;
}

TEST(TextKeyScan, FindsTheLiteralsOfLookupCallsOnly) {
    struct Case {
        const char* source;
        std::vector<std::string> keys;
    };
    // The expected keys stand in sorted order because the scan collects them in a map: "Chamfer"
    // comes before "Fillet" though the source names them the other way round.
    const Case cases[] = {
        {R"(auto t = Localization::localized("Face not planar");)", {"Face not planar"}},
        {R"(label(translated("The STL file " "has no unit"));)", {"The STL file has no unit"}},
        {"x = localized(isFillet() ? \"Fillet\" : \"Chamfer\");", {"Chamfer", "Fillet"}},
        {R"(const char* rows[] = {textKey("Done"), textKey("Say \"hi\"")};)", {"Done", "Say \"hi\""}},
        {"f(localizedText(\"Two\"\n   \"Lines\"), \"not a key\");", {"TwoLines"}},
        {R"(// localized("In a comment")
            /* translated("Also a comment") */ notalocalized("No"); localizedTextual("No");)",
         {}},
        {R"(QString localized(const char* key) { return QString::fromStdString(Localization::localized(key)); })", {}},
        {R"(localized(u8"Größe"))", {"Größe"}},
    };
    for (auto const& c : cases) {
        KeyPlaces keys;
        scanTextKeys(c.source, "case", keys);
        std::vector<std::string> found;
        for (auto const& [key, places] : keys) found.push_back(key);
        EXPECT_EQ(found, c.keys) << c.source;
    }
}

TEST(StringCatalogue, EveryKeyOfTheSourcesHasItsFiveTranslationsWithTheSamePlaceholders) {
    const KeyPlaces keys = scanTextKeys({MORVEL_SOURCE_DIR "/engine", MORVEL_SOURCE_DIR "/kernel",
                                         MORVEL_SOURCE_DIR "/bridge", MORVEL_SOURCE_DIR "/app"});
    // With no keys the loop below would pass without checking anything, so a scan that finds next
    // to nothing has to stop the test here.
    ASSERT_GT(keys.size(), 100u) << "the scan found too few keys to be looking in the right places";
    const auto entries = entriesByEngineKey();
    for (auto const& [key, places] : keys) {
        auto entry = entries.find(key);
        if (entry == entries.end()) {
            // Added as a failure without ending the test, so that one run lists all the gaps.
            ADD_FAILURE() << "not in the catalogue: \"" << key << "\" (" << placesOf(places) << " )";
            continue;
        }
        auto const& localizations = entry->second.value("localizations", nlohmann::json::object());
        for (auto const& language : kLanguages) {
            // The default at each level turns a missing language, unit or value into the same
            // empty string, which the check below reports as no translation.
            const auto value = localizations.value(language, nlohmann::json::object())
                                   .value("stringUnit", nlohmann::json::object())
                                   .value("value", std::string());
            if (value.empty()) {
                ADD_FAILURE() << "no " << language << " translation: \"" << key << "\"";
                continue;
            }
            // The value comes raw from the catalogue while the key is in the form the sources use,
            // so a value such as "%@ mm" has to become "{} mm" before the lists can match.
            EXPECT_EQ(placeholders(Localization::withEnginePlaceholders(value)), placeholders(key))
                << language << " of \"" << key << "\": \"" << value << "\"";
        }
    }
}

TEST(StringCatalogue, LoadsWholeForEveryLanguage) {
    // A malformed entry would end the load early and leave the later keys in English.
    for (auto const& language : kLanguages) {
        Localization::LocalizationManager table;
        // The catalogue names languages without a region, so "de_CH" has to lead the loader to the
        // texts under "de".
        table.loadMessages(language + "_CH", kCatalogPath);
        for (auto const& [key, entry] : entriesByEngineKey()) {
            auto const& localizations = entry.value("localizations", nlohmann::json::object());
            // An entry may lack a language here; for the keys the sources use, the test above
            // reports that.
            if (!localizations.contains(language)) continue;
            const auto value = localizations.at(language).at("stringUnit").at("value").get<std::string>();
            EXPECT_EQ(table.messageForKey(key), Localization::withEnginePlaceholders(value))
                << language << ": " << key;
        }
    }
}

TEST(StringCatalogue, EnglishShowsEveryKeyAsWritten) {
    Localization::LocalizationManager english;
    english.loadMessages("en_US", kCatalogPath);
    // The key is itself the English text, so the lookup has to give it back unchanged,
    // placeholders in the engine's form included.
    for (auto const& [key, entry] : entriesByEngineKey()) EXPECT_EQ(english.messageForKey(key), key);
}

}  // namespace
