// The fatal-signal and terminate handlers. A signal handler can reach nothing but
// process-wide state, so what it needs lives in one fixed block filled at
// installation: the report's path, its first lines already formatted, the loaded
// modules and room for the stack.
#include "app/services/crashhandler.h"

#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iterator>
#include <typeinfo>

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr size_t kMaxFrames = 64;
constexpr size_t kMaxModules = 512;
constexpr size_t kNameSize = 512;
constexpr size_t kAlternateStackSize = 128 * 1024;

struct Module {
    uintptr_t start = 0;
    uintptr_t end = 0;
    uintptr_t base = 0;
    char name[kNameSize] = {};
};

struct HandlerState {
    char reportPath[4096] = {};
    char partialPath[4096 + 8] = {};
    char heading[4096] = {};
    size_t headingLength = 0;
    Module modules[kMaxModules];
    size_t moduleCount = 0;
    void* frames[kMaxFrames] = {};
    bool installed = false;
};

HandlerState state;
// The handlers found at installation, by the index of kFatalSignals. The kernel's
// armed handlers turn a fault inside a guarded call into an error and never return:
// they go first, so that only a fault nobody handles is reported.
struct sigaction previousActions[std::size(kFatalSignals)];
// A stack of its own, so that a stack overflow of the installing (main) thread can still be reported.
alignas(16) char alternateStack[kAlternateStackSize];
// The thread writing the one report of the process, 0 until one starts.
std::atomic<long> reportingThread{0};

// The one fixed-size writer the handler uses: appends and never overflows.
struct Line {
    char text[kNameSize + 128];
    size_t length = 0;

    void add(const char* s) {
        while (*s && length < sizeof text) text[length++] = *s++;
    }
    void addPrintable(const char* s, size_t limit) {
        for (size_t i = 0; i < limit && s[i] && length < sizeof text; ++i)
            text[length++] = (s[i] >= 0x20 && s[i] < 0x7f) ? s[i] : '?';
    }
    void addDecimal(uint64_t value) {
        char digits[24];
        size_t n = 0;
        do {
            digits[n++] = char('0' + value % 10);
            value /= 10;
        } while (value && n < sizeof digits);
        while (n && length < sizeof text) text[length++] = digits[--n];
    }
    void addHex(uintptr_t value) {
        add("0x");
        char digits[2 * sizeof(uintptr_t)];
        size_t n = 0;
        do {
            digits[n++] = "0123456789abcdef"[value & 0xf];
            value >>= 4;
        } while (value && n < sizeof digits);
        while (n && length < sizeof text) text[length++] = digits[--n];
    }
};

void writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return;
        }
        data += written;
        size -= size_t(written);
    }
}

void writeLine(int fd, Line& line) {
    line.add("\n");
    writeAll(fd, line.text, line.length);
}

const char* signalName(int number) {
    switch (number) {
        case SIGSEGV: return "SIGSEGV";
        case SIGBUS: return "SIGBUS";
        case SIGILL: return "SIGILL";
        case SIGFPE: return "SIGFPE";
        case SIGABRT: return "SIGABRT";
        default: return "?";
    }
}

Module const* moduleOf(uintptr_t address) {
    for (size_t i = 0; i < state.moduleCount; ++i)
        if (address >= state.modules[i].start && address < state.modules[i].end) return &state.modules[i];
    return nullptr;
}

// Only async-signal-safe calls from here on: open, write, rename, close, clock_gettime, syscall, prctl,
// nanosleep.
void writeReport(int signalNumber, const char* exceptionType) {
    const int fd = ::open(state.partialPath, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return;
    writeAll(fd, state.heading, state.headingLength);

    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    Line time;
    time.add("time: ");
    time.addDecimal(uint64_t(now.tv_sec));
    writeLine(fd, time);

    Line signal;
    signal.add("signal: ");
    signal.addDecimal(uint64_t(signalNumber));
    signal.add(" ");
    signal.add(signalName(signalNumber));
    writeLine(fd, signal);
    if (exceptionType) {
        Line exception;
        exception.add("exception: ");
        exception.addPrintable(exceptionType, 256);
        writeLine(fd, exception);
    }

    Line thread;
    thread.add("thread: ");
    const long tid = ::syscall(SYS_gettid);
    thread.addDecimal(uint64_t(tid));
    thread.add(tid == long(::getpid()) ? " main " : " other ");
    char threadName[17] = {};
    ::prctl(PR_GET_NAME, threadName, 0, 0, 0);
    thread.addPrintable(threadName, 16);
    writeLine(fd, thread);

    const int depth = ::backtrace(state.frames, int(kMaxFrames));
    for (int i = 0; i < depth; ++i) {
        const auto address = reinterpret_cast<uintptr_t>(state.frames[i]);
        Module const* module = moduleOf(address);
        Line frame;
        frame.add("frame: ");
        frame.addHex(address);
        frame.add(" ");
        frame.addHex(module ? address - module->base : address);
        frame.add(" ");
        frame.add(module ? module->name : "?");
        writeLine(fd, frame);
    }
    Line end;
    end.add("end");
    writeLine(fd, end);
    ::close(fd);
    // Only a whole report takes the name that is sent.
    ::rename(state.partialPath, state.reportPath);
}

void raiseWithDefaultAction(int signalNumber) {
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    ::sigaction(signalNumber, &standard, nullptr);
    // Pending until the handler returns (the signal is blocked in it), then fatal.
    ::raise(signalNumber);
}

void passToPrevious(int signalNumber, siginfo_t* info, void* context) {
    for (size_t i = 0; i < std::size(kFatalSignals); ++i) {
        if (kFatalSignals[i] != signalNumber) continue;
        struct sigaction const& previous = previousActions[i];
        if (previous.sa_flags & SA_SIGINFO) {
            if (previous.sa_sigaction) previous.sa_sigaction(signalNumber, info, context);
        } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
            previous.sa_handler(signalNumber);
        }
        return;
    }
}

// True when this thread is to write the report. A second thread that fails meanwhile
// waits: ending the program now would cut the first report short, and the writer
// ends the program itself once its report is whole.
bool takeReport() {
    const long self = ::syscall(SYS_gettid);
    long none = 0;
    if (reportingThread.compare_exchange_strong(none, self)) return true;
    if (none != self)
        for (;;) {
            timespec pause{0, 10'000'000};
            ::nanosleep(&pause, nullptr);
        }
    return false;
}

void onFatalSignal(int signalNumber, siginfo_t* info, void* context) {
    if (reportingThread.load() == 0) passToPrevious(signalNumber, info, context);
    if (takeReport()) writeReport(signalNumber, nullptr);
    raiseWithDefaultAction(signalNumber);
}

void onTerminate() {
    // Not in a signal: the exception's type may still be read, never its message,
    // which could quote a project.
    const char* type = "unknown";
    char demangled[256] = {};
    if (std::type_info const* info = abi::__cxa_current_exception_type()) {
        int status = -1;
        size_t length = sizeof demangled;
        char* name = abi::__cxa_demangle(info->name(), nullptr, nullptr, &status);
        if (status == 0 && name) {
            std::strncpy(demangled, name, length - 1);
            type = demangled;
        } else {
            type = info->name();
        }
        std::free(name);
    }
    if (takeReport()) writeReport(SIGABRT, type);
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    ::sigaction(SIGABRT, &standard, nullptr);
    std::abort();
}

void copyText(char* target, size_t size, std::string const& text) {
    const size_t n = std::min(size - 1, text.size());
    std::memcpy(target, text.data(), n);
    target[n] = '\0';
}

// One line's value: no line break may cut a report's field in two.
std::string singleLine(std::string text) {
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return text;
}

std::string withoutHome(std::string const& path, std::string const& home) {
    if (home.size() > 1 && path.size() > home.size() && path.compare(0, home.size(), home) == 0 &&
        path[home.size()] == '/')
        return "~" + path.substr(home.size());
    return path;
}

struct ModuleScan {
    std::string home;
    std::string executable;
};

int addModule(dl_phdr_info* info, size_t, void* data) {
    if (state.moduleCount == kMaxModules) return 1;
    auto const& scan = *static_cast<ModuleScan const*>(data);
    uintptr_t low = UINTPTR_MAX;
    uintptr_t high = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        ElfW(Phdr) const& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD) continue;
        low = std::min<uintptr_t>(low, info->dlpi_addr + segment.p_vaddr);
        high = std::max<uintptr_t>(high, info->dlpi_addr + segment.p_vaddr + segment.p_memsz);
    }
    if (low >= high) return 0;
    Module& module = state.modules[state.moduleCount++];
    module.start = low;
    module.end = high;
    module.base = info->dlpi_addr;
    // The first object without a name is the program itself.
    const std::string name = (info->dlpi_name && *info->dlpi_name) ? info->dlpi_name : scan.executable;
    copyText(module.name, kNameSize, singleLine(withoutHome(name, scan.home)));
    return 0;
}

std::string executablePath() {
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, size_t(n)) : std::string("?");
}

}  // namespace

bool installCrashHandler(CrashHandlerSetup const& setup) {
    if (state.installed) return true;
    if (setup.reportPath.empty() || setup.reportPath.size() >= sizeof state.reportPath) return false;
    copyText(state.reportPath, sizeof state.reportPath, setup.reportPath);
    copyText(state.partialPath, sizeof state.partialPath, setup.reportPath + ".part");
    const std::string heading = std::string(kCrashReportHeading) + "\nversion: " + singleLine(setup.version) +
                                "\ncommit: " + singleLine(setup.commit) + "\nuser: " + singleLine(setup.userId) + "\n";
    copyText(state.heading, sizeof state.heading, heading);
    state.headingLength = std::strlen(state.heading);

    ModuleScan scan{setup.home, executablePath()};
    state.moduleCount = 0;
    ::dl_iterate_phdr(addModule, &scan);
    // The first call may load the unwinder and allocate: done here, never in the handler.
    ::backtrace(state.frames, int(kMaxFrames));

    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    ::sigaltstack(&stack, nullptr);
    for (size_t i = 0; i < std::size(kFatalSignals); ++i) {
        struct sigaction action {};
        action.sa_sigaction = onFatalSignal;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        if (::sigaction(kFatalSignals[i], &action, &previousActions[i]) != 0) return false;
    }
    std::set_terminate(onTerminate);
    state.installed = true;
    return true;
}

bool crashHandlerInstalled() { return state.installed; }
