// Naming the functions of a report's frames where this computer can: each module
// that still exists is asked through addr2line, when it is installed, for the
// functions at the frames' offsets. Frames it cannot name keep their module and
// offset, which is all a report needs.
#pragma once

struct CrashReport;
class QString;

// home expands the "~" the handler wrote for the home folder.
void symbolise(CrashReport& report, const QString& home);
