// The menu bar's mnemonics in the string catalogue: in each language every title of the
// bar and every entry of each menu has one, a letter or digit typed without a dead key,
// and no two of the same menu share one; Japanese shows its Latin letter in brackets.
#include "app/commands/menutexts.h"
#include "engine/localization.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

const std::string kCatalogPath = MORVEL_SOURCE_DIR "/resources/zephan.xcstrings";
const std::vector<std::string> kLanguages = {"en", "de", "es", "fr", "it", "ja"};

// The letter after the one "&" of the text that is no "&&", lower case; none when it has
// no such "&", or more than one, or marks no Latin letter or digit.
std::optional<char> mnemonic(std::string const& text) {
    std::optional<char> found;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (i + 1 < text.size() && text[i + 1] == '&') {
            ++i;
            continue;
        }
        const unsigned char marked = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        if (found || !std::isalnum(marked) || marked >= 128) return std::nullopt;
        found = char(std::tolower(marked));
    }
    return found;
}

// The places of one menu (or the bar's titles) in one language: each text needs a
// mnemonic that no other place has; the texts shown in turn in one place may share one.
void expectUnique(std::string const& where, std::vector<std::vector<const char*>> const& places,
                  Localization::LocalizationManager& table) {
    std::map<char, std::pair<std::size_t, std::string>> taken;  // letter: place, text
    for (std::size_t place = 0; place < places.size(); ++place) {
        for (const char* key : places[place]) {
            const std::string text = table.messageForKey(key);
            const auto letter = mnemonic(text);
            if (!letter) {
                ADD_FAILURE() << where << ": no mnemonic in \"" << text << "\" (" << key << ")";
                continue;
            }
            auto const [at, inserted] = taken.try_emplace(*letter, place, text);
            EXPECT_TRUE(inserted || at->second.first == place)
                << where << ": \"" << text << "\" and \"" << at->second.second << "\" are both Alt+" << *letter;
        }
    }
}

TEST(MenuMnemonics, CatalogueWordsEveryMenuWithLettersOfItsOwn) {
    const auto menus = menuBarTextKeys();
    ASSERT_GE(menus.size(), 8u);
    for (auto const& language : kLanguages) {
        SCOPED_TRACE(language);
        Localization::LocalizationManager table;
        table.loadMessages(language + "_XX", kCatalogPath);
        std::vector<std::vector<const char*>> titles;
        for (auto const& menu : menus) {
            titles.push_back({menu.title});
            expectUnique(language + " " + table.messageForKey(menu.title), menu.places, table);
        }
        expectUnique(language + " menu bar", titles, table);
    }
}

TEST(MenuMnemonics, JapaneseShowsTheLatinLetterInBracketsAsEnglishHasIt) {
    Localization::LocalizationManager japanese;
    japanese.loadMessages("ja_JP", kCatalogPath);
    for (auto const& menu : menuBarTextKeys()) {
        std::vector<const char*> keys{menu.title};
        for (auto const& place : menu.places) keys.insert(keys.end(), place.begin(), place.end());
        for (const char* key : keys) {
            const std::string text = japanese.messageForKey(key);
            const auto letter = mnemonic(key);
            ASSERT_TRUE(letter) << key;
            const std::string brackets = std::string("(&") + char(std::toupper(*letter)) + ")";
            EXPECT_NE(text.find(brackets), std::string::npos) << text << " for " << key;
        }
    }
}

TEST(MenuMnemonics, ReadsTheMarkedLetter) {
    struct Case {
        const char* text;
        std::optional<char> letter;
    };
    for (Case const& c : {Case{"&File", 'f'}, Case{"Mo&delling", 'd'}, Case{"ファイル(&F)", 'f'},
                          Case{"Draw && Cut", std::nullopt}, Case{"&Draw && &Cut", std::nullopt},
                          Case{"É&dition", 'd'}, Case{"&Édition", std::nullopt}, Case{"Trim", std::nullopt}})
        EXPECT_EQ(mnemonic(c.text), c.letter) << c.text;
}

}  // namespace
