// The texts of the menu bar's titles and entries as keys of the string catalogue, in
// which "&" marks the mnemonic: each language's translation chooses its own letter, one
// of its own in each menu (in Japanese the Latin letter in brackets after the text).
#pragma once

#include "bridge/control/commandtable.h"
#include "engine/localization.h"

#include <vector>

namespace menutext {

inline constexpr const char* morvel = Localization::textKey("&Morvel");
inline constexpr const char* file = Localization::textKey("&File");
inline constexpr const char* edit = Localization::textKey("&Edit");
inline constexpr const char* view = Localization::textKey("&View");
inline constexpr const char* sketch = Localization::textKey("&Sketch");
inline constexpr const char* modelling = Localization::textKey("Mo&delling");
inline constexpr const char* transform = Localization::textKey("&Transform");
inline constexpr const char* help = Localization::textKey("&Help");

inline constexpr const char* about = Localization::textKey("&About Morvel");
inline constexpr const char* checkForUpdates = Localization::textKey("Check for &Updates…");
// Shown with an ellipsis after it.
inline constexpr const char* settings = Localization::textKey("&Settings");
inline constexpr const char* quit = Localization::textKey("&Quit Morvel");
inline constexpr const char* showColors = Localization::textKey("Show &Colors");
// In the place of the getting-started entry while the feed offers no video.
inline constexpr const char* noGettingStarted =
    Localization::textKey("&Getting Started with Morvel (no tutorial available)");

}  // namespace menutext

// The menu text of a command's entry; none for a command no menu lists.
const char* menuEntryTextKey(ZPCommandKey key);

// One menu of the bar: its title and its entries' texts, one place each, which need
// mnemonics unlike each other; a place whose entry shows one text or another holds both.
struct MenuTextKeys {
    const char* title;
    std::vector<std::vector<const char*>> places;
};

// The bar's menus in order, the application menu first.
std::vector<MenuTextKeys> menuBarTextKeys();
