// Changing the interface language: the picked language is stored for the next
// start, a new instance is started, and this one quits once that one runs.
#pragma once

#include "app/services/usersettings.h"

#include <QString>

#include <functional>

// Set in the environment of the new instance: it must not hand its start over to
// the instance that is still quitting.
inline constexpr char kRelaunchedVariable[] = "MORVEL_RELAUNCHED";

struct Relauncher {
    // Starts a new instance of the program; false when it could not start.
    std::function<bool()> launch;
    std::function<void()> quit;
};

// Starts this program's executable again with kRelaunchedVariable set, and quits
// the application.
Relauncher programRelauncher();

// Stores code (two letters) as the only picked language, then relaunches. When the
// new instance cannot start, this one stays open (and prints why).
void relaunchWithLanguage(const QString& code, UserSettings& settings, const Relauncher& relauncher);
