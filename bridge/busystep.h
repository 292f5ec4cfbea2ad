// What the interface shows while a step holds the main thread. A BusyStep begins the
// indication before an engine call that may take long and ends it once the work that
// call left on the main queue (its undo runs, pushes and reports) has run, also when
// the call throws. Off the main thread it does nothing.
#pragma once

#include <memory>

class BusyIndication {
public:
    virtual ~BusyIndication() = default;
    virtual void begin() = 0;
    virtual void end() = 0;
};

class BusyStep {
public:
    explicit BusyStep(std::shared_ptr<BusyIndication> indication);
    ~BusyStep();
    BusyStep(const BusyStep&) = delete;
    BusyStep& operator=(const BusyStep&) = delete;

private:
    std::shared_ptr<BusyIndication> indication_;
};
