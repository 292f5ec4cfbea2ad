// Until the project flows arrive: a new untitled project, opened and shown.
#pragma once

#include "bridge/control/zephancontrol.h"
#include "bridge/enginecalls.h"

void openNewProjectInterim(EngineCalls& engine, ZephanControl& control);
