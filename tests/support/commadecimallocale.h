// Switches the process to a locale whose decimal point is a comma for the life of
// the guard, as the user interface does from the environment on Linux, and puts
// the previous locale back afterwards. active() is false when none is installed.
#pragma once

#include <clocale>
#include <cstring>
#include <string>

namespace zp::test {

class CommaDecimalLocale {
public:
    CommaDecimalLocale() {
        const char* current = std::setlocale(LC_ALL, nullptr);
        previous = current ? current : "C";
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8", "es_ES.UTF-8",
                                 "it_IT.UTF-8", "ru_RU.UTF-8", "pt_BR.UTF-8", "de_DE"}) {
            if (std::setlocale(LC_ALL, name) && std::strcmp(std::localeconv()->decimal_point, ",") == 0) {
                activeName = name;
                return;
            }
        }
        std::setlocale(LC_ALL, previous.c_str());
    }
    ~CommaDecimalLocale() { std::setlocale(LC_ALL, previous.c_str()); }
    CommaDecimalLocale(const CommaDecimalLocale&) = delete;
    CommaDecimalLocale& operator=(const CommaDecimalLocale&) = delete;

    bool active() const { return !activeName.empty(); }
    const std::string& name() const { return activeName; }

private:
    std::string previous;
    std::string activeName;
};

}  // namespace zp::test

// Skips the calling test when the machine has no comma-decimal locale.
#define ZP_REQUIRE_COMMA_LOCALE(guard)                                                                  \
    if (!(guard).active()) GTEST_SKIP() << "no comma-decimal locale installed (tools/install-deps makes one)"
