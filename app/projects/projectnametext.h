// A project's name, which anyone may have typed or put in its property file, made safe
// for where it goes: the file name a save panel proposes, and the text drawn for it.
#pragma once

#include <QString>

// The name as one file name: path separators and control characters become "_", and
// bidirectional controls go, so the name can neither leave the panel's folder nor show
// its extension where it is not.
QString fileNameOfProjectName(QString const& name);

// The name as drawn and said: without controls, which draw as boxes, nor bidirectional
// controls (marks, embeddings, overrides, isolates), so no name reorders what is drawn
// after it, such as an extension. The name itself keeps them.
QString shownProjectName(QString const& name);
