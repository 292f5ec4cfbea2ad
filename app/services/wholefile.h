// Writes a file whole or not at all: written beside its place and renamed over it, with
// every write checked as it meets the disk. A buffered write that fails only as the file
// is committed goes unreported, and a file cut short (or empty) would take the name.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class QSaveFile;

// Writes all of bytes to a file opened unbuffered; false with the device's error set.
bool writeWhole(QSaveFile& target, QByteArray const& bytes);

// None once the file at path holds bytes; else the system's reason, the old file untouched.
std::optional<QString> saveWholeFile(QString const& path, QByteArray const& bytes);
