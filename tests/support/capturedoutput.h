// The process's standard output (or error) kept in a file while alive and readable at
// any time: a test can wait for a line that another thread or a later turn prints.
#pragma once

#include <cstdio>
#include <stdexcept>
#include <string>

#include <unistd.h>

namespace zp::test {

class CapturedOutput {
public:
    explicit CapturedOutput(int fd = STDOUT_FILENO) : fd_(fd), stream_(fd == STDERR_FILENO ? stderr : stdout) {
        std::fflush(stream_);
        file_ = std::tmpfile();
        saved_ = ::dup(fd_);
        if (!file_ || saved_ < 0 || ::dup2(::fileno(file_), fd_) < 0)
            throw std::runtime_error("the output cannot be captured");
    }
    ~CapturedOutput() {
        std::fflush(stream_);
        ::dup2(saved_, fd_);
        ::close(saved_);
        std::fclose(file_);
    }
    CapturedOutput(CapturedOutput const&) = delete;
    CapturedOutput& operator=(CapturedOutput const&) = delete;

    // Everything printed so far.
    std::string text() const {
        std::fflush(stream_);
        std::string all;
        char buffer[4096];
        for (off_t at = 0;;) {
            const ssize_t n = ::pread(::fileno(file_), buffer, sizeof buffer, at);
            if (n <= 0) return all;
            all.append(buffer, std::size_t(n));
            at += n;
        }
    }
    bool contains(std::string const& part) const { return text().find(part) != std::string::npos; }
    std::size_t count(std::string const& part) const {
        const std::string all = text();
        std::size_t n = 0;
        for (auto at = all.find(part); at != std::string::npos; at = all.find(part, at + part.size())) ++n;
        return n;
    }

private:
    int fd_;
    std::FILE* stream_;
    std::FILE* file_ = nullptr;
    int saved_ = -1;
};

}  // namespace zp::test
