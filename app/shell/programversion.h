// The one version text of the running program: what About and the release notes show.
#pragma once

#include "app/services/whatsnew.h"

// The application's version and the build's number ("0.1" and "685"), as the bundle states them.
BundleVersion programVersion();
