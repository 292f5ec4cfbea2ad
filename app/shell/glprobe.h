// Whether this display gives the OpenGL 3.3 core context the 3D view draws with.
#pragma once

bool canCreateCoreGlContext();
