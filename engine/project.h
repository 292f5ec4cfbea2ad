// The record of one project folder that the open document and its store share:
// the name the user sees and the folder's full path.
#pragma once

#include <string>

namespace zp {

class Project {
public:
    virtual ~Project() = default;

    std::string name;
    std::string path;
};

}  // namespace zp
