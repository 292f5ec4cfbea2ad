// Mesh exports at the quality presets, read back from the file: each body comes out
// closed and consistently oriented, with its volume within the preset's bound, and a
// finer preset never gives fewer facets.
#include "engine/atomicdatabase.h"
#include "engine/engine.h"
#include "engine/parasolid/exportoptions.h"
#include "engine/parasolid/meshexport.h"
#include "engine/parasolid/parasolidelement.h"
#include "kernel/pk.h"
#include "tests/support/kernelenginefixture.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <numbers>

namespace zp {
namespace {

using Point = std::array<float, 3>;
using Triangle = std::array<Point, 3>;

// Loads the whole file and copies out the corners of each facet. A file of the wrong size and one
// with no facets both give an empty list, so a caller has to check for that before trusting a mesh
// check.
std::vector<Triangle> readBinaryStl(std::string const& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<Triangle> triangles;
    // 80 header bytes and a 4-byte count make 84, the least a binary STL can have.
    if (bytes.size() < 84) return triangles;
    uint32_t count = 0;
    std::memcpy(&count, bytes.data() + 80, 4);
    // The size must match exactly, so extra bytes at the end are refused as well: 12 facets need
    // 84 + 12 * 50 = 684 bytes. Widening the count first keeps the product from wrapping at 32
    // bits.
    if (bytes.size() != 84 + size_t(count) * 50) return triangles;
    for (size_t i = 0; i < count; ++i) {
        // Each 50-byte record opens with a 12-byte normal, which is passed over. The corners take
        // the next 36 bytes, and the stride steps over the last 2.
        const char* facet = bytes.data() + 84 + 50 * i + 12;
        Triangle t;
        std::memcpy(t.data(), facet, sizeof t);
        triangles.push_back(t);
    }
    return triangles;
}

// The flags start as true and are only ever cleared, so an empty list of triangles would count as
// closed and oriented with volume 0.
struct MeshCheck {
    bool closed = true;    // every edge has exactly two facets
    bool oriented = true;  // and they run along it in opposite directions
    double volume = 0;     // cubic millimetres as written
};

// Counts each edge by direction and then compares it with its reverse. Corners are matched by
// exact coordinates, so two facets whose shared corner differs in the last bit leave the mesh
// open.
MeshCheck checkMesh(std::vector<Triangle> const& triangles) {
    MeshCheck check;
    std::map<std::pair<Point, Point>, int> directed;
    for (auto const& t : triangles) {
        for (int k = 0; k < 3; ++k) ++directed[{t[size_t(k)], t[size_t((k + 1) % 3)]}];
        const auto& [a, b, c] = t;
        // A sixth of the triple product is the signed volume of the tetrahedron from the origin to
        // the facet. Facets facing outwards add up to a positive total. A mesh turned wholly
        // inside out would still pass as oriented, but its volume comes out negative and fails the
        // comparison.
        check.volume += (double(a[0]) * (double(b[1]) * c[2] - double(b[2]) * c[1]) -
                         double(a[1]) * (double(b[0]) * c[2] - double(b[2]) * c[0]) +
                         double(a[2]) * (double(b[0]) * c[1] - double(b[1]) * c[0])) / 6;
    }
    for (auto const& [edge, n] : directed) {
        // Uses find rather than the index operator, which would insert missing edges into the map
        // being walked.
        auto back = directed.find({edge.second, edge.first});
        const int m = back == directed.end() ? 0 : back->second;
        // A border edge has n = 1 and m = 0 and fails both tests. An edge that two facets run
        // along the same way has n = 2 and m = 0: it counts as closed but not as oriented.
        if (n + m != 2) check.closed = false;
        if (n != 1 || m != 1) check.oriented = false;
    }
    return check;
}

class MeshExportQualityTest : public test::KernelEngineFixture {
protected:
    static std::shared_ptr<Database> document() { return Engine::shared().database->database; }

    static int cylinder(double x, double y, double z, double radius, double height) {
        const double base[3] = {x, y, z}, axis[3] = {0, 0, 1};
        int body = 0;
        // ASSERT cannot be used in a helper that returns a value, so a failure is recorded here
        // and the test carries on with whatever tag it got.
        EXPECT_EQ(PKX_BODY_create_cylinder(base, axis, radius, height, &body), 0);
        return body;
    }
    static int box(double x, double y, double z, double dx, double dy, double dz) {
        const double corner[3] = {x, y, z}, size[3] = {dx, dy, dz};
        int body = 0;
        EXPECT_EQ(PKX_BODY_create_box(corner, size, &body), 0);
        return body;
    }
    static void turnAboutZ(int body, double angle) {
        pkx::TransfSf sf;
        // Only the four terms of the turn in the xy plane are set; the others keep the defaults of
        // the structure.
        sf.matrix[0][0] = sf.matrix[1][1] = std::cos(angle);
        sf.matrix[0][1] = -std::sin(angle);
        sf.matrix[1][0] = std::sin(angle);
        int transf = 0;
        ASSERT_EQ(PK_TRANSF_create(&sf, &transf), 0);
        ASSERT_EQ(PK_BODY_transform_2(body, transf, 1e-8, nullptr), 0);
    }
    // One tool at a time, each step giving one body.
    static int combine(int target, std::vector<int> const& tools, int function) {
        pkx::BooleanOptions options;
        options.function = function;
        for (int tool : tools) {
            pkx::BooleanResults results;
            EXPECT_EQ(PK_BODY_boolean_2(target, 1, &tool, &options, nullptr, &results), 0);
            EXPECT_EQ(results.n_bodies, 1);
            // The result of each step is the target of the next, so callers must go on with the
            // returned tag and not the one they passed in. It is read before the results are
            // freed, and is 0 if no body came back.
            target = results.n_bodies > 0 ? results.bodies[0] : 0;
            PK_boolean_r_f(&results);
        }
        return target;
    }

    // A 30 mm screw: a shaft ringed by thread-like ridges, a hex head and a thin pin on it.
    static int screw() {
        // The lengths along z are 24 mm of shaft, 4 mm of head and 2 mm of pin, which make up the
        // 30 mm.
        int shaft = cylinder(0, 0, 0, 0.003, 0.024);
        std::vector<int> ridges;
        // Ridges start at 2, 4, ... 20 mm and stand 0.6 mm out from the 3 mm shaft. The last one
        // ends at 20.7 mm, clear of the head at 24 mm.
        for (int i = 0; i < 10; ++i) ridges.push_back(cylinder(0, 0, 0.002 + 0.002 * i, 0.0036, 0.0007));
        shaft = combine(shaft, ridges, pkx::token::boolean_unite);
        int head = box(-0.005, -0.005, 0.024, 0.01, 0.01, 0.004);
        std::vector<int> turned;
        for (double angle : {std::numbers::pi / 3, 2 * std::numbers::pi / 3}) {
            // Turned by 60 and 120 degrees, these boxes cut the corners off the 10 mm square.
            // Their ends lie 8 mm from the axis, beyond the square's corners at about 7.1 mm, so
            // only the long sides cut.
            turned.push_back(box(-0.005, -0.008, 0.024, 0.01, 0.016, 0.004));
            turnAboutZ(turned.back(), angle);
        }
        head = combine(head, turned, pkx::token::boolean_intersect);
        return combine(shaft, {head, cylinder(0, 0, 0.028, 0.0003, 0.002)}, pkx::token::boolean_unite);
    }
    // A plate of the given side with a row of thin pins standing on it.
    static int pinnedPlate(double side) {
        const int plate = box(0, 0, 0, side, side, side / 10);
        std::vector<int> pins;
        // Pins stand at 0.1, 0.3, ... 0.9 of the side, and every size scales with it. The 20 mm
        // and the 1 m plate are thus the same shape, 50 times apart, with pins about 0.33 mm and
        // 16.7 mm in radius.
        for (int i = 0; i < 5; ++i)
            pins.push_back(cylinder(side * (0.1 + 0.2 * i), side / 2, side / 10, side / 60, side * 0.3));
        return combine(plate, pins, pkx::token::boolean_unite);
    }

    test::TempFolder folder;
};

TEST_F(MeshExportQualityTest, EveryPresetGivesAClosedOrientedMeshWithTheBodysVolume) {
    struct Case {
        const char* name;
        // Held as a function so that a body is built only when its turn comes, after the one
        // before has been deleted.
        std::function<int()> make;
    } const cases[] = {
        {"30 mm screw", [] { return screw(); }},
        {"20 mm plate with thin pins", [] { return pinnedPlate(0.02); }},
        {"1 m plate with thin pins", [] { return pinnedPlate(1.0); }},
        {"1 mm pin", [] { return cylinder(0, 0, 0, 0.0001, 0.001); }},
    };
    // The presets must run from coarse to fine, because each facet count is compared with the one
    // before it.
    struct Preset {
        QualityOption quality;
        double volumeBound;  // relative
    } const presets[] = {{QualityOption::Low, 1e-2}, {QualityOption::Medium, 3e-3}, {QualityOption::High, 1e-3}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        const int body = c.make();
        ASSERT_NE(body, 0);
        double volume = 0, mass = 0, cofg[3], periphery = 0;
        ASSERT_EQ(PK_TOPOL_eval_mass_props(1, &body, 1.0, nullptr, &volume, &mass, cofg, nullptr, &periphery), 0);
        // The kernel measures in metres and the file is in millimetres. The 1 mm pin is about
        // 3.14e-11 cubic metres, or 0.0314 cubic millimetres, and the Low bound allows it an error
        // of 0.000314.
        const double volumeMm3 = volume * 1e9;
        auto element = std::make_shared<ParasolidBodyElement>(body);
        element->visibility = Element::Visible;
        // The export call is given no body; the document is what it has to work from.
        document()->append(element);
        size_t coarser = 0;
        for (auto const& preset : presets) {
            SCOPED_TRACE(int(preset.quality));
            ExportOptions::STL options;
            options.tol = ExportOptions::Tolerance::forQuality(preset.quality);
            // All presets write to the same path, so each file is read back before the next export
            // replaces it.
            const std::string path = (folder.path / "part.stl").string();
            ASSERT_EQ(parasolid::exportFile(path, options), 0);
            const auto triangles = readBinaryStl(path);
            ASSERT_FALSE(triangles.empty());
            const MeshCheck check = checkMesh(triangles);
            EXPECT_TRUE(check.closed);
            EXPECT_TRUE(check.oriented);
            EXPECT_NEAR(check.volume, volumeMm3, preset.volumeBound * volumeMm3);
            EXPECT_GE(triangles.size(), coarser) << "a finer preset never gives fewer facets";
            coarser = triangles.size();
        }
        // The element goes before its body, so that the document holds nothing that refers to a
        // deleted tag, and the next case exports its own body alone.
        document()->elements.clear();
        ASSERT_EQ(PK_ENTITY_delete(1, &body), 0);
    }
}

}  // namespace
}  // namespace zp
