// The model as the user sees it, in one line: every element's key, name, visibility
// and, for a body, its face count, sorted by key. Equal lines mean equal models.
#pragma once

#include "engine/database.h"
#include "engine/parasolid/parasolidelement.h"
#include "kernel/pk.h"

#include <algorithm>
#include <string>
#include <vector>

namespace zp::test {

inline std::string summarize(Database const& document) {
    std::vector<std::string> entries;
    for (auto const& e : document.elements) {
        std::string entry = e->zephanId.toStorageKey() + "|" + e->name() + "|" + std::to_string(int(e->visibility));
        if (auto body = std::dynamic_pointer_cast<ParasolidBodyElement>(e)) {
            int faces = 0;
            int* list = nullptr;
            if (PK_BODY_ask_faces(body->bodyTag, &faces, &list) == 0) PK_MEMORY_free(list);
            entry += "|" + std::to_string(faces);
        }
        entries.push_back(std::move(entry));
    }
    std::sort(entries.begin(), entries.end());
    std::string line;
    for (auto const& entry : entries) line += entry + ";";
    return line;
}

}  // namespace zp::test
