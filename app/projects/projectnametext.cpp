/*
 * Turns a project's name into a file name, character by character, and into display text through
 * the engine's readableName.
 */
#include "app/projects/projectnametext.h"

#include "engine/readablename.h"

namespace {

bool isBidiControl(char16_t c) {
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

QString fileNameOfProjectName(QString const& name) {
    QString file;
    file.reserve(name.size());
    for (QChar c : name) {
        if (isBidiControl(c.unicode())) continue;
        // Line and paragraph separators have categories of their own, outside the control
        // category, so they are tested apart. A name of a/b, a tab and c becomes a_b_c.
        const bool unsafe = c == u'/' || c == u'\\' || c.category() == QChar::Other_Control ||
                            c.category() == QChar::Separator_Line || c.category() == QChar::Separator_Paragraph;
        file += unsafe ? QChar(u'_') : c;
    }
    return file;
}

QString shownProjectName(QString const& name) { return QString::fromStdString(zp::readableName(name.toStdString())); }
