// Which files the application takes from outside, named by their extension
// (letter case ignored), in four kinds tested in this order: its own project
// archives, Parasolid transmit files, STL meshes and STEP files. The open panel
// offers the same lists, as name filters.
#pragma once

#include "engine/importrefusal.h"

#include <QString>
#include <QStringList>

#include <optional>

enum class ImportableKind { Project, Parasolid, Stl, Step };

// By name alone: what a drop would be taken as.
std::optional<ImportableKind> importableKind(QString const& fileName);

// A file to import: none for a missing or unreadable file (the reason is
// printed) and for a file of no importable kind.
std::optional<ImportableKind> importableFileType(QString const& path);

// Why a path handed in cannot be imported, looked at before anything reads it: none
// for a regular file of an importable kind that may be read. Only a regular file is
// ever opened, and never waited on, so a pipe or a device holds nothing up.
std::optional<zp::ImportRefusal> handedFileRefusal(QString const& path);

// The extensions of each kind, as a panel's name filter lists them ("x_t", ...).
QStringList importableExtensions(ImportableKind kind);
// "STL (*.stl)".
QString importableNameFilter(ImportableKind kind);
