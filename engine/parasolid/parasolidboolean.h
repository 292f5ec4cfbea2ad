// Body booleans of one target with tool bodies (unite, subtract, intersect), the
// boolean choice the tools share, and the clash test that decides which tool
// bodies take part in a boolean of elements.
#pragma once

#include "engine/parasolid/parasolidelement.h"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zp {

enum class BooleanMode : int { automatic = 1, unite = 2, subtract = 3, intersect = 4, none = 5 };

using BodyElementList = std::shared_ptr<std::vector<std::shared_ptr<ParasolidBodyElement>>>;

class ParasolidBoolean {
public:
    ParasolidBoolean(std::shared_ptr<ParasolidBodyElement> target, BodyElementList tools);

    // True when the kernel boolean succeeded; false for modes other than unite,
    // subtract and intersect (nothing done) and on kernel failure.
    bool bodyBoolean(BooleanMode mode, BodyElementList const& toolList);
    // Consumes the tools; on success the tool list holds the target's result element.
    bool unite();
    // On copies of the tools, which stay as they were.
    bool subtract();
    bool intersect();
    // Deletes every body of the set that is still a live entity.
    static void deleteLiveBodies(std::set<int> const& bodyTags);

    BodyElementList tools;
    BodyElementList results;
    std::shared_ptr<ParasolidBodyElement> target;
    int lastError = 0;

private:
    bool onCopies(BooleanMode mode);
};

namespace parasolid {

struct ClashResult {
    int firstClashType = 0;  // of the kernel's first clash record; 0 for none or a failed test
    bool testFailed = false;  // the kernel could not tell whether the bodies touch
    BodyElementList clashing = std::make_shared<std::vector<std::shared_ptr<ParasolidBodyElement>>>();
    BodyElementList others = std::make_shared<std::vector<std::shared_ptr<ParasolidBodyElement>>>();
};

struct ElementBooleanResult {
    std::optional<std::string> error;
    std::vector<std::shared_ptr<ParasolidBodyElement>> bodies;
    std::vector<std::shared_ptr<ParasolidBodyElement>> otherBodies;  // left empty here
};

// Which tools touch the target body; clashing tools get new elements in the target's colour.
ClashResult clashBodies(int targetBody, BodyElementList const& tools);
// The second list's elements whose body tags are not in the first list, each body once.
BodyElementList bodiesNotIn(BodyElementList const& first, BodyElementList const& second);
// The target (first of the target list) combined with the tools that clash with it.
ElementBooleanResult boolean(BooleanMode mode, BodyElementList const& targets, BodyElementList const& tools);

}  // namespace parasolid
}  // namespace zp
