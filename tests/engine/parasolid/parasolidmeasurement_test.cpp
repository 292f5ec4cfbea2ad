// Measurement texts of edges and faces.
#include "engine/engine.h"
#include "engine/parasolid/parasolidmeasurement.h"
#include "kernel/pk.h"
#include "tests/support/enginefixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>

namespace zp {
namespace {

// Numbers as plain text with their unit code, so the texts can be compared.
class FormattingBridge : public test::RecordingBridge {
public:
    // The value is printed as received, without conversion. An edge of 0.03 m must therefore reach
    // the bridge as 30 for the expected "30 L1" to appear.
    std::string formatLength(double value, int32_t unit) override { return text(value) + " L" + std::to_string(unit); }
    std::string formatArea(double value, int32_t unit) override { return text(value) + " A" + std::to_string(unit); }
    std::string formatAngle(double value, int32_t unit) override { return text(value) + " D" + std::to_string(unit); }
    // Six significant digits hide rounding noise in ordinary values, but a distance that should be
    // zero could still print as something like 1e-17 or -0. Magnitudes below 5e-13 are therefore
    // written as 0.
    static std::string text(double value) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.6g", std::abs(value) < 5e-13 ? 0.0 : value);
        return buffer;
    }
};

// Fixture that measures kernel bodies in millimetres and degrees, with the bridge above in place
// of real number formatting. Tests find edges and faces by their geometry, so they do not depend
// on the order in which the kernel lists them.
class MeasurementTest : public test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine().bridge = std::make_shared<FormattingBridge>();
        engine().configuration.units = UnitsConfiguration{UnitLength::Millimeter, UnitAngle::Degree};
        engine().parasolid.restart();
    }
    // Undoes the set-up in reverse: the kernel restarts while the base fixture's engine is still
    // up, and the base is torn down last.
    void TearDown() override {
        engine().parasolid.restart();
        EngineFixture::TearDown();
    }
    // Works for any kernel query that takes a tag and returns a counted array, here the edges and
    // the faces of a body. The array is copied before it is freed.
    static std::vector<int> list(int (*ask)(int, int*, int**), int tag) {
        int n = 0;
        int* tags = nullptr;
        EXPECT_EQ(ask(tag, &n, &tags), 0);
        std::vector<int> out(tags, tags + n);
        PK_MEMORY_free(tags);
        return out;
    }
    // Start point and then end point of an edge as six numbers, so e[0] and e[3] are the two x
    // values.
    static std::array<double, 6> ends(int edge) {
        int curve = 0, cls = 0;
        double e[2][3];
        bool sense = true;
        EXPECT_EQ(PK_EDGE_ask_geometry(edge, false, &curve, &cls, e, nullptr, &sense), 0);
        return {e[0][0], e[0][1], e[0][2], e[1][0], e[1][1], e[1][2]};
    }
    // Centre of gravity of a face. For a single face the amount returned is its area, which is not
    // needed here.
    static double3 faceCentre(int face) {
        double area = 0, c[3];
        EXPECT_EQ(PK_TOPOL_eval_mass_props(1, &face, 1.0, nullptr, &area, nullptr, c, nullptr, nullptr), 0);
        return {c[0], c[1], c[2]};
    }
    // Turns a missing measurement into "none", so a failing comparison prints a readable text and
    // never dereferences an empty optional.
    static std::string text(std::optional<GeometryInfo> const& i) { return i ? i->info : "none"; }
};

TEST_F(MeasurementTest, EdgesOfABox) {
    double corner[3] = {0, 0, 0}, size[3] = {0.03, 0.02, 0.01};
    int body = 0;
    ASSERT_EQ(PKX_BODY_create_box(corner, size, &body), 0);
    std::map<std::string, int> edgeAt;  // by direction and position
    for (int edge : list(PK_BODY_ask_edges, body)) {
        auto e = ends(edge);
        // The edges run along the axes, so the one coordinate that differs between the ends names
        // the direction.
        const char axis = e[0] != e[3] ? 'x' : e[1] != e[4] ? 'y' : 'z';
        char key[64];
        // The coordinate along the edge is set to 0, which leaves the two that locate it. The edge
        // from (0.03, 0.02, 0) to (0.03, 0.02, 0.01) becomes "z 0.03 0.02 0.00". Two decimals
        // suffice because the box sizes are whole centimetres.
        std::snprintf(key, sizeof key, "%c %.2f %.2f %.2f", axis, axis == 'x' ? 0 : e[0], axis == 'y' ? 0 : e[1],
                      axis == 'z' ? 0 : e[2]);
        edgeAt[key] = edge;
    }
    // Two edges sharing a key would overwrite each other and make the map smaller than the box's
    // 12 edges.
    ASSERT_EQ(edgeAt.size(), 12u);
    const int xBottomFront = edgeAt.at("x 0.00 0.00 0.00"), xTopFront = edgeAt.at("x 0.00 0.00 0.01");
    const int zCorner = edgeAt.at("z 0.00 0.00 0.00");
    EXPECT_EQ(text(parasolid::measureEdge(xBottomFront)), "Length: 30 L1");
    EXPECT_EQ(text(parasolid::measureEdges(xBottomFront, zCorner)), "Edges angle 90 D1");
    EXPECT_EQ(text(parasolid::measureEdges(xBottomFront, xTopFront)), "Parallel edges : distance 10 L1");
    EXPECT_EQ(text(parasolid::measureEdges(xBottomFront, xBottomFront)), "Parallel edges : distance 0 L1");
    EXPECT_EQ(parasolid::measureEdge(xBottomFront)->textToCopy, "30 L1");
}

TEST_F(MeasurementTest, FacesOfAPlateAndACylinder) {
    const double corner[3] = {0, 0, 0}, size[3] = {0.1, 0.08, 0.01}, hole[3] = {0.05, 0.04, 0.02};
    int plate = 0;
    ASSERT_EQ(PKX_BODY_create_plate(corner, size, 1, hole, &plate), 0);
    int top = 0, bottom = 0, side = 0, bore = 0;
    // Sorts out the faces by surface class and centre. The centred hole leaves the centre of the
    // top at z = 0.01 and of the bottom at z = 0, while the wall at x = 0 is the one taken as
    // side. The other three walls match no branch.
    for (int face : list(PK_BODY_ask_faces, plate)) {
        const double3 c = faceCentre(face);
        int surf = 0, cls = 0;
        ASSERT_EQ(PK_FACE_ask_surf(face, &surf), 0);
        ASSERT_EQ(PK_ENTITY_ask_class(surf, &cls), 0);
        if (cls == pkx::cls::cyl) bore = face;
        else if (std::abs(c.z - 0.01) < 1e-9) top = face;
        else if (std::abs(c.z) < 1e-9) bottom = face;
        else if (std::abs(c.x) < 1e-9) side = face;
    }
    // Tag 0 marks a face that was not found, so the measurements below run with real faces.
    ASSERT_TRUE(top && bottom && side && bore);
    EXPECT_EQ(text(parasolid::measureFaces(top, bottom)), "Faces angle 180 D1") << "the two sides face apart";
    EXPECT_EQ(text(parasolid::measureFaces(top, side)), "Faces angle 90 D1");
    EXPECT_EQ(text(parasolid::measureFaces(top, top)), "Parallel faces : distance 0 L1");
    EXPECT_EQ(text(parasolid::measureFace(bore)), "Cylindrical face: radius 20 L1");
    // Area of the plate less the hole, with 1e6 turning square metres into square millimetres:
    // 8000 - 1256.64, printed as 6743.36.
    const double area = (0.1 * 0.08 - M_PI * 0.02 * 0.02) * 1e6;
    EXPECT_EQ(text(parasolid::measureFace(top)), "Planar face: area " + FormattingBridge::text(area) + " A1");
    // A plane and a cylinder have no common measurement, so the result is empty.
    EXPECT_FALSE(parasolid::measureFaces(top, bore));

    // Circles: a line with a circle shows nothing; the two circles of the bore are 10 mm apart.
    std::vector<int> circles, lines;
    for (int edge : list(PK_BODY_ask_edges, plate)) {
        int curve = 0, cls = 0;
        double e[2][3];
        bool sense;
        ASSERT_EQ(PK_EDGE_ask_geometry(edge, false, &curve, &cls, e, nullptr, &sense), 0);
        (cls == pkx::cls::circle ? circles : lines).push_back(edge);
    }
    ASSERT_EQ(circles.size(), 2u);
    EXPECT_EQ(text(parasolid::measureEdge(circles[0])), "Radius: 20 L1");
    EXPECT_FALSE(parasolid::measureEdges(lines[0], circles[0]));
    // The rims of the bore share an axis and lie at z = 0 and z = 0.01, so the distance is the
    // plate's thickness.
    EXPECT_EQ(text(parasolid::measureEdges(circles[0], circles[1])), "Parallel edges : distance 10 L1");
}

TEST_F(MeasurementTest, DistanceBetweenParallelLines) {
    // The offset (0, 3, 4) is square to the direction, so its full length of 5 counts. In the next
    // case the offset of 6 runs along the direction, both points lie on one line, and nothing
    // remains.
    EXPECT_DOUBLE_EQ(distanceBetweenParallelLines({0, 0, 0}, {0, 3, 4}, {1, 0, 0}), 5.0);
    EXPECT_DOUBLE_EQ(distanceBetweenParallelLines({1, 0, 0}, {7, 0, 0}, {1, 0, 0}), 0.0);
}

}  // namespace
}  // namespace zp
