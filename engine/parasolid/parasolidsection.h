// The result of cutting a body element in two with a sheet: the pieces on each side
// and the elements made for pieces that no element held before.
#pragma once

#include "engine/parasolid/parasolidelement.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zp {

class Database;

struct SplitBodyResult {
    std::shared_ptr<Database> database;  // the document current during the cut
    std::optional<std::string> error;    // only when the cut failed
    bool missed = false;                 // with the error: the sheet leaves the body whole
    std::vector<std::shared_ptr<ParasolidBodyElement>> frontBodies;
    std::vector<std::shared_ptr<ParasolidBodyElement>> backBodies;
    // Elements made for new pieces (front first); each also stands in its side's list.
    std::vector<std::shared_ptr<ParasolidBodyElement>> newBodies;
};

namespace parasolid {

// The cut of ParasolidBodyElement::splitBodyWithSheet for a caller that already holds
// the document lock (and so can make the sheet, cut and draw under one lock).
SplitBodyResult splitBodyWithSheet(std::shared_ptr<Database> const& document,
                                   std::shared_ptr<ParasolidBodyElement> const& body, int sheetTag);

}  // namespace parasolid
}  // namespace zp
