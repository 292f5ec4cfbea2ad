#include "bridge/busystep.h"

#include "bridge/qtmainqueue.h"
#include "engine/base/dispatch.h"

BusyStep::BusyStep(std::shared_ptr<BusyIndication> indication) {
    if (!indication || !isMainThread()) return;
    indication_ = std::move(indication);
    indication_->begin();
}

BusyStep::~BusyStep() {
    if (!indication_) return;
    // Queued behind what the step posted, so the indication lasts until that has run.
    zp::dispatchOnMainQueue([indication = indication_] { indication->end(); });
}
