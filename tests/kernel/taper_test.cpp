// Face taper: a box side turned about an edge by either sign of angle and direction
// gives the wedge's volume, every tag survives, and a taper the geometry cannot make
// is refused with the failed status and the body untouched.
#include "tests/kernel/kernelfixture.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kerneltest {
namespace {

class TaperTest : public KernelTest {
protected:
    // Size of a solid or a face, and its centre.
    static double amount(int topol, std::array<double, 3>* centre = nullptr) {
        double a = 0, mass = 0, cofg[3] = {0, 0, 0};
        EXPECT_EQ(PK_TOPOL_eval_mass_props(1, &topol, 0.99, nullptr, &a, &mass, cofg, nullptr, nullptr), 0);
        if (centre) std::copy(cofg, cofg + 3, centre->begin());
        return a;
    }
    // The face whose centre is nearest the point.
    static int faceNear(int body, std::array<double, 3> point) {
        int best = 0;
        double bestDistance = 1e9;
        for (int face : faces(body)) {
            std::array<double, 3> c;
            amount(face, &c);
            const double d = std::hypot(c[0] - point[0], c[1] - point[1], c[2] - point[2]);
            if (d < bestDistance) bestDistance = d, best = face;
        }
        return best;
    }
    // The edge shared by two faces.
    static int commonEdge(int a, int b) {
        auto edgesOf = [](int face) {
            int n = 0, *tags = nullptr;
            EXPECT_EQ(PK_FACE_ask_edges(face, &n, &tags), 0);
            std::vector<int> out(tags, tags + n);
            PK_MEMORY_free(tags);
            return out;
        };
        for (int e : edgesOf(a))
            for (int f : edgesOf(b))
                if (e == f) return e;
        return 0;
    }
    static int taper(std::vector<int> faceTags, std::vector<int> refs, std::array<double, 3> dir, double angle,
                     PK_TOPOL_local_r_t* local) {
        pkx::TaperOptions options;
        pkx::TrackResults tracking;
        const int code = PK_FACE_taper(int(faceTags.size()), faceTags.data(), refs.data(), dir.data(), angle, 1e-8,
                                       &options, &tracking, local);
        EXPECT_EQ(tracking.n_track_records, 0);
        PK_TOPOL_track_r_f(&tracking);
        return code;
    }
};

TEST_F(TaperTest, ABoxSideTurnsAboutItsEdgeByTheWedgeAndKeepsEveryTag) {
    // 20 x 20 x 10 mm; the side x = 20 mm tapers about its bottom or top edge. The
    // wedge is 1/2 * h * h tan(a) * depth = 1000 tan(0.1) mm^3.
    const double wedge = 1e-9 * 1000 * std::tan(0.1), boxVolume = 4e-6;
    struct Case {
        const char* name;
        double hingeZ;
        std::array<double, 3> dir;
        double angle, volume;
        bool capAsReference = false;  // the cap's plane instead of the edge
    };
    for (Case c : {Case{"up from the bottom, positive: cut", 0, {0, 0, 1}, 0.1, boxVolume - wedge},
                   Case{"up from the bottom, negative: added", 0, {0, 0, 1}, -0.1, boxVolume + wedge},
                   Case{"down from the top, positive: cut", 0.01, {0, 0, -1}, 0.1, boxVolume - wedge},
                   Case{"down from the bottom, positive: added", 0, {0, 0, -1}, 0.1, boxVolume + wedge},
                   Case{"about the bottom face's plane", 0, {0, 0, 1}, 0.1, boxVolume - wedge, true}}) {
        SCOPED_TRACE(c.name);
        const int body = box(0.02, 0.02, 0.01);
        const int side = faceNear(body, {0.02, 0.01, 0.005});
        const int cap = faceNear(body, {0.01, 0.01, c.hingeZ});
        const int hinge = commonEdge(side, cap);
        ASSERT_NE(hinge, 0);
        std::vector<int> faceTags = faces(body), edgeTags = edges(body);
        const double hingeArea = amount(cap);
        PK_TOPOL_local_r_t local;
        ASSERT_EQ(taper({side}, {c.capAsReference ? cap : hinge}, c.dir, c.angle, &local), 0);
        EXPECT_EQ(local.status, PK_local_status_ok_c);
        EXPECT_EQ(local.n_entities, 0);
        PK_TOPOL_local_r_f(&local);
        EXPECT_NEAR(amount(body), c.volume, 1e-13);
        // The hinge stays put, so the cap it lies on keeps its area.
        EXPECT_NEAR(amount(cap), hingeArea, 1e-12);
        std::vector<int> after = faces(body), afterEdges = edges(body);
        std::sort(faceTags.begin(), faceTags.end()), std::sort(after.begin(), after.end());
        std::sort(edgeTags.begin(), edgeTags.end()), std::sort(afterEdges.begin(), afterEdges.end());
        EXPECT_EQ(after, faceTags);
        EXPECT_EQ(afterEdges, edgeTags);
        EXPECT_EQ(bodies(), std::vector<int>{body});
        ASSERT_EQ(PK_ENTITY_delete(1, &body), 0);
    }
}

TEST_F(TaperTest, ATaperThatCannotBeMadeIsRefusedAndLeavesTheBody) {
    const int body = box(0.02, 0.02, 0.01), other = box(0.01, 0.01, 0.01, 0.1);
    const int side = faceNear(body, {0.02, 0.01, 0.005}), opposite = faceNear(body, {0, 0.01, 0.005});
    const int bottom = faceNear(body, {0.01, 0.01, 0});
    const int hinge = commonEdge(side, bottom), hinge2 = commonEdge(opposite, bottom);
    const int foreign = faceNear(other, {0.11, 0.105, 0.105});
    struct Case {
        const char* name;
        std::vector<int> faces, refs;
        double angle;
        bool failedStatus;  // refused by the geometry rather than by the arguments
    };
    // Two opposite sides of the 20 mm wide, 10 mm tall box leaning in by pi/4 meet at the
    // top, which leaves no top face (a result that fails its check); by 1.2 rad they cross.
    for (const Case& c : {Case{"sides meeting", {side, opposite}, {hinge, hinge2}, std::atan(1.0), true},
                          Case{"sides crossing", {side, opposite}, {hinge, hinge2}, 1.2, true},
                          Case{"faces of two bodies", {side, foreign}, {hinge, hinge}, 0.1, false},
                          Case{"right angle", {side}, {hinge}, 1.5707963267948966, false},
                          Case{"reference that is no edge", {side}, {body}, 0.1, false}}) {
        SCOPED_TRACE(c.name);
        const double before = amount(body);
        PK_TOPOL_local_r_t local;
        EXPECT_NE(taper(c.faces, c.refs, {0, 0, 1}, c.angle, &local), 0);
        if (c.failedStatus) {
            EXPECT_EQ(local.status, pkx::token::local_status_failed);
            EXPECT_GT(local.n_entities, 0);
        }
        PK_TOPOL_local_r_f(&local);
        EXPECT_EQ(amount(body), before);
        EXPECT_EQ(faces(body).size(), 6u);
    }
}

}  // namespace
}  // namespace kerneltest
