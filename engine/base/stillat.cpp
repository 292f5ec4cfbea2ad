/*
 * Compares the device and inode numbers of an open descriptor with those found at a path; a stat
 * call that fails on either side counts as no match.
 */
#include "engine/base/stillat.h"

#include <sys/stat.h>

namespace zp {

bool isStillAt(int fd, std::filesystem::path const& path) {
    struct stat open {}, named {};
    return ::fstat(fd, &open) == 0 && open.st_nlink > 0 && ::lstat(path.c_str(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

}  // namespace zp
