// The start of the application, before any window: the engine's text table and
// Qt's translations, text atlas, resource folders, project store, the Qt bridge, an
// empty document and the application's fonts, in this order. No step stops the
// program; failures print one line each.
#pragma once

#include "bridge/enginecalls.h"

#include <QString>

#include <optional>

struct StartupPlaces {
    std::optional<QString> resourceFolder;
    std::optional<QString> documentsFolder;  // none: the project store keeps no root
    QString localeName;                      // "en_US"
};

// The places of this run: the located resources, the user's Documents, the system locale.
StartupPlaces currentStartupPlaces();

void startApplication(EngineCalls& engine, StartupPlaces const& places);

// The seven weights of the interface font, in registration order.
inline constexpr const char* kFontNames[] = {"Recursive-Black",  "Recursive-Bold",    "Recursive-ExtraBold",
                                             "Recursive-Light",  "Recursive-Medium",  "Recursive-Regular",
                                             "Recursive-SemiBold"};
void registerFonts(std::optional<QString> const& resourceFolder);
