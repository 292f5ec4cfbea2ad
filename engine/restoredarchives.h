// What taking the project archives put back in the documents folder (from the Trash)
// into the library gave.
#pragma once

#include "engine/importrefusal.h"

#include <string>
#include <vector>

namespace zp {

struct RestoredArchives {
    struct Refused {
        std::string fileName;
        ImportRefusal refusal;
    };
    int adopted = 0;
    std::vector<Refused> refused;
};

}  // namespace zp
