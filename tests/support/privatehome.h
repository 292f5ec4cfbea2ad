// HOME, the XDG folders and the temporary folder of a test program, all inside one
// fresh folder of its own: test programs that run at the same time share no files,
// no settings and no listing of the temporary folder.
#pragma once

#include "tests/support/tempfolder.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zp::test {

class PrivateHome {
public:
    PrivateHome() {
        set("HOME", folder_.path);
        set("XDG_CONFIG_HOME", folder_.path / "config");
        set("XDG_DATA_HOME", folder_.path / "data");
        set("XDG_CACHE_HOME", folder_.path / "cache");
        set("XDG_STATE_HOME", folder_.path / "state");
        // Last: the folder itself was made in the shared temporary folder.
        set("TMPDIR", folder_.path / "tmp");
    }
    // The variables as they were: a later home of the same program is made where the
    // first one was.
    ~PrivateHome() {
        for (auto it = before_.rbegin(); it != before_.rend(); ++it) {
            if (it->second)
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                ::unsetenv(it->first.c_str());
        }
    }
    PrivateHome(PrivateHome const&) = delete;
    PrivateHome& operator=(PrivateHome const&) = delete;

    std::filesystem::path const& path() const { return folder_.path; }

private:
    void set(const char* variable, std::filesystem::path const& folder) {
        const char* old = std::getenv(variable);
        before_.emplace_back(variable, old ? std::optional<std::string>(old) : std::nullopt);
        std::filesystem::create_directories(folder);
        ::setenv(variable, folder.c_str(), 1);
    }

    TempFolder folder_;
    std::vector<std::pair<std::string, std::optional<std::string>>> before_;
};

}  // namespace zp::test
