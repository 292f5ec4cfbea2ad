// A plane frame: origin and three axes, with the matrices into and out of it.
// toWorld and toLocal are kept each other's inverse by every maker.
#pragma once

#include "engine/base/simd.h"

namespace zp {

struct Workplane {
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

    bool operator==(const Workplane&) const = default;
};

}  // namespace zp
