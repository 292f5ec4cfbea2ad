// The process-wide table of user-visible texts: English keys with "{}" placeholders
// mapped to the user's language, filled once at start-up from the string catalogue.
#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>

namespace Localization {

class LocalizationManager {
public:
    static LocalizationManager* shared();

    // Adds the catalogue's texts for the identifier's language (the part before "_").
    void loadMessages(std::string localeIdentifier, std::string catalogPath);
    // The text for the key, or the key itself when the table has none.
    std::string messageForKey(std::string key) const;
    // The keys looked up so far that no entry of a loaded catalogue holds, in any language:
    // texts that would show in English whatever the language.
    std::set<std::string> uncataloguedKeys() const;

private:
    std::map<std::string, std::string> messages;
    std::set<std::string> catalogued;
    mutable std::mutex missesMutex;
    mutable std::set<std::string> misses;
};

// The shared table's text for a key: what every user-visible text goes through.
inline std::string localized(std::string key) { return LocalizationManager::shared()->messageForKey(std::move(key)); }

// Marks an English key kept in a table and looked up later: the catalogue check
// finds the keys of the sources by these calls and by the lookups themselves.
constexpr const char* textKey(const char* english) { return english; }

// Every "%@" of the catalogue becomes the "{}" the engine writes placeholders with.
std::string withEnginePlaceholders(std::string text);

}  // namespace Localization
