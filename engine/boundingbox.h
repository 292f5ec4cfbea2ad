// An axis-aligned box over any vector type, and the merge of two optional boxes.
#pragma once

#include <algorithm>
#include <optional>

namespace zp {

template <class V> struct BaseBoundingBox {
    V min;
    V max;

    void extend(V const& p) {
        for (int i = 0; i < 3; ++i) {
            min[i] = std::min(min[i], p[i]);
            max[i] = std::max(max[i], p[i]);
        }
    }
};

// Component-wise union; the present box when only one is, none when neither is.
template <class V>
std::optional<BaseBoundingBox<V>> mergeBoundingBoxes(std::optional<BaseBoundingBox<V>> const& a,
                                                     std::optional<BaseBoundingBox<V>> const& b) {
    if (!a) return b;
    if (!b) return a;
    BaseBoundingBox<V> r = *a;
    r.extend(b->min);
    r.extend(b->max);
    return r;
}

}  // namespace zp
