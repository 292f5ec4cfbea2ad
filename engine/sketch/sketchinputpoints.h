// The points a user places for one shape, the live pointer position after them,
// and the values typed while each point was the current one.
#pragma once

#include "engine/base/simd.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace zp {

struct SketchTypedValue {
    int64_t fieldId = 0;
    double value = 0;
};

struct SketchInputPoints {
    std::vector<double2> points;
    // The last entry of points is the pointer, not a placed point.
    bool hasLivePoint = false;
    // Point index -> values typed for it, in typing order.
    std::map<uint64_t, std::vector<SketchTypedValue>> typedValues;

    std::size_t placedCount() const { return hasLivePoint ? points.size() - 1 : points.size(); }
    std::optional<double2> lastPlaced() const;
    // Replaces the live point, or appends one.
    void setLivePoint(double2 p);
    void dropLivePoint();
    // Appends a placed point before the live one and drops the live one.
    void place(double2 p);
    // Stores a value for the last index, replacing an earlier value of the same field.
    void setTypedValue(int64_t fieldId, double value);
    // Forgets the values typed for the last index.
    void eraseLastTypedValues();
    // Whether a value of the field was typed for the last index.
    bool typedForLast(int64_t fieldId) const;
    void clear();
};

}  // namespace zp
