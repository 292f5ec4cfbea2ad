/*
 * Reads a JSON file whole or up to a byte limit, throwing on failure, and writes one by way of a
 * temporary file, logging and returning false on failure. The document is turned into text before
 * any file is made, so a failure there leaves nothing to remove.
 */
#include "engine/jsonfile.h"

#include "engine/base/log.h"
#include "engine/base/writeall.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace zp {

nlohmann::json readJsonFile(std::filesystem::path const& path, std::optional<std::uintmax_t> mostBytes) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot open " + path.string());
    if (!mostBytes) return nlohmann::json::parse(file);
    // One byte more than allowed tells a file that is too long without reading it all.
    std::string text(std::size_t(*mostBytes) + 1, '\0');
    file.read(text.data(), std::streamsize(text.size()));
    // gcount tells how much really arrived. With a limit of 10 the buffer has 11 bytes: a file of
    // 4 is cut to 4 and parsed, one of 11 or more fills it and is refused.
    text.resize(std::size_t(std::max<std::streamsize>(file.gcount(), 0)));
    if (text.size() > *mostBytes)
        throw std::length_error(path.string() + " is longer than " + std::to_string(*mostBytes) + " bytes");
    return nlohmann::json::parse(text);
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
    // mkstemp writes the name it chose over the X's, so it needs a writable, null-terminated
    // buffer; the later steps use that name.
    std::vector<char> name(temporary.begin(), temporary.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0) {
        ZP_LOG("cannot write " + path.string() + ": " + std::strerror(errno));
        return false;
    }
    // Flushed before the rename, so the new name does not come to stand for data that never
    // reached the disk.
    bool ok = writeAll(fd, text.data(), text.size()) && ::fsync(fd) == 0;
    // close stands first in the expression so that the descriptor is released even when the write
    // failed.
    ok = (::close(fd) == 0) && ok;
    // mkstemp makes the file readable by its owner only.
    ok = ok && ::fchmodat(AT_FDCWD, name.data(), 0644, 0) == 0;
    ok = ok && std::rename(name.data(), path.c_str()) == 0;
    if (!ok) {
        ZP_LOG("cannot write " + path.string() + ": " + std::strerror(errno));
        ::unlink(name.data());
    }
    return ok;
}

}  // namespace zp

