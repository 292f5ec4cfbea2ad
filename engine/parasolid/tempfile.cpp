#include "engine/parasolid/tempfile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>

namespace zp {

TempFile::TempFile(std::filesystem::path const& folder, std::string const& prefix) {
    std::string pattern = (folder / (prefix + "XXXXXX")).string();
    const int fd = ::mkstemp(pattern.data());  // O_EXCL and mode 0600
    if (fd < 0) {
        error = errno;
        return;
    }
    ::close(fd);
    path = pattern;
}

TempFile::~TempFile() {
    if (path.empty()) return;
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

namespace {

// The process's file-creation mask, read without changing it (umask() would, for a
// moment, for every thread); the usual 022 when the kernel does not say.
mode_t creationMask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0) return mode_t(std::strtoul(line.c_str() + 6, nullptr, 8));
    return S_IWGRP | S_IWOTH;
}

}  // namespace

bool TempFile::moveTo(std::filesystem::path const& target) {
    if (path.empty()) return false;
    // The side file was private; the result gets the rights of any file the user
    // creates, so a restrictive umask keeps it private.
    ::chmod(path.c_str(), (S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH) & ~creationMask());
    if (std::rename(path.c_str(), target.c_str()) != 0) {
        error = errno;
        return false;
    }
    path.clear();
    return true;
}

}  // namespace zp
