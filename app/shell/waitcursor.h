// The busy pointer of a step that holds the main thread: the wait cursor over every
// window of the application from the step's start until its queued work has run.
#pragma once

#include "bridge/busystep.h"

class WaitCursor final : public BusyIndication {
public:
    void begin() override;
    void end() override;

private:
    int shown_ = 0;  // overrides set and not yet restored
};
