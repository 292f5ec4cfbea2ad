// Which files the application takes from outside, by name suffix (case-insensitive),
// in order of preference: Parasolid, STL, STEP, then its own project archives.
#pragma once

#include <QString>

#include <functional>
#include <optional>

enum class ImportableKind { Parasolid, Stl, Step, Project };

std::optional<ImportableKind> importableKind(QString const& fileName);

// Hands a local file to the import; completion runs on the main thread when the
// import is over, whatever its outcome.
using ImportFile = std::function<void(QString const& path, std::function<void()> completion)>;
