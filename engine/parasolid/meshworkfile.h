// The work file a mesh import hands to the kernel's repair: it holds no more than the
// mesh file truly does, and never more than its folder has room for. Facets whose
// bytes are all zero (what a sparse file's holes read as) are left out and counted; the
// free space is looked at as the file grows.
#pragma once

#include "engine/parasolid/stlio.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>

namespace zp {

class MeshWorkFile {
public:
    // How many bytes are written between two looks at the free space: a smaller file is
    // left to its writes to fail.
    static constexpr uint64_t kSliceBytes = 4 * 1024 * 1024;

    // availableBytes stands for the folder's free space when the file was opened.
    explicit MeshWorkFile(std::filesystem::path const& path, std::optional<uint64_t> availableBytes = std::nullopt);

    // A facet as read from the mesh file; whether it is a hole is said by its bytes alone.
    static bool isHole(stlio::Triangle const& facet);
    // Counts the facet read and, unless it is a hole or has no record (one left out),
    // appends its record; nothing more is written once the file has run out of room.
    void add(stlio::Triangle const& facet, void const* record, std::size_t bytes);
    // Ends the file; false when a write failed or the free space ran short.
    bool close();

    // Nearly every facet a hole: no mesh the file was meant to hold.
    bool mostlyHoles() const { return holes_ > 0 && holes_ * 10 >= facets_ * 9; }

private:
    bool roomFor(std::size_t bytes);

    std::filesystem::path folder_;
    std::ofstream out_;
    std::optional<uint64_t> availableBytes_;
    uint64_t written_ = 0, lookedAt_ = kSliceBytes;
    uint64_t facets_ = 0, holes_ = 0;
    bool outOfRoom_ = false;
};

}  // namespace zp
