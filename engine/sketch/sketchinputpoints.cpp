// Bookkeeping of placed points, the live point and typed values.
#include "engine/sketch/sketchinputpoints.h"

#include <algorithm>

namespace zp {

// Holds placed points and the live pointer in one vector, with the live one last while the flag is
// set, so the placed points are always its front part. Typed values are keyed by the last index,
// not by the point. A value typed against the live point therefore stays with that index when
// place drops the live point and appends the final one there.
std::optional<double2> SketchInputPoints::lastPlaced() const {
    const std::size_t n = placedCount();
    if (n == 0) return std::nullopt;
    return points[n - 1];
}

void SketchInputPoints::setLivePoint(double2 p) {
    if (hasLivePoint && !points.empty())
        points.back() = p;
    else
        points.push_back(p);
    hasLivePoint = true;
}

void SketchInputPoints::dropLivePoint() {
    if (hasLivePoint && !points.empty()) points.pop_back();
    hasLivePoint = false;
}

void SketchInputPoints::place(double2 p) {
    dropLivePoint();
    points.push_back(p);
}

// Erasing first moves a retyped field to the end of the typing order. Without points there is no
// last index, and size() - 1 would wrap.
void SketchInputPoints::setTypedValue(int64_t fieldId, double value) {
    if (points.empty()) return;
    auto& entries = typedValues[points.size() - 1];
    std::erase_if(entries, [&](SketchTypedValue const& e) { return e.fieldId == fieldId; });
    entries.push_back({fieldId, value});
}

void SketchInputPoints::eraseLastTypedValues() {
    if (!points.empty()) typedValues.erase(points.size() - 1);
}

bool SketchInputPoints::typedForLast(int64_t fieldId) const {
    if (points.empty()) return false;
    auto it = typedValues.find(points.size() - 1);
    return it != typedValues.end() && std::any_of(it->second.begin(), it->second.end(),
                                                  [&](SketchTypedValue const& e) { return e.fieldId == fieldId; });
}

void SketchInputPoints::clear() {
    points.clear();
    hasLivePoint = false;
    typedValues.clear();
}

}  // namespace zp
