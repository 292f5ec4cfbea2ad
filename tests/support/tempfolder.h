// A fresh folder under the system's temporary folder for one test, removed with
// everything in it when the test ends; and the same made the process's temporary
// folder for a while.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>

namespace zp::test {

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "morvel-test-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    TempFolder(TempFolder const&) = delete;
    TempFolder& operator=(TempFolder const&) = delete;

    std::filesystem::path path;
};

// While alive, the process's temporary folder (TMPDIR) is a fresh one of its own:
// a test can look at what was left there without seeing the files of tests that
// run at the same time.
class PrivateTemporaryFolder {
public:
    PrivateTemporaryFolder() {
        if (const char* shared = std::getenv("TMPDIR")) shared_ = shared;
        ::setenv("TMPDIR", folder_.path.c_str(), 1);
    }
    ~PrivateTemporaryFolder() {
        if (shared_) ::setenv("TMPDIR", shared_->c_str(), 1);
        else ::unsetenv("TMPDIR");
    }
    PrivateTemporaryFolder(PrivateTemporaryFolder const&) = delete;
    PrivateTemporaryFolder& operator=(PrivateTemporaryFolder const&) = delete;

    std::filesystem::path const& path() const { return folder_.path; }

private:
    TempFolder folder_;
    std::optional<std::string> shared_;
};

// The whole file as bytes; empty when it cannot be read.
inline std::string fileBytes(std::filesystem::path const& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

}  // namespace zp::test
