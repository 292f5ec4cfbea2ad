// Another process holding a project open (tests/engine/lock/projectholderchild.cpp):
// started by the constructor, which waits for its answer, and killed with SIGKILL,
// as a crash or a power cut of its session would end it.
#pragma once

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace zp::test {

class ProjectHolder {
public:
    // program: the holder's path; it opens the project at projectFolder in the library
    // under projectsRoot.
    ProjectHolder(std::string const& program, std::filesystem::path const& projectsRoot,
                  std::filesystem::path const& projectFolder) {
        std::vector<std::string> arguments = {program, projectsRoot.string(), projectFolder.string()};
        std::vector<char*> argv;
        for (auto& a : arguments) argv.push_back(a.data());
        argv.push_back(nullptr);
        int ends[2];
        if (::pipe(ends) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, ends[0]);
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(ends[1]);
        output_ = ends[0];
        if (pid_ > 0) answer_ = readLine();
    }
    ~ProjectHolder() {
        kill();
        if (output_ >= 0) ::close(output_);
    }
    ProjectHolder(ProjectHolder const&) = delete;
    ProjectHolder& operator=(ProjectHolder const&) = delete;

    // "open", "refused", or empty when it ended or stayed silent.
    std::string const& answer() const { return answer_; }

    // SIGKILL, and waits until it is gone: nothing of it runs any more.
    void kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }

private:
    std::string readLine() {
        std::string seen;
        while (seen.find('\n') == std::string::npos) {
            pollfd ready{output_, POLLIN, 0};
            if (::poll(&ready, 1, 60000) <= 0) return {};
            char buffer[64];
            const ssize_t n = ::read(output_, buffer, sizeof buffer);
            if (n <= 0) return {};
            seen.append(buffer, std::size_t(n));
        }
        return seen.substr(0, seen.find('\n'));
    }

    pid_t pid_ = -1;
    int output_ = -1;
    std::string answer_;
};

}  // namespace zp::test
