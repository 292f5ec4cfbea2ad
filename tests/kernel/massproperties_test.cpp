// Mass properties at the accuracy the user's measurements ask for: areas and volumes
// of analytic and free-form shapes against their closed forms, to 1e-6 relative.
#include "tests/kernel/kernelfixture.h"

#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace kerneltest {
namespace {

constexpr double pi = std::numbers::pi;

class MassPropertiesTest : public KernelTest {
protected:
    static double amount(int topol, double accuracy = 1.0, double* cofg = nullptr) {
        double value = 0, mass = 0, centre[3];
        EXPECT_EQ(PK_TOPOL_eval_mass_props(1, &topol, accuracy, nullptr, &value, &mass, cofg ? cofg : centre, nullptr,
                                           nullptr),
                  0);
        return value;
    }
    // A sheet filling the closed curves (orphans, deleted again) over their intervals.
    static int sheetOf(std::vector<int> curves, std::vector<PK_INTERVAL_s> intervals) {
        int body = 0, n = 0;
        int* edges = nullptr;
        EXPECT_EQ(PK_CURVE_make_wire_body_2(int(curves.size()), curves.data(), intervals.data(), nullptr, &body, &n,
                                            &edges),
                  0);
        std::vector<int> made(edges, edges + n);
        PK_MEMORY_free(edges);
        std::vector<char> senses(made.size(), 1);
        std::vector<int> madeFaces(made.size(), 0);  // one slot per edge
        EXPECT_EQ(PK_EDGE_make_faces_from_wire(int(made.size()), made.data(), reinterpret_cast<bool*>(senses.data()),
                                               nullptr, madeFaces.data()),
                  0);
        EXPECT_EQ(PK_ENTITY_delete(int(curves.size()), curves.data()), 0);
        return body;
    }
    // The ellipse with semi-axes a along x and b along y about `centre`, in the plane
    // with that normal, as the rational quadratic B-curve of nine vertices.
    static int rationalEllipse(double a, double b, const double centre[3], bool inXZ = false) {
        const double w = std::sqrt(0.5);
        const double unit[9][3] = {{1, 0, 1}, {1, 1, w}, {0, 1, 1}, {-1, 1, w}, {-1, 0, 1},
                                   {-1, -1, w}, {0, -1, 1}, {1, -1, w}, {1, 0, 1}};
        std::vector<double> vertices;
        for (const auto& v : unit) {
            const double x = centre[0] + a * v[0], planar = b * v[1];
            const double y = inXZ ? centre[1] : centre[1] + planar, z = inXZ ? centre[2] + planar : centre[2];
            vertices.insert(vertices.end(), {x * v[2], y * v[2], z * v[2], v[2]});
        }
        int mult[] = {3, 2, 2, 2, 3};
        double knots[] = {0, 1, 2, 3, 4};
        PK_BCURVE_sf_s sf;
        sf.degree = 2;
        sf.vertex_dim = 4;
        sf.is_rational = true;
        sf.n_vertices = 9;
        sf.vertex = vertices.data();
        sf.n_knots = 5;
        sf.knot_mult = mult;
        sf.knot = knots;
        sf.is_closed = true;
        int curve = 0;
        EXPECT_EQ(PK_BCURVE_create(&sf, &curve), 0);
        return curve;
    }
    static int line(const double from[3], const double direction[3]) {
        pkx::LineSf sf;
        std::copy(from, from + 3, sf.basis_set.location);
        std::copy(direction, direction + 3, sf.basis_set.axis);
        int curve = 0;
        EXPECT_EQ(PK_LINE_create(&sf, &curve), 0);
        return curve;
    }
    static int circle(const double centre[3], const double normal[3], const double ref[3], double radius) {
        pkx::CircleSf sf;
        std::copy(centre, centre + 3, sf.basis_set.location);
        std::copy(normal, normal + 3, sf.basis_set.axis);
        std::copy(ref, ref + 3, sf.basis_set.ref_direction);
        sf.radius = radius;
        int curve = 0;
        EXPECT_EQ(PK_CIRCLE_create(&sf, &curve), 0);
        return curve;
    }
    // The polygon through the points (x, z) in the plane y = 0, as a sheet.
    static int polygonXZ(std::vector<std::pair<double, double>> points) {
        std::vector<int> lines;
        std::vector<PK_INTERVAL_s> intervals;
        for (size_t i = 0; i < points.size(); ++i) {
            const auto [x0, z0] = points[i];
            const auto [x1, z1] = points[(i + 1) % points.size()];
            const double from[3] = {x0, 0, z0}, length = std::hypot(x1 - x0, z1 - z0);
            const double direction[3] = {(x1 - x0) / length, 0, (z1 - z0) / length};
            lines.push_back(line(from, direction));
            intervals.push_back({{0, length}});
        }
        return sheetOf(lines, intervals);
    }
    static void sweep(int body, std::vector<double> path) {
        int n = 0, check = 0;
        int *lateral = nullptr, *base = nullptr;
        EXPECT_EQ(PK_BODY_sweep(body, path.data(), true, &n, &lateral, &base, &check), 0);
        PK_MEMORY_free(lateral);
        PK_MEMORY_free(base);
    }
    static std::vector<int> spin(int body) {
        int n = 0, check = 0;
        int *lateral = nullptr, *base = nullptr;
        const pkx::Axis zAxis;
        EXPECT_EQ(PK_BODY_spin(body, &zAxis, 2 * pi, true, &n, &lateral, &base, &check), 0);
        std::vector<int> out(lateral, lateral + n);
        PK_MEMORY_free(lateral);
        PK_MEMORY_free(base);
        return out;
    }
};

struct Reference {
    std::string shape;
    int topol;
    double expected;
};

TEST_F(MassPropertiesTest, AreasAndVolumesMatchTheirClosedForms) {
    const double a = 0.05, b = 0.02, h = 0.01, origin[3] = {0, 0, 0};
    const double ellipseArea = pi * a * b;
    const double k = std::sqrt(1 - b * b / (a * a));
    const double ellipsePerimeter = 4 * a * std::comp_ellint_2(k);
    std::vector<Reference> table;

    // An ellipse sketch extruded, and its side face.
    const int prism = sheetOf({ellipse(a, b)}, {{{0, 2 * pi}}});
    sweep(prism, {0, 0, h});
    table.push_back({"ellipse prism", prism, ellipseArea * h});
    int side = 0;
    for (int face : faces(prism)) {
        int surf = 0, cls = 0;
        ASSERT_EQ(PK_FACE_ask_surf(face, &surf), 0);
        ASSERT_EQ(PK_ENTITY_ask_class(surf, &cls), 0);
        if (cls != pkx::cls::plane) side = face;
    }
    ASSERT_NE(side, 0);
    table.push_back({"ellipse prism side", side, ellipsePerimeter * h});

    // The same ellipse in its rational B-spline form: a sheet, then a prism.
    const int nurbsSheet = sheetOf({rationalEllipse(a, b, origin)}, {{{0, 4}}});
    table.push_back({"rational ellipse sheet", nurbsSheet, ellipseArea});
    const int nurbsPrism = sheetOf({rationalEllipse(a, b, origin)}, {{{0, 4}}});
    sweep(nurbsPrism, {0, 0, h});
    table.push_back({"rational ellipse prism", nurbsPrism, ellipseArea * h});

    // A rational B-spline circle of radius r about x = R in the plane y = 0, spun about z.
    const double r = 0.01, R = 0.03, centre[3] = {R, 0, 0};
    const int torus = sheetOf({rationalEllipse(r, r, centre, true)}, {{{0, 4}}});
    const std::vector<int> torusFaces = spin(torus);
    table.push_back({"torus", torus, 2 * pi * pi * R * r * r});
    if (torusFaces.size() == 1) table.push_back({"torus face", torusFaces[0], 4 * pi * pi * R * r});

    // A half disc spun about its diameter on z: a sphere.
    const double zAxis[3] = {0, 0, 1}, xAxis[3] = {1, 0, 0}, normal[3] = {0, -1, 0}, bottom[3] = {0, 0, -r};
    const int ball = sheetOf({circle(origin, normal, xAxis, r), line(bottom, zAxis)}, {{{-pi / 2, pi / 2}}, {{0, 2 * r}}});
    spin(ball);
    table.push_back({"sphere", ball, 4.0 / 3 * pi * r * r * r});

    // A trapezoid spun about z: a cone frustum.
    const double r1 = 0.02, r2 = 0.01, height = 0.03;
    const int frustum = polygonXZ({{0, 0}, {r1, 0}, {r2, height}, {0, height}});
    spin(frustum);
    table.push_back({"cone frustum", frustum, pi * height / 3 * (r1 * r1 + r1 * r2 + r2 * r2)});

    for (const Reference& ref : table)
        EXPECT_NEAR(amount(ref.topol) / ref.expected, 1.0, 1e-6) << ref.shape;
}

// A drafted extrusion narrows the ellipse by its offset: by Steiner's formula the
// section at height z has area A - P t + pi t^2 with t = z tan(draft).
TEST_F(MassPropertiesTest, ADraftedEllipseExtrusionHasTheVolumeOfItsOffsetSections) {
    const double a = 0.05, b = 0.02, h = 0.01, draft = 0.1, origin[3] = {0, 0, 0};
    for (int kind : {0, 1, 2}) {
        const bool rational = kind > 0;
        SCOPED_TRACE(kind);
        int converted = 0;
        if (kind == 2) {
            const int analytic = ellipse(a, b);
            bool exact = false;
            EXPECT_EQ(PK_CURVE_make_bcurve_2(analytic, PK_INTERVAL_s{{0, 2 * pi}}, nullptr, &converted, &exact), 0);
            EXPECT_EQ(PK_ENTITY_delete(1, &analytic), 0);
        }
        PK_INTERVAL_s range{{0, 4}};
        if (kind == 2) {
            EXPECT_EQ(PK_CURVE_ask_interval(converted, &range), 0);
        }
        const int body = kind == 2 ? sheetOf({converted}, {range})
                         : rational ? sheetOf({rationalEllipse(a, b, origin)}, {{{0, 4}}})
                                    : sheetOf({ellipse(a, b)}, {{{0, 2 * pi}}});
        const double height = rational ? -h : h;
        const int profileFace = faces(body)[0];
        int n = 0, check = 0;
        int *lateral = nullptr, *base = nullptr;
        const double path[3] = {0, 0, height};
        ASSERT_EQ(PK_BODY_sweep(body, path, true, &n, &lateral, &base, &check), 0);
        std::vector<int> sides(lateral, lateral + n);
        PK_MEMORY_free(lateral);
        PK_MEMORY_free(base);
        // Hinged on the profile's edges, narrowing away from the profile.
        std::vector<int> hinges;
        for (int face : sides)
            for (int e : list(PK_FACE_ask_edges, face)) {
                const std::vector<int> around = list(PK_EDGE_ask_faces, e);
                if (std::count(around.begin(), around.end(), profileFace)) hinges.push_back(e);
            }
        ASSERT_EQ(hinges.size(), sides.size());
        const double down[3] = {0, 0, -1};
        pkx::TaperOptions options;
        pkx::TrackResults tracking;
        PK_TOPOL_local_r_t local;
        ASSERT_EQ(PK_FACE_taper(int(sides.size()), sides.data(), hinges.data(), down, height > 0 ? -draft : draft,
                                1e-8, &options, &tracking, &local),
                  0);
        PK_TOPOL_track_r_f(&tracking);
        PK_TOPOL_local_r_f(&local);
        const double t = h * std::tan(draft);
        const double area = pi * a * b, perimeter = 4 * a * std::comp_ellint_2(std::sqrt(1 - b * b / (a * a)));
        const double expected = area * h - perimeter * t * h / 2 + pi * t * t * h / 3;
        EXPECT_NEAR(amount(body) / expected, 1.0, 1e-6);
        for (int face : faces(body)) {
            double c[3];
            const double faceArea = amount(face, 1.0, c);
            if (std::abs(c[2] - height) < 1e-9) {
                EXPECT_NEAR(faceArea / (area - perimeter * t + pi * t * t), 1.0, 1e-6) << amount(face, 0.5);
            }
        }
    }
}

// The quick rule stays for the view's centre; the precise one also places the centre.
TEST_F(MassPropertiesTest, TheCentreOfAnOffsetPrismIsExact) {
    const double a = 0.05, b = 0.02, centre[3] = {0.1, -0.2, 0.3};
    const int prism = sheetOf({rationalEllipse(a, b, centre)}, {{{0, 4}}});
    sweep(prism, {0, 0, 0.01});
    double cofg[3];
    EXPECT_NEAR(amount(prism, 1.0, cofg) / (pi * a * b * 0.01), 1.0, 1e-6);
    EXPECT_NEAR(cofg[0], 0.1, 1e-9);
    EXPECT_NEAR(cofg[1], -0.2, 1e-9);
    EXPECT_NEAR(cofg[2], 0.305, 1e-9);
    EXPECT_NEAR(amount(prism, 0.5) / (pi * a * b * 0.01), 1.0, 0.05);
}

// The quick rule that places the view's centre keeps each body's answer: what it
// says after a move, a return to a mark and a sheet joining in must be measured anew.
TEST_F(MassPropertiesTest, TheQuickCentreOfBodiesFollowsTheirChanges) {
    const int cube = box(0.1, 0.1, 0.1), slab = box(0.2, 0.1, 0.1, 1.0);
    auto quick = [](std::vector<int> bodies, double* value = nullptr) {
        double amount = 0, mass = 0, c[3] = {0, 0, 0};
        EXPECT_EQ(PK_TOPOL_eval_mass_props(int(bodies.size()), bodies.data(), 0.5, nullptr, &amount, &mass, c, nullptr,
                                           nullptr),
                  0);
        if (value) *value = amount;
        return std::array<double, 3>{c[0], c[1], c[2]};
    };
    // Volumes 0.001 and 0.002: the centre lies two thirds of the way to the slab's.
    auto both = quick({cube, slab});
    EXPECT_NEAR(both[0], (0.05 + 2 * 1.1) / 3, 1e-9);
    const int before = mark();
    const double by[3] = {0.3, 0, 0};
    int transf = 0;
    ASSERT_EQ(PK_TRANSF_create_translation(by, &transf), 0);
    pkx::BodyTransformOptions options;
    ASSERT_EQ(PK_BODY_transform_2(cube, transf, 1e-8, &options), 0);
    EXPECT_NEAR(quick({cube, slab})[0], (0.35 + 2 * 1.1) / 3, 1e-9);
    go(before);
    EXPECT_NEAR(quick({cube, slab})[0], both[0], 1e-12);
    // With a sheet among them every body is weighed by its area.
    const int plane = sheet(0.05, 2.0);
    double area = 0;
    const auto withSheet = quick({cube, plane}, &area);
    EXPECT_NEAR(area, 0.06 + 0.01, 1e-9);
    EXPECT_NEAR(withSheet[2], (0.05 * 0.06 + 2.0 * 0.01) / 0.07, 1e-9);
    double volume = 0;
    quick({cube}, &volume);
    EXPECT_NEAR(volume, 0.001, 1e-12);
}

}  // namespace
}  // namespace kerneltest
