#include "engine/jsonfile.h"

#include "engine/base/log.h"
#include "engine/base/writeall.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace zp {

nlohmann::json readJsonFile(std::filesystem::path const& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot open " + path.string());
    return nlohmann::json::parse(file);
}

bool writeJsonFileAtomically(std::filesystem::path const& path, nlohmann::json const& document) {
    std::string text;
    try {
        text = document.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    } catch (std::exception const& error) {
        ZP_LOG(std::string("cannot write ") + path.string() + ": " + error.what());
        return false;
    }
    // A hidden name in the same folder, so the rename never crosses file systems.
    std::string temporary = (path.parent_path() / ("." + path.filename().string() + ".XXXXXX")).string();
    std::vector<char> name(temporary.begin(), temporary.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0) {
        ZP_LOG("cannot write " + path.string() + ": " + std::strerror(errno));
        return false;
    }
    bool ok = writeAll(fd, text.data(), text.size()) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::fchmodat(AT_FDCWD, name.data(), 0644, 0) == 0;
    ok = ok && std::rename(name.data(), path.c_str()) == 0;
    if (!ok) {
        ZP_LOG("cannot write " + path.string() + ": " + std::strerror(errno));
        ::unlink(name.data());
    }
    return ok;
}

}  // namespace zp

