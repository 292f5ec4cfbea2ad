#include "engine/projectlock.h"

#include "engine/base/log.h"
#include "engine/base/stillat.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

namespace zp {

namespace {

namespace fs = std::filesystem;

// Whole file, exclusive; the pid field must be zero for per-open-file locks.
struct flock wholeFile(short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    return lock;
}

// Written into the lock file by its holder: the process and the machine, so that this
// program can tell its own lock from another's (a per-open-file lock names no process).
std::string holderMark() {
    std::array<char, 256> host{};
    if (::gethostname(host.data(), host.size() - 1) != 0) host[0] = '\0';
    return std::to_string(::getpid()) + " " + host.data() + "\n";
}

}  // namespace

ProjectLock::ProjectLock(fs::path const& projectFolder) : file_(projectFolder / kFileName) {
    // The holder removes the file as it lets go: a lock taken on the file it just removed
    // is worth nothing, so it is taken again on the file that is there now.
    constexpr int kTries = 8;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        const int fd = ::open(file_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0) {
            ZP_LOG("project lock: cannot open " + file_.string() + ": " + std::strerror(errno));
            state_ = State::Unavailable;
            return;
        }
        struct flock lock = wholeFile(F_WRLCK);
        if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EAGAIN || error == EACCES) {
                state_ = State::HeldElsewhere;
            } else {
                ZP_LOG("project lock: cannot lock " + file_.string() + ": " + std::strerror(error));
                state_ = State::Unavailable;
            }
            return;
        }
        if (!isStillAt(fd, file_)) {
            ::close(fd);
            continue;
        }
        const std::string mark = holderMark();
        if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, mark.data(), mark.size(), 0) != ssize_t(mark.size()))
            ZP_LOG("project lock: cannot mark " + file_.string() + ": " + std::strerror(errno));
        fd_ = fd;
        state_ = State::Held;
        return;
    }
    // Taken and let go faster than it could be looked at: someone else is using it.
    state_ = State::HeldElsewhere;
}

ProjectLock::~ProjectLock() { release(); }

ProjectLock::ProjectLock(ProjectLock&& other) noexcept
    : file_(std::move(other.file_)), fd_(std::exchange(other.fd_, -1)),
      state_(std::exchange(other.state_, State::Released)) {}

ProjectLock& ProjectLock::operator=(ProjectLock&& other) noexcept {
    if (this != &other) {
        release();
        file_ = std::move(other.file_);
        fd_ = std::exchange(other.fd_, -1);
        state_ = std::exchange(other.state_, State::Released);
    }
    return *this;
}

void ProjectLock::release() {
    if (fd_ >= 0) {
        // Removed only if it is still the file this lock is on.
        if (isStillAt(fd_, file_)) ::unlink(file_.c_str());
        ::close(fd_);
        fd_ = -1;
    }
    state_ = State::Released;
}

ProjectHolder projectHolder(fs::path const& projectFolder) {
    const fs::path file = projectFolder / ProjectLock::kFileName;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return ProjectHolder::Nobody;
    struct flock lock = wholeFile(F_WRLCK);
    ProjectHolder holder = ProjectHolder::Nobody;
    if (::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK) {
        std::array<char, 320> mark{};
        const ssize_t n = ::pread(fd, mark.data(), mark.size() - 1, 0);
        holder = n > 0 && std::string(mark.data(), std::size_t(n)) == holderMark() ? ProjectHolder::ThisProcess
                                                                                    : ProjectHolder::Other;
    }
    ::close(fd);
    return holder;
}

}  // namespace zp
