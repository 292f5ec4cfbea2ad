// Drafted extrusions rebuilt as ruled lofts between a profile and its planar offset.
#include "kernel/draftedprism.h"

namespace mk {

std::optional<DraftedPrism> draftPrism(const Record&, const std::vector<int>&, const std::vector<int>&, const gp_Dir&,
                                       double) {
    return std::nullopt;
}

}  // namespace mk
