// Test archives with the given entries, names taken as they are (folders, paths and
// odd names included), stored uncompressed unless deflated.
#pragma once

#include <gtest/gtest.h>
#include <minizip/zip.h>
#include <zlib.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace test {

inline void writeZip(std::filesystem::path const& path,
                     std::vector<std::pair<std::string, std::string>> const& entries, bool deflated = false) {
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_TRUE(zip);
    for (auto const& [name, bytes] : entries) {
        zip_fileinfo info{};
        ASSERT_EQ(zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                        deflated ? Z_DEFLATED : 0, deflated ? 9 : 0, 1), ZIP_OK);
        if (!bytes.empty()) {
            ASSERT_EQ(zipWriteInFileInZip(zip, bytes.data(), unsigned(bytes.size())), ZIP_OK);
        }
        ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
    }
    ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

}  // namespace test
