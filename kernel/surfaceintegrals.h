// Area and volume moments of faces and solids integrated to a set relative accuracy:
// OCCT's rules err by percents on rational and free-form boundaries.
#pragma once

#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Pnt.hxx>

#include <array>

namespace mk {

// Mass, first moments and second moments (xx, yy, zz, xy, xz, yz), all about `origin`.
struct Moments {
    std::array<double, 10> values{};
    Moments& operator+=(const Moments& other) {
        for (size_t i = 0; i < values.size(); ++i) values[i] += other.values[i];
        return *this;
    }
};

enum class Measure { area, volume };

// The moments of the faces of `shape`: their area, or the volume they enclose taking
// each face's orientation as outward. `relative` bounds the error of the mass; where
// rounding keeps it out of reach, a budget of work ends with the best estimate.
Moments exactMoments(const TopoDS_Shape& shape, Measure measure, const gp_Pnt& origin, double relative);

}  // namespace mk
