/*
 * Fills the message table from a JSON string catalogue and answers lookups from it, noting the
 * keys the catalogue lacks. Loading changes the tables without a lock while lookups read them, so
 * it has to be finished before other threads ask for texts; the mutex guards only the set of
 * misses.
 */
#include "engine/localization.h"

#include "engine/base/log.h"

#include <nlohmann/json.hpp>

#include <exception>
#include <fstream>

namespace Localization {

LocalizationManager* LocalizationManager::shared() {
    static LocalizationManager instance;
    return &instance;
}

std::string withEnginePlaceholders(std::string text) {
    // The search goes on behind the "{}" just written: "%@ of %@" becomes "{} of {}".
    for (std::size_t at = text.find("%@"); at != std::string::npos; at = text.find("%@", at + 2))
        text.replace(at, 2, "{}");
    return text;
}

void LocalizationManager::loadMessages(std::string localeIdentifier, std::string catalogPath) {
    // "de_DE" gives "de"; without an underscore find returns npos and substr keeps the whole
    // identifier.
    const std::string language = localeIdentifier.substr(0, localeIdentifier.find('_'));
    std::ifstream file(catalogPath, std::ios::binary);
    if (!file) return;
    nlohmann::json catalog;
    try {
        catalog = nlohmann::json::parse(file);
    } catch (nlohmann::json::parse_error const& error) {
        ::zp::logLine(::zp::LogLayer::engine, std::string("Error: JSON parse error: ") + error.what());
        return;
    }
    // A malformed entry ends the load; what was read before it stays.
    try {
        if (!catalog.is_object() || !catalog.contains("strings")) return;
        for (auto const& [key, entry] : catalog.at("strings").items()) {
            // Noted before the translations are looked at, so a key without a text in this
            // language still counts as catalogued and is not reported as a miss.
            catalogued.insert(withEnginePlaceholders(key));
            if (!entry.is_object() || !entry.contains("localizations")) continue;
            for (auto const& [code, localization] : entry.at("localizations").items()) {
                if (code != language) continue;
                auto value = localization.at("stringUnit").at("value").get<std::string>();
                // Assigned rather than inserted, so a text loaded later replaces an earlier one.
                messages[withEnginePlaceholders(key)] = withEnginePlaceholders(std::move(value));
            }
        }
    } catch (std::exception const&) {
    }
}

// While no catalogue entry has been read, misses are not recorded, since every key would be one.
std::string LocalizationManager::messageForKey(std::string key) const {
    auto found = messages.find(key);
    if (found != messages.end()) return found->second;
    // Lookups run on worker threads too.
    if (!catalogued.empty() && !catalogued.contains(key)) {
        std::lock_guard lock(missesMutex);
        misses.insert(key);
    }
    return key;
}

std::set<std::string> LocalizationManager::uncataloguedKeys() const {
    std::lock_guard lock(missesMutex);
    return misses;
}

}  // namespace Localization
