// One triangle of a mesh: its three corners in order.
#pragma once

#include <array>

namespace zp {

template <class V> struct BaseTriangle {
    std::array<V, 3> corners{};
    bool operator==(const BaseTriangle&) const = default;
};

}  // namespace zp
