// ZIP archives of a folder tree, entries named by their relative paths with "/"
// ("sample-beta1/database"): written by the sample tool, unpacked by "Add sample
// project". Unpacking refuses absolute names and ".." parts.
#pragma once

#include <filesystem>
#include <string>

// Adds every regular file under root/folderName as "folderName/…". False with a reason.
bool writeZipTree(std::filesystem::path const& root, std::string const& folderName,
                  std::filesystem::path const& archivePath, std::string& error);

// Unpacks every entry under destination, each read whole and checked against its
// checksum. Stops at the first bad entry with a reason; what was written stays for
// the caller to remove.
bool extractZipTree(std::filesystem::path const& archivePath, std::filesystem::path const& destination,
                    std::string& error);
