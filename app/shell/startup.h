// The start of the application, before any window: the temporary folders a killed
// run left, the engine's text table and Qt's translations, text atlas, resource
// folders, project store (moved from its old place first), the Qt bridge, an empty
// document and the application's fonts, in this order. No step stops the program; failures print one line each.
#pragma once

#include "app/projects/legacystore.h"
#include "bridge/enginecalls.h"

#include <QString>

#include <optional>

struct StartupPlaces {
    std::optional<QString> resourceFolder;
    std::optional<QString> projectsRoot;  // the project store's root; none: the store keeps no root
    QString localeName;                   // "en_US"
    std::optional<QString> legacyRoot;    // where earlier versions kept the store
};

// The places of this run: the located resources, the program's data folder, the
// system locale, and the user's Documents as the store's old place.
StartupPlaces currentStartupPlaces();

// The store's move out of the old place, when this start made it.
std::optional<StoreMove> startApplication(EngineCalls& engine, StartupPlaces const& places);

// The seven weights of the interface font, in registration order.
inline constexpr const char* kFontNames[] = {"Recursive-Black",  "Recursive-Bold",    "Recursive-ExtraBold",
                                             "Recursive-Light",  "Recursive-Medium",  "Recursive-Regular",
                                             "Recursive-SemiBold"};
void registerFonts(std::optional<QString> const& resourceFolder);
