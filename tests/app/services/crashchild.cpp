// A program that starts the crash reporter as the main window's appearance does,
// says whether it is recording, and then fails as its first argument asks:
// "segfault", "abort", "throw", "guarded" (a segfault that a handler installed
// before the reporter jumps out of, as the modelling kernel's armed handlers do to
// turn it into an error; the program then ends normally) or "send" (no failure: it waits until
// the reports left by earlier runs have been sent, then ends).
#include "app/services/crashreporter.h"
#include "app/services/usersettings.h"

#include <QCoreApplication>
#include <QTimer>

#include <csetjmp>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace {

[[gnu::noinline]] void crashBySegfault() {
    // An address the compiler cannot see is null, so that the store really faults.
    volatile uintptr_t address = 0;
    *reinterpret_cast<volatile int*>(address) = 1;
}

[[gnu::noinline]] void crashByAbort() { std::abort(); }

[[gnu::noinline]] void crashByException() {
    // The message names a project: it must not reach the report.
    throw std::runtime_error("secret-project-name");
}

sigjmp_buf guard;

void jumpToGuard(int, siginfo_t*, void*) { siglongjmp(guard, 1); }

void armGuard() {
    struct sigaction action {};
    action.sa_sigaction = jumpToGuard;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(SIGSEGV, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The names of the test programs, so that both read the same settings and cache folder.
    QCoreApplication::setOrganizationName(QStringLiteral("MorvelTests"));
    QCoreApplication::setApplicationName(QStringLiteral("morvel-tests"));
    QCoreApplication::setApplicationVersion(QStringLiteral("0.1"));
    const char* mode = argc > 1 ? argv[1] : "";
    CrashReporter reporter(OnlineSettings::fromBuildAndEnvironment(), UserSettings::standard(),
                           CrashReporter::thisBuild());
    bool sent = false;
    QObject::connect(&reporter, &CrashReporter::pendingReportsSent, &app, [&] {
        sent = true;
        app.quit();
    });
    if (std::strcmp(mode, "guarded") == 0) armGuard();
    reporter.start(QString::fromUtf8(argc > 2 ? argv[2] : "ANON_CHILD"));
    std::printf("recording %d\n", reporter.recording() ? 1 : 0);
    std::fflush(stdout);

    if (std::strcmp(mode, "segfault") == 0) crashBySegfault();
    if (std::strcmp(mode, "guarded") == 0) {
        if (sigsetjmp(guard, 1) != 0) {
            std::printf("recovered\n");
            return 0;
        }
        crashBySegfault();
        return 3;
    }
    if (std::strcmp(mode, "abort") == 0) crashByAbort();
    if (std::strcmp(mode, "throw") == 0) crashByException();
    if (std::strcmp(mode, "send") == 0) {
        QTimer::singleShot(20000, &app, &QCoreApplication::quit);
        if (!sent) app.exec();
        return sent ? 0 : 2;
    }
    return 0;
}
