// The layer's own transmit format, binary and text: a checked frame around the
// parts' shapes, their attribute definitions and their attributes.
#pragma once

#include "kernel/records.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mk::xmt {

enum class OwnerKind { body = 0, face = 1, edge = 2, vertex = 3, loop = 4 };

struct Def {
    std::string name;
    int attdefClass = 0;
    std::vector<int> owners, owners2, fields;
};

struct Attribute {
    OwnerKind ownerKind = OwnerKind::body;
    int ownerIndex = 0;  // 1-based in TopExp::MapShapes order of its kind; 0 for the body
    int def = 0;         // index into Content::defs
    std::vector<Field> fields;
};

struct Part {
    int bodyType = 0;
    bool facet = false;
    // BinTools bytes (binary) or BRepTools text (text): the writer's own string when
    // encoding, the decoded stream's bytes when decoding; either must outlive the part.
    std::string_view shape;
    std::vector<Attribute> attributes;
};

struct Content {
    bool text = false;
    // The edges on planes carry their plane curves in streams of version 2 only: 1 was
    // written before bodies kept them, 3 leaves them to be computed on receive
    // (but for facet bodies, whose shapes are written as they are).
    uint32_t version = 0;
    std::vector<Def> defs;
    std::vector<Part> parts;
};

std::string encode(const Content& content);
// Empty for bytes that are not an intact stream of this layer (foreign, damaged or
// truncated). The parts' shapes view the bytes.
std::optional<Content> decode(std::string_view bytes);

}  // namespace mk::xmt
