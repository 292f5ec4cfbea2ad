// The interface's texts come from the engine's text table: the same English keys,
// handed back as Qt strings.
#pragma once

#include <QString>

QString localizedText(const char* key);
