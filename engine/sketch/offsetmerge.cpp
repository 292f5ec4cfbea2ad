// Joining the collinear pieces that an outward offset can split a side into.
#include "engine/geometry2d/segment2d.h"
#include "engine/sketch/offset2dsubmodemanager.h"
#include "engine/sketch/sketchconstants.h"

#include <cmath>
#include <optional>

namespace zp {

namespace {

// Ends within kSketchSamePoint of each other count as one point, as computed offsets rarely meet
// exactly.
bool same(double2 a, double2 b) { return simd::distance(a, b) < kSketchSamePoint; }

// The segment the two make when they are parallel and share an end; none otherwise.
std::optional<Segment2D> merged(Segment2D const& a, Segment2D const& b) {
    const double2 da = a.endPoint - a.startPoint, db = b.endPoint - b.startPoint;
    const double la = simd::length(da), lb = simd::length(db);
    // A zero-length segment has no direction to compare; the negated test also turns away NaN
    // lengths.
    if (!(la > 0) || !(lb > 0)) return std::nullopt;
    // The absolute value lets segments that run in opposite directions match too, since the
    // pieces' orientation is not fixed.
    if (std::abs(std::abs(simd::dot(da / la, db / lb)) - 1) >= 1e-7) return std::nullopt;
    // The four cases cover each pairing of ends, and the result runs from a's free end to b's. For
    // a from (0, 0) to (2, 0) and b from (5, 0) to (2, 0), the second case gives (0, 0) to (5, 0).
    if (same(a.endPoint, b.startPoint)) return Segment2D(a.startPoint, b.endPoint);
    if (same(a.endPoint, b.endPoint)) return Segment2D(a.startPoint, b.startPoint);
    if (same(a.startPoint, b.endPoint)) return Segment2D(a.endPoint, b.startPoint);
    if (same(a.startPoint, b.startPoint)) return Segment2D(a.endPoint, b.endPoint);
    return std::nullopt;
}

}  // namespace

std::vector<std::shared_ptr<Geometry2D>> Offset2dSubModeManager::mergeCollinearSegments(
    std::vector<std::shared_ptr<Geometry2D>> const& curves) {
    std::vector<std::shared_ptr<Geometry2D>> pieces = curves;
    std::vector<bool> present(pieces.size(), true), joined(pieces.size(), false);
    std::vector<std::shared_ptr<Geometry2D>> mergedPieces, alone;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (!present[i]) continue;
        // Curves that aren't segments give null here and pass through unchanged.
        auto running = std::dynamic_pointer_cast<Segment2D>(pieces[i]);
        bool merges = false;
        if (running)
            for (std::size_t j = i + 1; j < pieces.size(); ++j) {
                if (!present[j]) continue;
                auto other = std::dynamic_pointer_cast<Segment2D>(pieces[j]);
                if (!other) continue;
                if (auto m = merged(*running, *other)) {
                    // The grown segment is compared with the pieces that follow, so chains
                    // collapse in one pass: 0-1, 1-2 and 2-3 become 0-2, then 0-3. A new object is
                    // made, leaving the caller's segments untouched.
                    running = std::make_shared<Segment2D>(*m);
                    // The joined segment stands for several pieces, so it carries none of their
                    // ids.
                    running->zephanId = ZephanId{};
                    present[j] = false;
                    merges = true;
                }
            }
        present[i] = false;
        if (merges)
            mergedPieces.push_back(running);
        else
            alone.push_back(pieces[i]);
    }
    // Joined segments come first and untouched curves after them, so the input order is not kept.
    mergedPieces.insert(mergedPieces.end(), alone.begin(), alone.end());
    return mergedPieces;
}

}  // namespace zp
