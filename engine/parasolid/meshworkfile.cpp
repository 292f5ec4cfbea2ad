/*
 * Appends mesh records to a binary file while keeping watch on the folder's free space. Each facet
 * read passes through add, which counts it, drops it when it is all zeros, and otherwise asks
 * roomFor before writing. Running out of room is remembered until close, which reports it together
 * with stream failures, so callers need not check after each facet.
 */
#include "engine/parasolid/meshworkfile.h"

#include "engine/base/log.h"

#include <system_error>

namespace zp {

MeshWorkFile::MeshWorkFile(std::filesystem::path const& path, std::optional<uint64_t> availableBytes)
    : folder_(path.parent_path()), out_(path, std::ios::binary | std::ios::trunc), availableBytes_(availableBytes) {}

bool MeshWorkFile::isHole(stlio::Triangle const& facet) {
    auto zero = [](float3 p) { return p.x == 0 && p.y == 0 && p.z == 0; };
    return facet.attribute == 0 && zero(facet.normal) && zero(facet.corners[0]) && zero(facet.corners[1]) &&
           zero(facet.corners[2]);
}

bool MeshWorkFile::roomFor(std::size_t bytes) {
    // With 10 MiB available, the first look comes near 4 MiB written: about 6 MiB are left, so the
    // limit moves to about 8 MiB. There only about 2 MiB are left, less than a slice, and writing
    // stops.
    if (written_ + bytes <= lookedAt_) return true;
    uint64_t free = 0;
    if (availableBytes_) {
        free = *availableBytes_ > written_ ? *availableBytes_ - written_ : 0;
    } else {
        std::error_code error;
        const auto space = std::filesystem::space(folder_, error);
        // Unreadable, it is left to the writes to fail.
        if (error) return lookedAt_ = written_ + kSliceBytes, true;
        free = space.available;
    }
    // The next slice must fit.
    if (free < kSliceBytes) {
        ZP_LOG("mesh import: " + std::to_string(free) + " bytes left beside the work file, " +
               std::to_string(written_) + " written");
        return false;
    }
    lookedAt_ = written_ + kSliceBytes;
    return true;
}

void MeshWorkFile::add(stlio::Triangle const& facet, void const* record, std::size_t bytes) {
    ++facets_;
    if (isHole(facet)) {
        ++holes_;
        return;
    }
    if (!record || outOfRoom_ || !out_) return;
    if (!roomFor(bytes)) {
        outOfRoom_ = true;
        return;
    }
    out_.write(static_cast<char const*>(record), std::streamsize(bytes));
    written_ += bytes;
}

bool MeshWorkFile::close() {
    // Closing flushes the buffer and sets the fail bit when that goes wrong, so the stream state
    // must be read afterwards.
    out_.close();
    return !outOfRoom_ && bool(out_);
}

}  // namespace zp
