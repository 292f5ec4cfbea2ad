#include "engine/base/heldfolder.h"

#include "engine/base/stillat.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace zp {

namespace fs = std::filesystem;

namespace {

constexpr const char* kLockSuffix = ".lock";
constexpr std::size_t kLockSuffixLength = std::char_traits<char>::length(kLockSuffix);

fs::path lockOf(fs::path const& folder) { return folder.parent_path() / (folder.filename().string() + kLockSuffix); }

// The lock file, made exclusively; -1 when it cannot be, or (with a name) is taken.
int makeLock(fs::path const& parent, std::optional<std::string> const& name, fs::path& lock) {
    if (name) {
        lock = parent / (*name + kLockSuffix);
        return ::open(lock.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    }
    std::string pattern = (parent / (std::string("XXXXXX") + kLockSuffix)).string();
    const int fd = ::mkostemps(pattern.data(), int(kLockSuffixLength), O_CLOEXEC);
    lock = pattern;
    return fd;
}

}  // namespace

std::optional<HeldFolder> HeldFolder::make(fs::path const& parent, std::optional<std::string> const& name) {
    if (name && (name->empty() || name->find('/') != std::string::npos || *name == "." || *name == ".."))
        return std::nullopt;
    constexpr int kAttempts = 8;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::error_code error;
        fs::create_directories(parent, error);
        fs::path lock;
        const int fd = makeLock(parent, name, lock);
        if (fd < 0) {
            // The parent may have gone between the two steps (a sweep removes it when empty).
            if (errno == ENOENT) continue;
            return std::nullopt;
        }
        // A sweep holds it only while it removes what it found free; a sweeper that found
        // it free a moment before it was taken may have removed it.
        if (::flock(fd, LOCK_EX) != 0 || !isStillAt(fd, lock)) {
            ::close(fd);
            continue;
        }
        std::string folderName = lock.filename().string();
        folderName.resize(folderName.size() - kLockSuffixLength);
        const fs::path folder = parent / folderName;
        if (::mkdir(folder.c_str(), 0700) != 0) {
            ::unlink(lock.c_str());
            ::close(fd);
            if (name) return std::nullopt;
            continue;
        }
        return HeldFolder(folder, fd);
    }
    return std::nullopt;
}

HeldFolder::HeldFolder(HeldFolder&& other) noexcept : path_(std::move(other.path_)), lock_(other.lock_) {
    other.lock_ = -1;
}

HeldFolder& HeldFolder::operator=(HeldFolder&& other) noexcept {
    if (this != &other) {
        release();
        path_ = std::move(other.path_);
        lock_ = other.lock_;
        other.lock_ = -1;
    }
    return *this;
}

HeldFolder::~HeldFolder() { release(); }

void HeldFolder::release() {
    if (lock_ < 0) return;
    const fs::path lock = lockOf(path_);
    // Only while the name is still this folder's: the lock at its place is the one held.
    if (isStillAt(lock_, lock)) {
        std::error_code error;
        fs::remove_all(path_, error);
        ::unlink(lock.c_str());
    }
    ::close(lock_);
    lock_ = -1;
}

int removeUnheldFolders(fs::path const& parent, std::function<bool(fs::path const&)> const& kept) {
    int removed = 0;
    std::error_code error;
    for (auto const& entry : fs::directory_iterator(parent, error)) {
        std::error_code statusError;
        const auto status = entry.symlink_status(statusError);
        const std::string name = entry.path().filename().string();
        const bool isFolder = fs::is_directory(status);
        const bool isLock = fs::is_regular_file(status) && name.size() > kLockSuffixLength &&
                            name.ends_with(kLockSuffix);
        if (!isFolder && !isLock) continue;
        const fs::path folder = isFolder ? entry.path() : parent / name.substr(0, name.size() - kLockSuffixLength);
        const fs::path lock = lockOf(folder);
        // A lock beside a folder is taken with that folder.
        if (isLock && fs::exists(fs::symlink_status(folder, statusError))) continue;
        if (isFolder && kept && kept(folder)) continue;
        const int fd = ::open(lock.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            // A folder is locked before it is made and unlocked after it went: without
            // its lock it is no one's.
            if (isFolder && errno == ENOENT && fs::remove_all(folder, statusError) > 0) ++removed;
            continue;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && isStillAt(fd, lock)) {
            if (isFolder && fs::remove_all(folder, statusError) > 0) ++removed;
            ::unlink(lock.c_str());
        }
        ::close(fd);
    }
    return removed;
}

}  // namespace zp
