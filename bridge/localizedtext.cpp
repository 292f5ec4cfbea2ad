/*
 * Looks a key up in the engine's table, as QString.
 */
#include "bridge/localizedtext.h"

#include "engine/localization.h"

QString localizedText(const char* key) { return QString::fromStdString(Localization::localized(key)); }
