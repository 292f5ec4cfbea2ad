#include "engine/projectname.h"

namespace zp {

std::string boundedProjectName(std::string name) {
    std::size_t characters = 0;
    for (std::size_t at = 0; at < name.size(); ++at) {
        // Each byte that is not a UTF-8 continuation byte starts a character.
        if ((static_cast<unsigned char>(name[at]) & 0xC0) == 0x80) continue;
        if (++characters > kMostProjectNameCharacters) {
            name.resize(at);
            break;
        }
    }
    return name;
}

}  // namespace zp
