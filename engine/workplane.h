// A plane frame: origin and three axes, with the matrices into and out of it.
// toWorld and toLocal are kept each other's inverse by every maker.
#pragma once

#include "engine/base/simd.h"

namespace zp {

struct Workplane {
    Workplane() = default;
    // x is normalised; normal = x cross unit y and y axis = normal cross x, both
    // left as they come (unit when x and y are perpendicular).
    Workplane(double3 origin, double3 xDirection, double3 yDirection);

    double3 origin;
    double3 xAxis;
    double3 yAxis;
    double3 normal;
    double4x4 toWorld;
    double4x4 toLocal;

    // Reference direction world z (world y when the normal is nearly z); x and y
    // are flipped together so that y never points down.
    static Workplane fromOriginAndNormal(double3 origin, double3 normal);
    static Workplane fromOriginXAxisAndNormal(double3 origin, double3 xAxis, double3 normal);
    static Workplane fromOriginNormalAndUp(double3 origin, double3 normal, double3 up);
    // Builds the frame from axes that are already orthonormal.
    static Workplane fromAxes(double3 origin, double3 xAxis, double3 yAxis, double3 normal);

    void setOrigin(double3 newOrigin);
    // The frame carried by m: origin as a point, axes as directions (not renormalised).
    Workplane transformed(double4x4 const& m) const;
    // Origins closer than 1e-8 and each pair of axes within 1e-7 of parallel.
    bool isSame(Workplane const& other) const;

    bool operator==(const Workplane&) const = default;
};

}  // namespace zp
