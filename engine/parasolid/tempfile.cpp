#include "engine/parasolid/tempfile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace zp {

TempFile::TempFile(std::filesystem::path const& folder, std::string const& prefix) {
    std::string pattern = (folder / (prefix + "XXXXXX")).string();
    const int fd = ::mkstemp(pattern.data());  // O_EXCL and mode 0600
    if (fd < 0) return;
    ::close(fd);
    path = pattern;
}

TempFile::~TempFile() {
    if (path.empty()) return;
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

bool TempFile::moveTo(std::filesystem::path const& target) {
    if (path.empty()) return false;
    // The side file was private; the result is an ordinary document.
    ::chmod(path.c_str(), S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH);
    if (std::rename(path.c_str(), target.c_str()) != 0) return false;
    path.clear();
    return true;
}

}  // namespace zp
