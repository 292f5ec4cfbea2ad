// From the tags of a body's faces, edges, vertices and loops to where they sit.
#pragma once

#include "kernel/tagmap.h"

namespace mk {

enum class Kind;

struct SubRef {
    Kind kind;
    int index;  // 1-based, in TopExp::MapShapes order of that kind
};

using SubTagIndex = TagMap<SubRef>;

}  // namespace mk
