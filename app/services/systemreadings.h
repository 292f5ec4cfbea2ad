// Small readings of the running system for the device description: text files of
// the kernel's information folders, the kernel's release, the program's machine code.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace systemreadings {

// The bytes up to the first zero byte (all when none), as UTF-8 with invalid sequences
// replaced, trailing blanks and line breaks dropped; none when nothing is left.
std::optional<QString> textValue(const QByteArray& bytes);
// The first of the files whose text value is not empty.
std::optional<QString> firstTextFile(const QStringList& paths);
// "6.8.0-45-generic" gives "6.8.0", "5.15" gives "5.15.0"; missing numbers are 0.
QString versionTriple(const QString& release);
// The kernel's name and release, empty when unreadable.
QString kernelName();
QString kernelRelease();
// The machine field of an ELF file's header (62 for x86-64, 183 for AArch64); none
// when the file is unreadable or no ELF file.
std::optional<int32_t> elfMachine(const QString& path);

}  // namespace systemreadings
