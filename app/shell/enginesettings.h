// The settings record the engine draws and measures with: theme colours for one
// colour scheme, line widths, the units of the user's measurement system and the
// display tolerances.
#pragma once

#include "app/shell/colorscheme.h"
#include "engine/zephanconfiguration.h"

// measurementSystem: the stored setting, 0 metric, 1 imperial (only the low bit counts).
zp::ZephanConfiguration makeEngineSettings(ColorScheme scheme, int measurementSystem);

// The stored measurement system, or the locale's when none (or no valid one) is stored.
int storedMeasurementSystem();
