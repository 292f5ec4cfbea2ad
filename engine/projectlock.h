// A project is open for writing in one process at a time, whichever session or machine
// the process runs in, as far as a lock on a file in the project folder can tell: the
// lock is held while the project is open and the system drops it when the process ends,
// however it ends, so a killed program never leaves its projects locked.
//
// The locks are the system's per-open-file record locks: they reach the server on NFS
// (where whole-file locks may stay local), they conflict within one process too, and
// closing another descriptor of the file never drops them.
#pragma once

#include <filesystem>
#include <string_view>

namespace zp {

class ProjectLock {
public:
    // Inside the project folder; never a part of the project (archives, copies leave it out).
    static constexpr std::string_view kFileName = ".lock";

    enum class State {
        Held,
        // Another open of the project holds it (another process, or this one opening twice).
        HeldElsewhere,
        // The folder gives no lock (a file system without locks, a folder that takes no
        // file): nothing can tell, and the project is used without one.
        Unavailable,
        Released,
    };

    // Taken at once or not at all: it never waits for the holder.
    explicit ProjectLock(std::filesystem::path const& projectFolder);
    ~ProjectLock();
    ProjectLock(ProjectLock&& other) noexcept;
    ProjectLock& operator=(ProjectLock&& other) noexcept;
    ProjectLock(ProjectLock const&) = delete;
    ProjectLock& operator=(ProjectLock const&) = delete;

    State state() const { return state_; }
    bool held() const { return state_ == State::Held; }
    // Gives the lock back and removes its file, while still holding it, so that no one
    // can be left holding a lock on a file that is gone.
    void release();

private:
    std::filesystem::path file_;
    int fd_ = -1;
    State state_ = State::Released;
};

// Who holds a project's lock now.
enum class ProjectHolder {
    Nobody,       // also when locks cannot be told on that folder
    ThisProcess,  // the open project of this very program
    Other,        // another program, in this session or another, here or on another machine
};
ProjectHolder projectHolder(std::filesystem::path const& projectFolder);

}  // namespace zp
