// Build-time generator of the handle meshes: the nineteen manipulator meshes as
// binary glTF and the view's orientation gizmo as OBJ, written into one folder.
// Sizes are in mesh units (750 units are 100 pixels at 100 dots per inch); every
// handle runs along its local +z, rings lie in the local x-z plane.
#include "glbwriter.h"
#include "objwriter.h"
#include "shapes.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace gizmomeshes;

namespace {

struct Look {
    const char* suffix;
    Color arrow, ring, origin, scale;
};

// Plain, hover (lighter) and active (highlight) looks of every handle.
const Look kLooks[] = {
    {"", {0.20, 0.45, 1.00, 1}, {1.00, 0.55, 0.10, 1}, {0.80, 0.80, 0.82, 1}, {0.20, 0.75, 0.30, 1}},
    {"-hover", {0.50, 0.70, 1.00, 1}, {1.00, 0.75, 0.45, 1}, {0.95, 0.95, 0.97, 1}, {0.50, 0.92, 0.58, 1}},
    {"-active", {1.00, 0.80, 0.10, 1}, {1.00, 0.80, 0.10, 1}, {1.00, 0.80, 0.10, 1}, {1.00, 0.80, 0.10, 1}},
};

constexpr double kShaftRadius = 25, kHeadRadius = 70;
constexpr int kSides = 16;

// Shaft from 0 to 520 and a head up to the tip at 700.
std::vector<ColoredPart> arrowPointingUp(Color color) {
    return {{cylinder(kShaftRadius, 0, 520, kSides, 1, true, false), color},
            {cone(kHeadRadius, 520, 700, kSides, 3), color}};
}

// The head at the base pointing to -z, the shaft above it up to 700.
std::vector<ColoredPart> arrowPointingDown(Color color) {
    return {{cone(kHeadRadius, 180, 0, kSides, 3), color},
            {cylinder(kShaftRadius, 180, 700, kSides, 1, false, true), color}};
}

std::vector<ColoredPart> scaleHandle(Color color) {
    return {{cylinder(kShaftRadius, 0, 550, kSides, 1, true, false), color}, {box({0, 0, 600}, 100, 3), color}};
}

std::vector<ColoredPart> originHandle(Color color) { return {{sphere({0, 0, 0}, 70, 16, 12), color}}; }

std::vector<ColoredPart> rotationRing(Color color) { return {{torus(600, 18, 64, 8), color}}; }

std::vector<NamedGroup> orientationGizmo() {
    const Color black{0, 0, 0, 1};
    std::vector<NamedGroup> groups;
    const std::pair<const char*, Axis> axes[] = {{"X", Axis::X}, {"Y", Axis::Y}, {"Z", Axis::Z}};
    for (auto const& [name, axis] : axes) {
        const Color color{axis == Axis::X ? 1.0 : 0.0, axis == Axis::Y ? 1.0 : 0.0, axis == Axis::Z ? 1.0 : 0.0, 1};
        const auto onAxis = [axis](double t) {
            return axis == Axis::X ? Vec3{t, 0, 0} : axis == Axis::Y ? Vec3{0, t, 0} : Vec3{0, 0, t};
        };
        groups.push_back({std::string(name) + "_Top", cone(0.12, 0.75, 1.05, 16, 2, axis), color});
        groups.push_back({std::string(name) + "_Cylinder", cylinder(0.04, 0, 0.75, 12, 1, true, true, axis), color});
        groups.push_back({std::string(name) + "_Bottom", sphere(onAxis(-0.9), 0.1, 16, 10), black});
    }
    return groups;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    bool ok = true;
    const auto write = [&](std::string const& name, std::vector<ColoredPart> const& parts) {
        if (!writeGlb(folder + "/" + name + ".glb", parts)) {
            std::fprintf(stderr, "cannot write %s/%s.glb\n", folder.c_str(), name.c_str());
            ok = false;
        }
    };
    for (auto const& look : kLooks) {
        const std::string suffix = look.suffix;
        write("arrow-manipulator" + suffix, arrowPointingUp(look.arrow));
        write("up-arrow-manipulator" + suffix, arrowPointingUp(look.arrow));
        write("down-arrow-manipulator" + suffix, arrowPointingDown(look.arrow));
        write("rotation-manipulator" + suffix, rotationRing(look.ring));
        write("origin-manipulator" + suffix, originHandle(look.origin));
        write("scale-manipulator" + suffix, scaleHandle(look.scale));
    }
    // The thin full circle drawn along a ring while it is hovered or turned.
    write("rotation-manipulator-circle", {{torus(600, 4, 96, 6), {1.00, 0.70, 0.30, 1}}});

    if (!writeObj(folder + "/Gizmo.obj", orientationGizmo())) {
        std::fprintf(stderr, "cannot write %s/Gizmo.obj\n", folder.c_str());
        ok = false;
    }
    return ok ? 0 : 1;
}
