// The in-process half of crash reporting: once installed, a fatal signal (SIGSEGV,
// SIGBUS, SIGILL, SIGFPE, SIGABRT) or an uncaught exception writes one report file
// and the signal is raised again with its default action. Everything the handler
// writes is prepared at installation, so that the handler itself only formats
// numbers into fixed buffers and calls write(2): it allocates nothing and takes no
// lock, as a handler running on a broken heap must.
#pragma once

#include <string>

struct CrashHandlerSetup {
    std::string reportPath;  // the file the report goes to; made 0600, never overwritten
    std::string version;
    std::string commit;
    std::string userId;
    // Paths under it are written "~/..." so that no report holds the user's home.
    std::string home;
};

// Installs for the rest of the process; a second call only changes nothing and
// answers true. False when the handlers could not be set.
bool installCrashHandler(CrashHandlerSetup const& setup);
bool crashHandlerInstalled();

// The first line of every report written by the handler.
inline constexpr char kCrashReportHeading[] = "Morvel crash report";
