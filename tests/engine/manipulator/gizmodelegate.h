// Stands in for a tool behind a gizmo: writes down every callback, and answers
// requests for a new origin frame with a frame the test chooses.
#pragma once

#include "engine/manipulator/manipulator3d.h"

#include <fmt/format.h>

#include <cmath>

#include <optional>
#include <string>
#include <vector>

namespace zp::test {

class GizmoDelegate : public Manipulator3DDelegate {
public:
    void manipulatorDidChange(std::shared_ptr<Manipulator3D> const&) override { calls.push_back("changed"); }
    void manipulatorDidBeginDrag(std::shared_ptr<Manipulator3D> const&) override { calls.push_back("began"); }
    void manipulatorDidDrag(std::shared_ptr<Manipulator3D> const&) override { calls.push_back("dragged"); }
    void manipulatorDidEndDrag(std::shared_ptr<Manipulator3D> const&) override { calls.push_back("ended"); }
    void manipulatorDidUpdateValue(std::shared_ptr<Manipulator3D> const&) override { calls.push_back("updated"); }
    std::optional<Workplane> workplaneForManipulator(std::shared_ptr<Manipulator3D> const&, Workplane const&,
                                                     TouchEvent const&) override {
        calls.push_back("frame?");
        return nextFrame;
    }
    bool manipulatorDidSelectInput(int64_t id) override {
        calls.push_back(fmt::format("select {}", id));
        return false;
    }

    std::optional<Workplane> nextFrame;
    std::vector<std::string> calls;
};

// Whether two matrices agree element by element.
inline bool matricesNear(double4x4 const& a, double4x4 const& b, double tolerance = 1e-12) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (std::fabs(a.columns[c][size_t(r)] - b.columns[c][size_t(r)]) > tolerance) return false;
    return true;
}

inline double4x4 translation(double3 v) {
    double4x4 m = double4x4::identity();
    m[3] = double4(v, 1.0);
    return m;
}

// A uniform scale by s about centre.
inline double4x4 scaleAbout(double3 centre, double s) {
    double4x4 m = double4x4::identity();
    m[0].x = m[1].y = m[2].z = s;
    return translation(centre) * m * translation(-centre);
}

}  // namespace zp::test
