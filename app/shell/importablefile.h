// How the shell hands a file from outside (a drop, an argument, the desktop) to
// the import; which files it takes is the importable-file classification.
#pragma once

#include "app/projects/importablefiletype.h"

#include <QString>

#include <functional>

// Hands a local file to the import; completion runs on the main thread when the
// import is over, whatever its outcome.
using ImportFile = std::function<void(QString const& path, std::function<void()> completion)>;
